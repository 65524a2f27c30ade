// Fuzz entry point for preset loading: whatever text a preset file holds, loading it must keep every
// parameter finite and in range and MIX LOCK as it was, keep the audio finite, and the preset saved
// afterwards must load back to the same values.

#include "presets/PresetText.h"
#include "FuzzHarness.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace corvantis;

namespace
{
using fuzzharness::harness;
using fuzzharness::require;

float plainValue (UvoProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void checkParameters (UvoProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float value = plainValue (p, ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end, "parameter value");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& p = h.processor;
    auto& state = p.engine.engineState;
    const std::string text (reinterpret_cast<const char*> (data), size);

    // The first byte's lowest bit sets MIX LOCK, so both rewrites are explored.
    const bool lockOn = size > 0 && (data[0] & 1) != 0;
    auto* mixLock = p.apvts.getParameter (mixLockId);
    mixLock->setValueNotifyingHost (lockOn ? 1.0f : 0.0f);

    // The text transforms take any bytes.
    PresetText::removeRowsForSave (text);
    PresetText::rewriteForMixLock (text, lockOn, 50.0f);

    state.loadPreset (text);
    checkParameters (p);
    require ((plainValue (p, mixLockId) > 0.5f) == lockOn, "MIX LOCK unchanged by a load");

    p.processBlock (h.buffer, h.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            require (std::isfinite (h.buffer.getSample (ch, i)), "finite audio");

    // What we save reads back to the same values.
    std::vector<float> before;
    for (auto* parameter : p.getParameters())
        before.push_back (parameter->getValue());
    const auto saved = state.getPresetTextForSave().toStdString();
    require (state.loadPreset (saved), "a saved preset loads");
    for (int i = 0; i < p.getParameters().size(); ++i)
        require (p.getParameters()[i]->getValue() == before[static_cast<size_t> (i)], "a saved preset loads back unchanged");
    return 0;
}
