# The framework's VST3 wrapper trusts the size field of the private data it appends to every saved
# state; a damaged project file then makes it read outside the block. The wrapper is compiled into
# the module from source, so both the Linux and the Windows module build it from a copy of the
# installed file with cmake/patches/vst3-wrapper-state-trailer.patch applied. Configure stops when
# the patch no longer applies to the installed framework.

get_target_property(CORVANTIS_JUCE_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(CORVANTIS_WRAPPER_ORIGINAL ${CORVANTIS_JUCE_MODULES}/juce_audio_plugin_client)
set(CORVANTIS_WRAPPER_PATCH ${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-state-trailer.patch)
set(CORVANTIS_WRAPPER_COPY ${CMAKE_BINARY_DIR}/patched-juce/juce_audio_plugin_client)

find_program(CORVANTIS_PATCH_PROGRAM patch REQUIRED)

# Configure runs again when either file changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CORVANTIS_WRAPPER_PATCH}
    ${CORVANTIS_WRAPPER_ORIGINAL}/VST3/juce_VST3_Wrapper.cpp)

# The wrapper includes its neighbours by relative path (../utility), so they are copied beside it.
# The patched file is replaced only when its text changes, so that configuring again rebuilds nothing.
file(COPY ${CORVANTIS_WRAPPER_ORIGINAL}/utility ${CORVANTIS_WRAPPER_ORIGINAL}/juce_audio_plugin_client_VST3.cpp
     DESTINATION ${CORVANTIS_WRAPPER_COPY})
set(staging ${CMAKE_BINARY_DIR}/patched-juce/staging)
file(REMOVE_RECURSE ${staging})

# The framework's files have CR LF line ends; the patch is kept with LF ones.
file(READ ${CORVANTIS_WRAPPER_ORIGINAL}/VST3/juce_VST3_Wrapper.cpp text)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE ${staging}/VST3/juce_VST3_Wrapper.cpp "${text}")
unset(text)

execute_process(
    COMMAND ${CORVANTIS_PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
            -i ${CORVANTIS_WRAPPER_PATCH}
    WORKING_DIRECTORY ${staging}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR
        "${CORVANTIS_WRAPPER_PATCH} does not apply to ${CORVANTIS_WRAPPER_ORIGINAL}/VST3/juce_VST3_Wrapper.cpp "
        "(the installed framework has changed): the module would restore damaged states unsafely.\n${output}")
endif()
file(MAKE_DIRECTORY ${CORVANTIS_WRAPPER_COPY}/VST3)
file(COPY_FILE ${staging}/VST3/juce_VST3_Wrapper.cpp ${CORVANTIS_WRAPPER_COPY}/VST3/juce_VST3_Wrapper.cpp ONLY_IF_DIFFERENT)

# Every wrapper target compiles the framework's VST3 translation unit (it is empty unless the target
# builds the VST3 form); each gets the patched copy in its place.
foreach(kind IN ITEMS VST3 Standalone)
    get_target_property(sources juce_audio_plugin_client_${kind} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_VST3\\.cpp$"
         ${CORVANTIS_WRAPPER_COPY}/juce_audio_plugin_client_VST3.cpp)
    set_target_properties(juce_audio_plugin_client_${kind} PROPERTIES INTERFACE_SOURCES "${sources}")
endforeach()
