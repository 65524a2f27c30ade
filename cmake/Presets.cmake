# Factory presets: the build packs resources/presets into a ZIP archive and embeds its bytes in
# the Corvantis library as FactoryPresetData::factoryPresetArchive (and ...Size).

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIS_PRESET_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/resources/presets)
set(CORVANTIS_PRESET_PACKER ${CMAKE_CURRENT_SOURCE_DIR}/scripts/pack_factory_presets.py)
# The file name without extension becomes the name of the embedded byte array.
set(CORVANTIS_PRESET_ARCHIVE ${CMAKE_CURRENT_BINARY_DIR}/presets/factoryPresetArchive)
file(GLOB_RECURSE CORVANTIS_PRESET_FILES CONFIGURE_DEPENDS ${CORVANTIS_PRESET_FOLDER}/*.CorvantisPreset)

set(corvantis_pack_command
    ${Python3_EXECUTABLE} ${CORVANTIS_PRESET_PACKER} ${CORVANTIS_PRESET_FOLDER} ${CORVANTIS_PRESET_ARCHIVE})

# juce_add_binary_data insists that its input exists when CMake configures; the rule below
# packs it again whenever a preset file or the packer changes.
if(NOT EXISTS ${CORVANTIS_PRESET_ARCHIVE})
    execute_process(COMMAND ${corvantis_pack_command} RESULT_VARIABLE corvantis_pack_result)
    if(NOT corvantis_pack_result EQUAL 0)
        message(FATAL_ERROR "Packing the factory presets failed")
    endif()
endif()

add_custom_command(OUTPUT ${CORVANTIS_PRESET_ARCHIVE}
    COMMAND ${corvantis_pack_command}
    DEPENDS ${CORVANTIS_PRESET_PACKER} ${CORVANTIS_PRESET_FILES}
    COMMENT "Packing the factory presets"
    VERBATIM)

juce_add_binary_data(CorvantisFactoryPresets
    NAMESPACE FactoryPresetData
    HEADER_NAME FactoryPresetData.h
    SOURCES ${CORVANTIS_PRESET_ARCHIVE})

# The framework's rule only depends on its list of inputs: make it follow the archive's content.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_CorvantisFactoryPresets/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${CORVANTIS_PRESET_ARCHIVE})

# The VST3 module is a shared object, so the embedded bytes must be position independent.
set_target_properties(CorvantisFactoryPresets PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Corvantis PUBLIC CorvantisFactoryPresets)
