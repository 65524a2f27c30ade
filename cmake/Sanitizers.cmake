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

# A sanitizer build adds the label "sanitize" to every test, so that ctest -L sanitize runs the whole
# suite there. Tests of a discovered list get it once discovery has listed them (a list-valued
# property does not pass through gtest_discover_tests); `label` is the list's own label.
function(corvantis_label_sanitized testList label)
    if(CORVANTIS_SANITIZE)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${testList}_sanitize_labels.cmake)
        file(WRITE ${script} "if(${testList})\n  set_tests_properties(\${${testList}} PROPERTIES LABELS \"${label};sanitize\")\nendif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()

# The tests added by add_test in the calling directory so far; called at the end of each test folder.
function(corvantis_label_sanitized_directory)
    if(CORVANTIS_SANITIZE)
        get_directory_property(tests TESTS)
        foreach(test IN LISTS tests)
            set_property(TEST ${test} APPEND PROPERTY LABELS sanitize)
        endforeach()
    endif()
endfunction()
