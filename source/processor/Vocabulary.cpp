/*
 * Defines the shared words declared in the header: the plug-in's name, the state root's type, the
 * preset file words and folder names, each parameter's id and display name, and the keys of the
 * child trees in the saved state. algorithmNames is filled once, during static initialisation,
 * from the algorithm table.
 */
#include "processor/Vocabulary.h"

#include <juce_core/juce_core.h>

namespace corvantis
{

const juce::String pluginNameWithVersion { "Corvantis 1.4" };
// setStateInformation accepts a block only when its root tag equals this text, ignoring case.
const std::string stateTypeName { "CorvantisIdentifier2" };
const juce::String presetExtension { ".CorvantisPreset" };
const juce::String defaultPresetName { "Default" };
const juce::String untitledPresetName { "Untitled" };
const juce::String userFolderName { "User" };
const juce::String factoryFolderName { "Factory" };
// Preset paths are joined with the platform's own separator.
const juce::String pathSeparator { juce::File::getSeparatorString() };

// Ids are what apvts.getParameter looks up and what the state's "id" attributes hold; a saved
// value under an id no longer listed here is skipped on load.
const juce::String bypassId { "bp" }, bypassName { "BYPASS" };
const juce::String decayId { "dk" }, decayName { "DECAY" };
const juce::String levelId { "vol" }, levelName { "LEVEL" };
const juce::String mixId { "mix" }, mixName { "X-MIX" };
const juce::String lowPassId { "lpf" }, lowPassName { "LPF" };
const juce::String highPassId { "hpf" }, highPassName { "HPF" };
const juce::String warpId { "srr" }, warpName { "WARP" };
const juce::String blendXId { "blendx" }, blendXName { "X" };
const juce::String blendYId { "blendy" }, blendYName { "Y" };
const juce::String mixLockId { "mixlock" }, mixLockName { "MIX LOCK" };

const juce::StringArray algorithmIds { "algoa", "algob", "algoc", "algod" };
// Entries follow the order in which forEachAlgorithm visits the rows.
const juce::StringArray algorithmNames = []
{
    juce::StringArray names;
    forEachAlgorithm ([&names] (auto, const auto& row) { names.add (row.name); });
    return names;
}();

const juce::String presetKey { "preset" };
const juce::String nameKey { "name" };
const juce::String subdirKey { "subdir" };
const juce::String changedKey { "changed" };
// Same text as presetKey, so the window size and the preset's name, folder and mark are all
// attributes of one child element.
const juce::String presetSizeKey { "preset" };
const juce::String sizeXKey { "sizeX" };
const juce::String sizeYKey { "sizeY" };
const juce::String monoInKey { "monoIn" };
const juce::String monoInStateKey { "monoInState" };

} // namespace corvantis
