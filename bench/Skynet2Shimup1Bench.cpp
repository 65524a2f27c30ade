/*
 * Times AlgoSkynet2 and AlgoShimnew, each alone, at 48 and 192 kHz, with denormals flushed.
 * prepareToPlay is not called: the engine's rate ratio is set directly, and the algorithm works on
 * a local array of four slots. Prepare runs twice: once to learn requiredLength, and again after
 * slot 0 has a ring of the derived size.
 */
#include "algorithms/AlgoShimnew.h"
#include "algorithms/AlgoSkynet2.h"
#include "processor/UvoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
// ns per stereo frame of one algorithm alone in a slot, with the processor's flush-to-zero on.
template <typename Algo>
void algorithmAlone (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::ScopedNoDenormals noDenormals;
    const float sampleRate = static_cast<float> (state.range (0));

    UvoProcessor processor;
    auto& engine = processor.engine;
    // The ratio to referenceSampleRate is the only rate information this algorithm gets.
    engine.rateRatio = sampleRate / referenceSampleRate;
    engine.controls.decay.current = 0.5f;

    auto slots = std::make_unique<AlgoSlot[]> (4);
    slots[0].rateRatio = engine.rateRatio;
    auto algo = std::make_unique<Algo>();
    algo->prepare (engine, slots.get(), 0);
    // Smallest power of two above twice requiredLength, e.g. 3000 gives 8192, since 4096 is still
    // at most 6000.
    uint32_t n = 2;
    while (n <= 2u * algo->requiredLength)
        n <<= 1;
    slots[0].buffer = std::make_unique<float[]> (n);
    slots[0].bufferLength = n;
    slots[0].writeIndex = n - 2u;
    // Prepared again, now that slot 0 has a ring and length to prepare against.
    algo->prepare (engine, slots.get(), 0);

    constexpr int frames = 4096;
    std::vector<float> input (2 * frames);
    juce::Random random (42);
    for (auto& x : input)
        x = random.nextFloat() * 0.2f - 0.1f;

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            algo->process (input[2 * i], input[2 * i + 1]);
        // Both outputs are kept, so neither channel's work can be dropped as unused.
        benchmark::DoNotOptimize (slots[0].outLeft);
        benchmark::DoNotOptimize (slots[0].outRight);
    }

    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * frames),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_TEMPLATE (algorithmAlone, AlgoSkynet2)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (algorithmAlone, AlgoShimnew)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
