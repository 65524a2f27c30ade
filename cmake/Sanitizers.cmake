# Opt-in sanitizer builds: -DCORVANTIS_SANITIZE=ON (ASan + UBSan) or -DCORVANTIS_TSAN=ON.
if(CORVANTIS_SANITIZE AND CORVANTIS_TSAN)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
endif()

if(CORVANTIS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(CORVANTIS_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
