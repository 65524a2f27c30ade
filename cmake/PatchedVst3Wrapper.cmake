# The framework's VST3 wrapper trusts the size field of the private data it appends to every saved
# state; a damaged project file then makes it read outside the block. The wrapper is compiled into
# the module from source, so both the Linux and the Windows module build it from a copy of the
# installed file with cmake/patches/vst3-wrapper-state-trailer.patch applied. Configure stops when
# the patch no longer applies to the installed framework.

function(corvantis_use_patched_vst3_wrapper)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original ${modules}/juce_audio_plugin_client)
    set(patchFile ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches/vst3-wrapper-state-trailer.patch)
    set(copy ${CMAKE_BINARY_DIR}/patched-juce/juce_audio_plugin_client)

    find_program(CORVANTIS_PATCH_PROGRAM patch REQUIRED)

    # Configure runs again when either file changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${patchFile}
        ${original}/VST3/juce_VST3_Wrapper.cpp)

    # The wrapper includes its neighbours by relative path (../utility): a link to the installed folder
    # keeps them the very files the module's own headers include, so that #pragma once holds for them.
    # The patched file is replaced only when its text changes, so that configuring again rebuilds nothing.
    file(COPY ${original}/juce_audio_plugin_client_VST3.cpp DESTINATION ${copy})
    if(IS_SYMLINK ${copy}/utility)
        file(REMOVE ${copy}/utility)
    else()
        file(REMOVE_RECURSE ${copy}/utility)
    endif()
    file(CREATE_LINK ${original}/utility ${copy}/utility SYMBOLIC)
    set(staging ${CMAKE_BINARY_DIR}/patched-juce/staging)
    file(REMOVE_RECURSE ${staging})

    # The framework's files have CR LF line ends; the patch is kept with LF ones.
    file(READ ${original}/VST3/juce_VST3_Wrapper.cpp text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE ${staging}/VST3/juce_VST3_Wrapper.cpp "${text}")
    unset(text)

    execute_process(
        COMMAND ${CORVANTIS_PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
                -i ${patchFile}
        WORKING_DIRECTORY ${staging}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR
            "${patchFile} does not apply to ${original}/VST3/juce_VST3_Wrapper.cpp "
            "(the installed framework has changed): the module would restore damaged states unsafely.\n${output}")
    endif()
    file(MAKE_DIRECTORY ${copy}/VST3)
    file(COPY_FILE ${staging}/VST3/juce_VST3_Wrapper.cpp ${copy}/VST3/juce_VST3_Wrapper.cpp ONLY_IF_DIFFERENT)

    # Every wrapper target compiles the framework's VST3 translation unit (it is empty unless the target
    # builds the VST3 form); each gets the patched copy in its place.
    foreach(kind IN ITEMS VST3 Standalone)
        get_target_property(sources juce_audio_plugin_client_${kind} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_VST3\\.cpp$"
             ${copy}/juce_audio_plugin_client_VST3.cpp)
        set_target_properties(juce_audio_plugin_client_${kind} PROPERTIES INTERFACE_SOURCES "${sources}")
    endforeach()
endfunction()

corvantis_use_patched_vst3_wrapper()
