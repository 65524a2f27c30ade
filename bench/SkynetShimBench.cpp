/*
 * Times AlgoSkynet1, AlgoShim2 and AlgoShimdown, each alone, at 48 and 192 kHz. prepareToPlay is
 * not called: the engine's sample rate and rate ratio are set directly. The algorithm is prepared
 * on slot 0 of a local array of four slots, gets a ring sized from the requiredLength it reports,
 * and is prepared again before 4096 noise frames are timed per iteration.
 */
#include "algorithms/AlgoShim2.h"
#include "algorithms/AlgoShimdown.h"
#include "algorithms/AlgoSkynet1.h"
#include "processor/UvoProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
// ns per stereo frame of one algorithm alone in a slot, with its ring sized as the engine sizes it.
template <typename Algo>
void algorithmAlone (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const float sampleRate = static_cast<float> (state.range (0));

    auto processor = std::make_unique<UvoProcessor>();
    auto& engine = processor->engine;
    engine.sampleRate = sampleRate;
    engine.rateRatio = sampleRate / referenceSampleRate;
    engine.controls.decay.current = 0.9f;

    AlgoSlot slots[4];
    auto& slot = slots[0];
    slot.rateRatio = engine.rateRatio;
    auto algo = std::make_unique<Algo>();
    algo->prepare (engine, slots, 0);

    // Smallest power of two above twice requiredLength, e.g. 5000 gives 16384, since 8192 is still
    // at most 10000.
    uint32_t length = 2;
    while (length <= 2u * algo->requiredLength)
        length <<= 1;
    slot.buffer = std::make_unique<float[]> (length);
    slot.bufferLength = length;
    slot.writeIndex = length - 2u;
    // The second prepare sees the ring and its length; the first only reported requiredLength.
    algo->prepare (engine, slots, 0);

    constexpr int frames = 4096;
    juce::Random random (42);
    std::vector<float> input (2 * frames);
    for (auto& x : input)
        x = random.nextFloat() * 0.2f - 0.1f;

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            algo->process (input[static_cast<size_t> (2 * i)], input[static_cast<size_t> (2 * i + 1)]);
        benchmark::DoNotOptimize (slot.outLeft);
        // Forces pending stores to memory, so writes into the ring are counted in the timing and
        // not dropped.
        benchmark::ClobberMemory();
    }

    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * frames),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_TEMPLATE (algorithmAlone, AlgoSkynet1)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (algorithmAlone, AlgoShim2)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (algorithmAlone, AlgoShimdown)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
