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

# libFuzzer build of fuzz/: -DCORVANTIS_FUZZ=ON with clang instruments everything for coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer; other compilers skip the fuzzer with a warning.
set(CORVANTIS_FUZZ_ACTIVE OFF)
if(CORVANTIS_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(CORVANTIS_FUZZ_ACTIVE ON)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
    else()
        message(WARNING "CORVANTIS_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++): fuzzer not built")
    endif()
endif()
