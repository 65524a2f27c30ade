/*
 * Times AlgoSpring3 and AlgoPingpong, each alone, at 48 and 192 kHz. A processor is prepared so
 * its engine has a rate and slots, then the algorithm under test is prepared on the engine's slot
 * 0 and fed the same 4096 noise frames on every iteration.
 */
#include "processor/UvoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// ns per stereo frame of one algorithm alone in slot 0, called as the engine calls it.
template <typename Algo>
void algorithmAlone (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::ScopedNoDenormals noDenormals; // as in processBlock
    const double sampleRate = static_cast<double> (state.range (0));

    UvoProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    auto& engine = processor.engine;
    engine.controls.decay.current = 0.7f;

    Algo algo;
    algo.prepare (engine, engine.slots, 0);

    constexpr int frames = 4096;
    std::vector<float> input (2 * frames);
    juce::Random random (42);
    for (auto& x : input)
        x = random.nextFloat() * 0.2f - 0.1f;

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            algo.process (input[2 * static_cast<size_t> (i)], input[2 * static_cast<size_t> (i) + 1]);
        benchmark::DoNotOptimize (engine.slots[0].outLeft);
    }

    // kIsRate with kInvert turns frames per second into time per frame, e.g. 2 ms per 4096-frame
    // iteration shows as about 488 ns.
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * frames),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_TEMPLATE (algorithmAlone, AlgoSpring3)->Name ("CAN")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (algorithmAlone, AlgoPingpong)->Name ("REVERDOX")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
