#pragma once

// What both fuzz entry points share: one prepared processor for the whole run, and a check that
// aborts (which the fuzzer reports as a crash) with a short reason.

#include "processor/UvoProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace corvantis
{

namespace fuzzharness
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI framework;
    UvoProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;

    Harness()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
    }
};

// Lives until the process ends: the framework must not be torn down between inputs.
inline Harness& harness()
{
    static auto* h = new Harness();
    return *h;
}

inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
} // namespace fuzzharness

} // namespace corvantis
