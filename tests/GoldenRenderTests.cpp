// Golden renders: the processor's output bits, hashed, for every algorithm in all four slots, the
// default patch and an automated patch with selector switches and bypass, at four sample rates.
// The hashes were recorded from this engine's own output: they guard against any change of output,
// not for correctness, so an optimisation that alters one bit fails here.
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/BlockRender.h"
#include "support/ParameterSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace corvantis;

namespace
{
const double goldenRates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr double renderSeconds = 2.5;
constexpr double spikeSeconds = 1.2;
// Block sizes cycle through this list, so each render also crosses odd block boundaries.
const std::vector<int> blockPattern { 512, 1, 17, 4096, 333, 64 };

using testsupport::RenderBlock;
using testsupport::renderBlocks;
using testsupport::setPlain;

/** A parameter change applied before the first block that starts at or after timeSeconds. */
struct Event
{
    double timeSeconds;
    const juce::String* id;
    float plainValue;
};

/**
    Stereo input built from integer arithmetic only (no libm): an LCG noise burst that fades out over
    0.4 s, a triangle tone throughout the first 1.8 s, 20 ms of NaN, infinity and huge finite values
    at 1.2 s (input hygiene; with hugeSpikes the largest floats, which overflow some loops and make
    them recover), then silence for the tail.
*/
std::vector<float> makeGoldenInput (double rate, bool hugeSpikes)
{
    const int frames = static_cast<int> (rate * renderSeconds);
    const int burstEnd = static_cast<int> (rate * 0.4);
    const int spikeAt = static_cast<int> (rate * spikeSeconds);
    const int spikeFrames = static_cast<int> (rate * 0.02);
    const int toneEnd = static_cast<int> (rate * 1.8);
    const int period = static_cast<int> (rate / 330.0);

    std::vector<float> samples (static_cast<size_t> (frames) * 2, 0.0f);
    uint32_t lcg = 0x1234567u;
    auto noise = [&lcg]
    {
        lcg = lcg * 1664525u + 1013904223u;
        return static_cast<float> (lcg >> 8) * (1.0f / 8388608.0f) - 1.0f;
    };

    for (int i = 0; i < frames; ++i)
    {
        float l = 0.0f, r = 0.0f;
        if (i < burstEnd)
        {
            const float envelope = 0.6f * static_cast<float> (burstEnd - i) / static_cast<float> (burstEnd);
            l = envelope * noise();
            r = envelope * noise();
        }
        if (i < toneEnd)
        {
            const int phase = i % period;
            const float triangle = 4.0f * static_cast<float> (phase < period / 2 ? phase : period - phase) / static_cast<float> (period) - 1.0f;
            l += 0.15f * triangle;
            r -= 0.1f * triangle;
        }
        if (i >= spikeAt && i < spikeAt + spikeFrames)
        {
            // Mostly the largest finite values, in runs of changing sign, so the loops overflow and recover.
            const float huge = hugeSpikes ? std::numeric_limits<float>::max() : 1.0e30f;
            const float spikes[] { std::numeric_limits<float>::quiet_NaN(), huge, huge, -huge, -huge, huge, std::numeric_limits<float>::infinity(), -huge };
            l = spikes[(i / 5) % 8];
            r = spikes[(i / 3 + 1) % 8];
        }
        samples[static_cast<size_t> (2 * i)] = l;
        samples[static_cast<size_t> (2 * i + 1)] = r;
    }
    return samples;
}

struct GoldenRenderResult
{
    uint64_t hash = 0xcbf29ce484222325ull;
    float peak = 0.0f;
    bool finiteOutsideSpikes = true; // the spikes may overflow the output for a moment, nothing after them
};

/** FNV-1a over the bits of every output sample, left and right interleaved, with the output's peak. */
GoldenRenderResult renderHash (UvoProcessor& processor, double rate, const std::vector<Event>& events, bool hugeSpikes)
{
    const auto input = makeGoldenInput (rate, hugeSpikes);
    const int spikeAt = static_cast<int> (rate * spikeSeconds);
    const int spikeRecovery = static_cast<int> (rate * 0.1);
    GoldenRenderResult result;
    size_t nextEvent = 0;

    const auto fill = [&] (const RenderBlock& block)
    {
        while (nextEvent < events.size() && static_cast<double> (block.start) >= events[nextEvent].timeSeconds * rate)
        {
            setPlain (processor, *events[nextEvent].id, events[nextEvent].plainValue);
            ++nextEvent;
        }
        block.fillFrom (input);
    };

    const auto hash = [&] (const RenderBlock& block)
    {
        for (int i = 0; i < block.size(); ++i)
            for (int c = 0; c < 2; ++c)
            {
                uint32_t bits;
                const float y = block.buffer.getSample (c, i);
                const bool nearSpikes = block.start + i >= spikeAt && block.start + i < spikeAt + spikeRecovery;
                result.finiteOutsideSpikes = result.finiteOutsideSpikes && (nearSpikes || std::isfinite (y));
                result.peak = std::max (result.peak, std::abs (y));
                std::memcpy (&bits, &y, sizeof bits);
                for (int k = 0; k < 4; ++k)
                {
                    result.hash ^= (bits >> (8 * k)) & 0xFFu;
                    result.hash *= 0x100000001b3ull;
                }
            }
    };

    renderBlocks (processor, static_cast<int> (input.size() / 2), blockPattern, fill, hash);
    return result;
}

/** One golden case: how it sets up the processor, what it automates, and its hash at each rate. */
struct GoldenCase
{
    std::string label;
    std::vector<std::pair<const juce::String*, float>> setup;
    std::vector<Event> events;
    bool hugeSpikes;
    uint64_t hashes[4];
};

std::vector<std::pair<const juce::String*, float>> everySlot (int algorithm)
{
    // All four slots play the algorithm, blended equally, with DECAY high so its loops work hard; LEVEL
    // low so the largest finite output of the slots stays finite through the output filters.
    std::vector<std::pair<const juce::String*, float>> setup;
    for (int i = 0; i < numSelectors; ++i)
        setup.emplace_back (&algorithmIds.getReference (i), static_cast<float> (algorithm));
    setup.insert (setup.end(), { { &decayId, 95.0f }, { &levelId, 0.25f }, { &mixId, 80.0f }, { &lowPassId, 12000.0f }, { &highPassId, 40.0f } });
    return setup;
}

// Selector switches, bypass off and on, and every continuous parameter moving, without REVERDOX (its
// own case covers it) so this case keeps its hashes when only REVERDOX's loop changes.
std::vector<Event> automation()
{
    const juce::String* const a = &algorithmIds.getReference (0);
    const juce::String* const b = &algorithmIds.getReference (1);
    const juce::String* const c = &algorithmIds.getReference (2);
    const juce::String* const d = &algorithmIds.getReference (3);
    return {
        { 0.0, a, 0.0f }, { 0.0, b, 2.0f }, { 0.0, c, 6.0f }, { 0.0, d, 10.0f },
        { 0.0, &decayId, 30.0f }, { 0.0, &blendXId, 20.0f }, { 0.0, &blendYId, 80.0f },
        { 0.3, &decayId, 100.0f }, { 0.3, &lowPassId, 3000.0f }, { 0.3, &highPassId, 200.0f },
        { 0.6, b, 5.0f }, { 0.6, d, 7.0f }, { 0.7, &levelId, 2.5f },
        { 0.9, &bypassId, 1.0f }, { 1.0, &warpId, 40.0f }, { 1.1, &bypassId, 0.0f },
        { 1.3, &blendXId, 90.0f }, { 1.3, &blendYId, 10.0f }, { 1.3, &mixId, 100.0f },
        { 1.5, a, 8.0f }, { 1.5, c, 9.0f }, { 1.6, &warpId, 100.0f }, { 1.6, &lowPassId, 20000.0f },
        { 1.9, &lowPassId, 19500.0f }, { 1.9, &decayId, 0.0f }, { 2.0, a, 1.0f }, { 2.0, b, 4.0f },
        { 2.1, &decayId, 80.0f }, { 2.2, &highPassId, 20.0f }, { 2.2, &mixId, 50.0f }, { 2.3, &blendXId, 50.0f },
    };
}

constexpr int numGoldenCases = 14;

std::vector<GoldenCase> goldenCases()
{
    // Hashes at 44.1, 48, 96 and 192 kHz.
    std::vector<GoldenCase> cases {
        { "CELL", everySlot (0), {}, true, { 0x9397c39b2e5f6026ull, 0x34c00c6b2703cf7dull, 0x89ce8cf7666ea7d7ull, 0x58982d1d74cbcaa1ull } },
        { "ROD", everySlot (1), {}, true, { 0x951dc86191889c34ull, 0x94123efc1cc9b2f0ull, 0x00f488b5a2d62cf0ull, 0x7f0fc3f4f7455cfaull } },
        { "CAN", everySlot (2), {}, true, { 0xa4f3ca00fc758ee6ull, 0x68ea57032e56592dull, 0x1c72e01c149b7562ull, 0x527a7e35e9a60b2full } },
        { "REVERDOX", everySlot (3), {}, true, { 0x547e09fc6f8e662aull, 0x52886c2bf3ac5a7dull, 0xd1f21550777d4576ull, 0xe07f24ac53d5641eull } },
        { "SKYNET1", everySlot (4), {}, true, { 0x7eb7caea96ab9f31ull, 0x2f4a1c5ac813654eull, 0xc54ad716467cbac8ull, 0x750fbae147014c44ull } },
        { "SKYNET2", everySlot (5), {}, true, { 0xa8c2983263ea5d5cull, 0x35b63438232ac3c7ull, 0x79c9f83cf91b14e1ull, 0x5e9e2f8e90fec171ull } },
        { "SHIMUP1", everySlot (6), {}, true, { 0x697b9fa0eda01706ull, 0x652c44c75288d66aull, 0xdd3b3fc7961f09edull, 0x07e1b93249efeb7cull } },
        { "SHIMUP2", everySlot (7), {}, true, { 0xf8cdffef3a1d6972ull, 0x9fcd6867021a1128ull, 0x6dd691dc99138bdeull, 0xd3e524e0b5cbb4d9ull } },
        { "SHIMDOWN", everySlot (8), {}, true, { 0x110b7919b4cfcf27ull, 0xe68d6d1aa623f543ull, 0x27e1204decca7ecdull, 0xb1cc6797fa7bfd0full } },
        { "CLEANCRUSH", everySlot (9), {}, true, { 0x3ced24d87a10516aull, 0x59ed6d74a5545f0cull, 0xb2e808edfdc0f82aull, 0xaae80797c4b2bd0dull } },
        { "WHITENOISE", everySlot (10), {}, true, { 0xb744078462795f46ull, 0xad320a39a6797c65ull, 0x1a53bc4d1e2094b7ull, 0x6edd6c6ec120d634ull } },
        { "SILENCE", everySlot (11), {}, true, { 0xc503d362fba6e4b8ull, 0x6db9e43209a94ac5ull, 0x8795ab8c01c7ad12ull, 0x9ac620513851bee7ull } },
        { "DefaultPatch", {}, {}, false, { 0x77900352606ab0d8ull, 0x9147ec3d6e6e2591ull, 0x77e01f16d6b581a2ull, 0xd8d5d61ae4d9615full } },
        { "Automation", {}, automation(), false, { 0xaa6ea1a83895eabcull, 0x4125e82ba897e4f3ull, 0x43e9d3395dd622bdull, 0xaaa31a0c8f581e85ull } },
    };
    jassert (static_cast<int> (cases.size()) == numGoldenCases);
    return cases;
}
} // namespace

class GoldenRender : public ::testing::TestWithParam<int>
{
};

TEST_P (GoldenRender, OutputBitsMatchRecordedHashes)
{
    const auto golden = goldenCases()[static_cast<size_t> (GetParam())];
    for (size_t r = 0; r < std::size (goldenRates); ++r)
    {
        const double rate = goldenRates[r];
        UvoProcessor processor;
        for (const auto& [id, value] : golden.setup)
            setPlain (processor, *id, value);
        processor.setPlayConfigDetails (2, 2, rate, 4096);
        processor.prepareToPlay (rate, 4096);

        const auto result = renderHash (processor, rate, golden.events, golden.hugeSpikes);
        // A hash of a silent or broken render would guard nothing.
        EXPECT_TRUE (result.finiteOutsideSpikes) << golden.label << " at " << rate << " Hz";
        EXPECT_GT (result.peak, 0.01f) << golden.label << " at " << rate << " Hz";

        char actual[32];
        std::snprintf (actual, sizeof actual, "0x%016" PRIx64, result.hash);
        EXPECT_EQ (result.hash, golden.hashes[r]) << golden.label << " at " << rate << " Hz renders " << actual;
    }
}

// The case list is built inside the tests: it refers to parameter ids that exist only after static initialisation.
INSTANTIATE_TEST_SUITE_P (Golden, GoldenRender, ::testing::Range (0, numGoldenCases),
                          [] (const auto& info) { return goldenCases()[static_cast<size_t> (info.param)].label; });
