// ns per stereo frame of CELL and ROD alone on a slot, driven the way the engine drives them.
#include "processor/UvoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace
{
// Prepares a two-in, two-out processor so the engine has its rate and slots, prepares the
// algorithm on slot 0, and times 4096 noise frames per iteration at the rate given as the
// argument.
template <typename Algo>
void algorithmAlone (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::ScopedNoDenormals noDenormals;
    const double sampleRate = static_cast<double> (state.range (0));

    UvoProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    auto& engine = processor.engine;

    Algo algo;
    algo.prepare (engine, engine.slots, 0);
    engine.controls.decay.current = 0.9f;

    constexpr int frames = 4096;
    std::vector<float> input (2 * frames);
    juce::Random random (42);
    for (auto& x : input)
        x = random.nextFloat() * 0.2f - 0.1f;

    // Fill the tank before timing.
    for (int i = 0; i < static_cast<int> (sampleRate); ++i)
        algo.process (input[static_cast<size_t> (2 * (i % frames))], input[static_cast<size_t> (2 * (i % frames) + 1)]);

    // Timing starts only after one second of input has filled the tank; i % frames reuses the 4096
    // noise frames, e.g. warm-up frame 5000 plays input frame 904.
    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            algo.process (input[static_cast<size_t> (2 * i)], input[static_cast<size_t> (2 * i + 1)]);
        // Both outputs are kept, so neither channel's work can be dropped as unused.
        benchmark::DoNotOptimize (engine.slots[0].outLeft);
        benchmark::DoNotOptimize (engine.slots[0].outRight);
    }

    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * frames),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// Each algorithm runs at 48 and 192 kHz; times print in microseconds per 4096-frame iteration.
BENCHMARK_TEMPLATE (algorithmAlone, AlgoRoom)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (algorithmAlone, AlgoPlate)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
