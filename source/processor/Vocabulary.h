#pragma once

#include "algorithms/AlgorithmTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace corvantis
{

/** Words shared by the processor, the engine, the presets and the editor. */
extern const juce::String pluginNameWithVersion;
extern const std::string stateTypeName;
extern const juce::String presetExtension;
extern const juce::String defaultPresetName;
extern const juce::String untitledPresetName;
extern const juce::String userFolderName;
extern const juce::String factoryFolderName;
extern const juce::String pathSeparator;

extern const juce::String bypassId, bypassName;
extern const juce::String decayId, decayName;
extern const juce::String levelId, levelName;
extern const juce::String mixId, mixName;
extern const juce::String lowPassId, lowPassName;
extern const juce::String highPassId, highPassName;
extern const juce::String warpId, warpName;
extern const juce::String blendXId, blendXName;
extern const juce::String blendYId, blendYName;
extern const juce::String mixLockId, mixLockName;

/** "algoa" to "algod": selector i's parameter id. */
extern const juce::StringArray algorithmIds;
/** The algorithm names from the algorithm table; entry r is algorithm index r. */
extern const juce::StringArray algorithmNames;

constexpr int numSelectors = 4;
/** The algorithm each selector shows in a new instance: SKYNET1, SKYNET2, SHIMDOWN, CLEAN CRUSH. */
constexpr int defaultSelectorAlgorithms[numSelectors] { algorithmIndex<AlgoSkynet1>, algorithmIndex<AlgoSkynet2>,
                                                        algorithmIndex<AlgoShimdown>, algorithmIndex<AlgoWarp> };

extern const juce::String presetKey;
extern const juce::String nameKey;
extern const juce::String subdirKey;
extern const juce::String changedKey;
extern const juce::String presetSizeKey;
extern const juce::String sizeXKey;
extern const juce::String sizeYKey;
extern const juce::String monoInKey;
extern const juce::String monoInStateKey;

} // namespace corvantis
