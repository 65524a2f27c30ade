// Engine cost in ns per stereo frame, each figure also as a ratio to the framework's own reverb on
// the same input, so results compare across machines. `--tail` instead shows that the cost of a
// decaying tail does not rise as it fades to nothing (no denormal slow-down).
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace corvantis;

namespace
{
// Every run uses 512-frame blocks; Collector and the tail mode divide by this to get ns per frame.
constexpr int blockSize = 512;
// The rates each benchmark is registered at, and the columns printTable looks up.
const int benchRates[] { 48000, 192000 };

// Noise in [-0.1, 0.1) from a fixed seed, so the engine runs and the reference get identical
// input.
juce::AudioBuffer<float> makeNoise (int frames)
{
    juce::AudioBuffer<float> noise (2, frames);
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            noise.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
    return noise;
}

// Converts a plain value to 0..1 through the parameter's own range and sets it as a host change
// would.
void setPlain (UvoProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

/** Selectors A..D; -1 keeps the default. With one algorithm, X/Y put it alone at selector A's corner. */
std::unique_ptr<UvoProcessor> makeProcessor (double rate, std::vector<int> selectors)
{
    auto processor = std::make_unique<UvoProcessor>();
    // Sets up to numSelectors selectors in order; a negative entry leaves that selector at its
    // default.
    for (int i = 0; i < numSelectors && i < static_cast<int> (selectors.size()); ++i)
        if (selectors[static_cast<size_t> (i)] >= 0)
            setPlain (*processor, algorithmIds[i], static_cast<float> (selectors[static_cast<size_t> (i)]));

    // A one-entry list isolates that algorithm: the other selectors get AlgoSilence, and X 0 with
    // Y 100 puts the blend at selector A's corner.
    if (selectors.size() == 1)
    {
        for (int i = 1; i < numSelectors; ++i)
            setPlain (*processor, algorithmIds[i], static_cast<float> (algorithmIndex<AlgoSilence>));
        setPlain (*processor, blendXId, 0.0f);
        setPlain (*processor, blendYId, 100.0f);
    }

    processor->setPlayConfigDetails (2, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

void runProcessor (benchmark::State& state, double rate, std::vector<int> selectors)
{
    auto processor = makeProcessor (rate, std::move (selectors));
    const auto input = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Let the switch fade and the WARP smoothing settle before timing: WARP's three smoothing stages
    // come to rest after about 41,000 frames at any rate.
    for (int i = 0; i < 256; ++i)
    {
        // A fresh copy of the same noise each block, since processBlock writes its output into the
        // buffer; 256 blocks of 512 is 131,072 frames, about three times the settling time.
        buffer.makeCopyOf (input, true);
        processor->processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Items are frames, so the console shows frames per second next to the time per block.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The reference: the framework's reverb with default settings on the same noise, timed the same
// way, so its ns per frame is the denominator of every ratio.
void runReference (benchmark::State& state, double rate)
{
    juce::dsp::Reverb reverb;
    reverb.prepare ({ rate, static_cast<juce::uint32> (blockSize), 2 });
    const auto input = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** Collects ns per frame for every finished run. */
class Collector : public benchmark::ConsoleReporter
{
public:
    // Adjusted real time per iteration, divided by the unit multiplier to get seconds, then times
    // 1e9 and over 512 frames, e.g. 25,600 ns per block gives 50 ns per frame. Runs with no
    // iterations are left out, and the console report still prints.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.iterations > 0)
                nsPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime() * 1.0e9
                                                   / benchmark::GetTimeUnitMultiplier (run.time_unit) / blockSize;
        ConsoleReporter::ReportRuns (runs);
    }

    // Keyed by the name as registered, which nameFor builds.
    std::map<std::string, double> nsPerFrame;
};

// The one key format used to both register and look up, e.g. "juce::dsp::Reverb/48000".
std::string nameFor (const std::string& what, int rate)
{
    return what + "/" + std::to_string (rate);
}

// For each row and rate, prints ns per frame and its ratio to the reference at the same rate, e.g.
// 300 ns against 150 ns prints 2.00; a dash appears when either figure is missing.
void printTable (const Collector& collector, const std::vector<std::string>& rows)
{
    std::printf ("\n%-28s %14s %10s %14s %10s\n", "ns per stereo frame", "48 kHz", "ratio", "192 kHz", "ratio");
    for (const auto& row : rows)
    {
        std::printf ("%-28s", row.c_str());
        for (int rate : benchRates)
        {
            const auto it = collector.nsPerFrame.find (nameFor (row, rate));
            const auto ref = collector.nsPerFrame.find (nameFor ("juce::dsp::Reverb", rate));
            if (it == collector.nsPerFrame.end() || ref == collector.nsPerFrame.end())
                std::printf (" %14s %10s", "-", "-");
            else
                std::printf (" %14.1f %10.2f", it->second, it->second / ref->second);
        }
        std::printf ("\n");
    }
}

// Renders a noise burst and then silence, timing each second of the decaying tail.
int runTailMode()
{
    const double rate = 48000.0;
    // Selectors A to D get algorithm indices 0, 3, 4 and 7, the four named in the heading below.
    auto processor = makeProcessor (rate, { 0, 3, 4, 7 });
    setPlain (*processor, decayId, 100.0f);
    const auto noise = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Integer division: 48000 / 512 gives 93 blocks, so each timed "second" is 47,616 frames.
    const int blocksPerSecond = static_cast<int> (rate) / blockSize;

    // One second of noise starts the tail before any timing.
    for (int b = 0; b < blocksPerSecond; ++b)
    {
        buffer.makeCopyOf (noise, true);
        processor->processBlock (buffer, midi);
    }

    std::printf ("Tail after a 1 s burst at DECAY 100 (CELL, REVERDOX, SKYNET1, SHIMUP2), 48 kHz\n");
    std::printf ("%8s %16s %16s\n", "second", "ns per frame", "peak");
    std::vector<double> costs;
    // Sixty seconds of silence, each timed and its peak tracked; rows print for seconds 1 to 5,
    // then every fifth second.
    for (int second = 1; second <= 60; ++second)
    {
        float peak = 0.0f;
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            // Input is silence from here on; clear also discards the previous block's output.
            buffer.clear();
            processor->processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
        }
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        const double ns = elapsed.count() / (blocksPerSecond * blockSize);
        costs.push_back (ns);
        if (second <= 5 || second % 5 == 0)
            std::printf ("%8d %16.1f %16.3g\n", second, ns, static_cast<double> (peak));
    }

    // The minimum of each five-second group, so one slow second cannot set the figure; a ratio
    // near 1 means the fading tail costs no more than the loud one.
    const double early = *std::min_element (costs.begin(), costs.begin() + 5);
    const double late = *std::min_element (costs.end() - 5, costs.end());
    std::printf ("fastest second of the first five: %.1f ns, of the last five: %.1f ns (ratio %.2f)\n", early, late, late / early);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Initialised for all of main, covering both tail mode and the benchmark runs.
    juce::ScopedJuceInitialiser_GUI framework;

    // --tail anywhere in the arguments skips all benchmarks and returns tail mode's result
    // instead.
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]) == "--tail")
            return runTailMode();

    // The reference is the first row; every row's ratio is taken against it.
    std::vector<std::string> rows { "juce::dsp::Reverb" };
    for (int rate : benchRates)
    {
        // At each rate: the reference, every algorithm alone, and the engine with its default
        // selectors.
        benchmark::RegisterBenchmark (nameFor ("juce::dsp::Reverb", rate).c_str(), runReference, static_cast<double> (rate));
        for (int a = 0; a < numAlgorithms; ++a)
            benchmark::RegisterBenchmark (nameFor (algorithmNames[a].toStdString(), rate).c_str(),
                                          [a, rate] (benchmark::State& s) { runProcessor (s, rate, { a }); });
        benchmark::RegisterBenchmark (nameFor ("engine, default selectors", rate).c_str(),
                                      [rate] (benchmark::State& s) { runProcessor (s, rate, { -1, -1, -1, -1 }); });
    }
    for (int a = 0; a < numAlgorithms; ++a)
        rows.push_back (algorithmNames[a].toStdString());
    rows.push_back ("engine, default selectors");

    // Parses and removes the library's own flags; registration must already be done so filters
    // apply to these names.
    benchmark::Initialize (&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);

    // The four most expensive algorithms at 48 kHz, all playing at once.
    std::vector<std::pair<double, int>> costs;
    // Only 48 kHz results are ranked; algorithms left out by a filter have no entry and are
    // skipped.
    for (int a = 0; a < numAlgorithms; ++a)
        if (auto it = collector.nsPerFrame.find (nameFor (algorithmNames[a].toStdString(), 48000)); it != collector.nsPerFrame.end())
            costs.emplace_back (it->second, a);
    // Sorting through reverse iterators orders the pairs from highest cost down, with ties ordered
    // by index.
    std::sort (costs.rbegin(), costs.rend());
    // With fewer than four measured algorithms, e.g. under a filter, the combined row is left out.
    if (costs.size() >= 4)
    {
        std::vector<int> heaviest { costs[0].second, costs[1].second, costs[2].second, costs[3].second };
        std::string label = "engine, four heaviest";
        // The first set is cleared, so the second run times only the combined engine; the
        // collector keeps the earlier results for the table.
        benchmark::ClearRegisteredBenchmarks();
        for (int rate : benchRates)
            benchmark::RegisterBenchmark (nameFor (label, rate).c_str(),
                                          [heaviest, rate] (benchmark::State& s) { runProcessor (s, rate, heaviest); });
        benchmark::RunSpecifiedBenchmarks (&collector);
        rows.push_back (label);
        std::printf ("\nfour heaviest: %s, %s, %s, %s\n", algorithmNames[heaviest[0]].toRawUTF8(), algorithmNames[heaviest[1]].toRawUTF8(),
                     algorithmNames[heaviest[2]].toRawUTF8(), algorithmNames[heaviest[3]].toRawUTF8());
    }

    // Printed last, so the table holds both the first and second rounds of results.
    printTable (collector, rows);
    benchmark::Shutdown();
    return 0;
}
