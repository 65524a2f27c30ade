#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace corvantis;

namespace
{
constexpr int blockSize = 512;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
}

void setPlain (UvoProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** A processor prepared at the rate, past its first switch, with WARP at full rate. */
void prepareForMeasuring (UvoProcessor& processor, double sampleRate, juce::AudioBuffer<float>& noise)
{
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // WARP 100 as if its slow smoothing (which starts at 1/16 of the rate) had settled.
    for (auto& stage : processor.engine.warp.smoothed)
        stage = 1.0f;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;
    for (int b = 0; b < 8; ++b)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
    }
}

void reportPerFrame (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Times processBlock of a processor whose parameters are set; every block gets the same noise. */
void measureProcessBlock (benchmark::State& state, UvoProcessor& processor, double sampleRate)
{
    juce::Random random (42);
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input, random);
    prepareForMeasuring (processor, sampleRate, input);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
}

// ns per stereo frame of the whole processor with its default settings and algorithms.
void processBlockDefault (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    UvoProcessor processor;
    measureProcessBlock (state, processor, static_cast<double> (state.range (0)));
}

// ns per stereo frame of the whole processor with one algorithm in all four slots.
void processBlockOneAlgorithm (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int algorithm = static_cast<int> (state.range (0));
    state.SetLabel (algorithmNames[algorithm].toStdString());

    UvoProcessor processor;
    for (const auto& id : algorithmIds)
        setPlain (processor, id, static_cast<float> (algorithm));
    measureProcessBlock (state, processor, static_cast<double> (state.range (1)));
}

// ns per stereo frame of one algorithm alone, playing in slot 0 (selector A), without the engine around it.
void algorithmInOneSlot (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int algorithm = static_cast<int> (state.range (0));
    const double sampleRate = static_cast<double> (state.range (1));
    state.SetLabel (algorithmNames[algorithm].toStdString());

    UvoProcessor processor;
    setPlain (processor, algorithmIds[0], static_cast<float> (algorithm));
    juce::Random random (42);
    juce::AudioBuffer<float> input (2, blockSize);
    fillNoise (input, random);
    prepareForMeasuring (processor, sampleRate, input);

    AbstractAlgo& algo = *processor.engine.algorithms[algorithm][0];
    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    const AlgoSlot& slot = processor.engine.slots[0];

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            algo.process (left[i], right[i]);
        benchmark::DoNotOptimize (slot.outLeft);
    }
    reportPerFrame (state);
}
} // namespace

BENCHMARK (processBlockDefault)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (algorithmInOneSlot)->ArgsProduct ({ benchmark::CreateDenseRange (0, numAlgorithms - 1, 1), { 48000, 192000 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockOneAlgorithm)->ArgsProduct ({ benchmark::CreateDenseRange (0, numAlgorithms - 1, 1), { 48000, 192000 } })->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
