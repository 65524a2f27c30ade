// Fuzz entry point for UvoProcessor::setStateInformation: whatever bytes arrive, the processor must
// keep every field in range, keep producing finite audio, and save a block it reads back unchanged.

#include "FuzzHarness.h"
#include "processor/UvoProcessor.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace corvantis;

namespace
{
using fuzzharness::harness;
using fuzzharness::require;

// Checks what a state load may change besides audio: editor width and height within their limits,
// a changed mark of 0 to 2, and each parameter's raw plain value finite and inside its range.
void checkInvariants (UvoProcessor& p)
{
    require (p.editorWidth >= editorMinWidth && p.editorWidth <= editorMaxWidth, "editor width");
    require (p.editorHeight >= editorMinHeight && p.editorHeight <= editorMaxHeight, "editor height");
    require (p.presetChanged.load() >= 0 && p.presetChanged.load() <= 2, "changed mark");

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float value = p.apvts.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end, "parameter value");
    }
}

juce::MemoryBlock save (UvoProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& p = h.processor;

    // The call takes an int length, so sizes above INT_MAX are clamped.
    p.setStateInformation (data, static_cast<int> (std::min<size_t> (size, INT_MAX)));
    checkInvariants (p);

    // A fixed sine, with channel 1 shifted by 7 samples, so the loaded state is run on nonzero
    // input.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            h.buffer.setSample (ch, i, std::sin (0.05f * static_cast<float> (i + 7 * ch)));
    p.processBlock (h.buffer, h.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            require (std::isfinite (h.buffer.getSample (ch, i)), "finite audio");

    // Round trip: the saved block, loaded and saved again, must match byte for byte; on a mismatch
    // both are printed first, without their first 8 characters.
    const auto first = save (p);
    p.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    const auto second = save (p);
    if (second != first)
        std::fprintf (stderr, "first save:  %s\nsecond save: %s\n", first.toString().toRawUTF8() + 8, second.toString().toRawUTF8() + 8);
    require (second == first, "a saved block reads back unchanged");
    return 0;
}
