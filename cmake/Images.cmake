# Editor pictures: the PNGs under resources/images are embedded as EditorImages::BG_png (and
# ...Size), one byte array per file, named after the file with the dot as an underscore.

set(CORVANTIS_IMAGE_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/resources/images)
set(CORVANTIS_IMAGE_NAMES
    BG BG_OFF Knob_L Knob_M Knob_S
    BP_OFF BP_ON Mono_OFF Mono_ON UnLock Lock
    PreOff PreOn NextOff NextOn Save_OFF Save_ON Random_OFF Random_ON
    AlgPreOff AlgPreOn AlgNextOff AlgNextOn)
list(TRANSFORM CORVANTIS_IMAGE_NAMES PREPEND ${CORVANTIS_IMAGE_FOLDER}/ OUTPUT_VARIABLE CORVANTIS_IMAGE_FILES)
list(TRANSFORM CORVANTIS_IMAGE_FILES APPEND .png)

juce_add_binary_data(CorvantisImages
    NAMESPACE EditorImages
    HEADER_NAME EditorImages.h
    SOURCES ${CORVANTIS_IMAGE_FILES})

# The framework's rule only depends on its list of inputs: make it follow the pictures' content, so a
# regenerated picture is embedded again.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_CorvantisImages/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${CORVANTIS_IMAGE_FILES})

# The VST3 module is a shared object, so the embedded bytes must be position independent.
set_target_properties(CorvantisImages PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Corvantis PUBLIC CorvantisImages)
