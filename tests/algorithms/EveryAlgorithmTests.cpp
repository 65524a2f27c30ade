// What several algorithms share, as tables over them: two fresh processors play every algorithm
// bit for bit alike at any block size, the tail grows with DECAY, the decay rate does not depend
// on the sample rate, channels stay apart, an unplayable slot is silent, and a run of frames gives
// what single frames give.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/BlockRender.h"
#include "support/NoiseSupport.h"
#include "support/ParameterSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace corvantis;

using namespace enginetest;
using namespace testsupport;

namespace
{
std::string nameOf (int row) { return algorithmNames[row].removeCharacters (" ").toStdString(); }

// ---------------------------------------------------------------------------------------------
// Two fresh processors, and a third at another block size, give the same output bit for bit.

struct Patch
{
    const char* name;
    int selectors[4];
    bool reverb; // a tail that outlasts the input
};

const Patch patches[] {
    { "Cell", { cell, cell, cell, cell }, true },
    { "Rod", { rod, rod, rod, rod }, true },
    { "Can", { can, can, can, can }, true },
    { "Reverdox", { reverdox, reverdox, reverdox, reverdox }, true },
    { "Skynet1", { skynet1, skynet1, skynet1, skynet1 }, true },
    { "Skynet2", { skynet2, skynet2, skynet2, skynet2 }, true },
    { "Shimup1", { shimup1, shimup1, shimup1, shimup1 }, true },
    { "Shimup2", { shimup2, shimup2, shimup2, shimup2 }, true },
    { "Shimdown", { shimdown, shimdown, shimdown, shimdown }, true },
    { "CleanCrush", { cleanCrush, cleanCrush, cleanCrush, cleanCrush }, false },
    { "WhiteNoise", { whiteNoise, whiteNoise, whiteNoise, whiteNoise }, false },
    { "Silence", { silence, silence, silence, silence }, false },
    { "CanReverdoxReverdoxCan", { can, reverdox, reverdox, can }, true },
    { "Skynet2Shimup1Shimup1Skynet2", { skynet2, shimup1, shimup1, skynet2 }, true },
    { "Skynet1Shimup2ShimdownSkynet1", { skynet1, shimup2, shimdown, skynet1 }, true },
};

struct DeterminismCase
{
    const Patch* patch;
    double rate;
};

void PrintTo (const DeterminismCase& c, std::ostream* os) { *os << c.patch->name << " at " << c.rate << " Hz"; }

std::vector<DeterminismCase> determinismCases()
{
    std::vector<DeterminismCase> out;
    for (const auto& patch : patches)
        for (double rate : { 48000.0, 96000.0, 192000.0 })
            out.push_back ({ &patch, rate });
    return out;
}

/** Two seconds through a fresh processor: half a second of noise, then silence; interleaved output. */
std::vector<float> render (const Patch& patch, double rate, int blockSize)
{
    UvoProcessor processor;
    for (int i = 0; i < numSelectors; ++i)
        setPlain (processor, algorithmIds[i], static_cast<float> (patch.selectors[i]));
    setPlain (processor, decayId, 90.0f);
    setPlain (processor, mixId, 100.0f);
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    XorshiftNoise noise (29);
    const int total = static_cast<int> (rate) * 2;
    std::vector<float> out;
    out.reserve (static_cast<size_t> (total) * 2);
    const auto fill = [&noise, total] (const RenderBlock& block)
    {
        for (int i = 0; i < block.size(); ++i)
        {
            const float a = block.start + i < total / 4 ? 0.1f : 0.0f;
            block.buffer.setSample (0, i, noise.next (a));
            block.buffer.setSample (1, i, noise.next (a));
        }
    };
    renderBlocks (processor, total, { blockSize }, fill, [&out] (const RenderBlock& block)
    {
        for (int i = 0; i < block.size(); ++i)
        {
            out.push_back (block.buffer.getSample (0, i));
            out.push_back (block.buffer.getSample (1, i));
        }
    });
    return out;
}

class EveryAlgorithmDeterminism : public testing::TestWithParam<DeterminismCase>
{
};

TEST_P (EveryAlgorithmDeterminism, FreshProcessorsAgreeBitForBitAtAnyBlockSize)
{
    const auto& [patch, rate] = GetParam();
    const auto a = render (*patch, rate, 512);
    const auto b = render (*patch, rate, 512);
    const auto c = render (*patch, rate, 17);
    ASSERT_EQ (a.size(), b.size());
    ASSERT_EQ (a.size(), c.size());
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (a.data(), c.data(), a.size() * sizeof (float)), 0);

    if (patch->reverb)
    {
        // The algorithms did play, and something audible comes out after the input stopped.
        double tail = 0.0;
        float peak = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
        {
            peak = std::max (peak, std::abs (a[i]));
            if (i >= a.size() / 2)
                tail += static_cast<double> (a[i]) * a[i];
        }
        EXPECT_GT (peak, 0.01f);
        EXPECT_GT (std::sqrt (tail / static_cast<double> (a.size() / 2)), 1.0e-3);
    }
}

INSTANTIATE_TEST_SUITE_P (Patches, EveryAlgorithmDeterminism, testing::ValuesIn (determinismCases()),
                          [] (const testing::TestParamInfo<DeterminismCase>& info) {
                              return std::string (info.param.patch->name) + "_" + std::to_string (static_cast<int> (info.param.rate)) + "Hz";
                          });

// ---------------------------------------------------------------------------------------------
// The tail grows with DECAY.

class TailGrowsWithDecay : public testing::TestWithParam<int>
{
};

std::string rowName (const testing::TestParamInfo<int>& info) { return nameOf (info.param); }

/** Level in dB of the two seconds from 1 s after a 0.7 s burst on, past the direct sound and early ringing. */
double tailLevel (int row, float decay)
{
    AnyAlgorithm rig (makeAlgorithm (row), 48000.0, decay);
    RandomNoise noise (11, 0.5f);
    for (int n = 0; n < static_cast<int> (48000 * 0.7); ++n)
        rig.process (noise.next(), noise.next());
    LevelTrack tail (48000.0, 2.0);
    for (int n = 0; n < 3 * 48000; ++n)
    {
        const auto [l, r] = rig.process (0.0f, 0.0f);
        if (n >= 48000)
            tail.add (l, r);
    }
    return tail.levels.at (0);
}

/** What is left of the tail three seconds on, in dB relative to the first second after a 1 s burst. */
double tailRemaining (int row, float decay)
{
    AnyAlgorithm rig (makeAlgorithm (row), 48000.0, decay);
    const auto seconds = secondsAfterABurst (rig, 48000.0, 0.5f, 5);
    return seconds.at (4) - seconds.at (1);
}

/** `measure (row, decay)` rises by more than 1 dB at each step of DECAY through `decays`. */
void expectRisesWithDecay (int row, double (*measure) (int, float), std::initializer_list<float> decays)
{
    double previous = -1.0e300;
    for (float decay : decays)
    {
        const double value = measure (row, decay);
        EXPECT_GT (value, previous + 1.0) << "DECAY " << decay * 100.0f;
        previous = value;
    }
}

// CELL and ROD: the tail's own level rises, at least 1 dB per step of DECAY.
TEST_P (TailGrowsWithDecay, LevelOfTheTailRises) { expectRisesWithDecay (GetParam(), tailLevel, { 0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f }); }

INSTANTIATE_TEST_SUITE_P (Reverbs, TailGrowsWithDecay, testing::Values (cell, rod), rowName);

class TailLastsLongerWithDecay : public testing::TestWithParam<int>
{
};

// CAN and REVERDOX take the input down as DECAY rises, so what grows is what is left of the tail.
TEST_P (TailLastsLongerWithDecay, RemainingTailRises) { expectRisesWithDecay (GetParam(), tailRemaining, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }); }

INSTANTIATE_TEST_SUITE_P (Reverbs, TailLastsLongerWithDecay, testing::Values (can, reverdox), rowName);

// ---------------------------------------------------------------------------------------------
// The decay rate in dB per second barely depends on the sample rate: at 96 and 192 kHz an
// unbounded modulated read would cut ROD's loop and kill the tail within a second or two.

class DecayRateAcrossRates : public testing::TestWithParam<int>
{
};

TEST_P (DecayRateAcrossRates, BarelyDependsOnTheSampleRate)
{
    double reference = 0.0;
    for (double rate : { 48000.0, 44100.0, 96000.0, 192000.0 })
    {
        AnyAlgorithm rig (makeAlgorithm (GetParam()), rate, 0.9f);
        RandomNoise noise (11, 0.5f);
        for (int n = 0; n < static_cast<int> (rate); ++n)
            rig.process (noise.next(), noise.next());
        LevelTrack tail (rate, 1.0);
        for (int n = 0; n < 4 * static_cast<int> (rate); ++n)
        {
            const auto [l, r] = rig.process (0.0f, 0.0f);
            tail.add (l, r);
        }
        const double dbPerSecond = (tail.levels[3] - tail.levels[1]) / 2.0;
        if (rate == 48000.0)
            reference = dbPerSecond;
        EXPECT_NEAR (dbPerSecond, reference, 0.25 * std::abs (reference)) << rate;
    }
}

INSTANTIATE_TEST_SUITE_P (Reverbs, DecayRateAcrossRates, testing::Values (cell, rod), rowName);

// ---------------------------------------------------------------------------------------------
// Left never reaches right, nor the reverse.

class ChannelsStayApart : public testing::TestWithParam<int>
{
};

TEST_P (ChannelsStayApart, LeftNeverReachesRightNorTheReverse)
{
    for (int driven = 0; driven < 2; ++driven)
    {
        SCOPED_TRACE (driven == 0 ? "left in" : "right in");
        AnyAlgorithm rig (makeAlgorithm (GetParam()), 48000.0, 1.0f);
        LcgNoise noise (7);
        double energy = 0.0;
        for (int i = 0; i < 96000; ++i)
        {
            const float x = noise.next (0.1f);
            const auto [l, r] = driven == 0 ? rig.process (x, 0.0f) : rig.process (0.0f, x);
            ASSERT_EQ (driven == 0 ? r : l, 0.0f) << i;
            energy += static_cast<double> (driven == 0 ? l : r) * (driven == 0 ? l : r);
        }
        EXPECT_GT (energy, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P (SeparateChannels, ChannelsStayApart,
                          testing::Values (cell, rod, can, reverdox, skynet2, shimup1, cleanCrush), rowName);

// ---------------------------------------------------------------------------------------------
// A slot the engine has not set up (rate ratio 0, with or without a ring) plays silence and
// sets no LFO or ramp going.

class UnplayableSlot : public testing::TestWithParam<int>
{
};

TEST_P (UnplayableSlot, PlaysSilence)
{
    for (bool withRing : { true, false })
    {
        SCOPED_TRACE (withRing ? "ratio 0" : "ratio 0, no ring");
        AnyAlgorithm rig (makeAlgorithm (GetParam()), 48000.0, 0.5f);
        auto& s = rig.slot();
        s.rateRatio = 0.0f;
        if (! withRing)
        {
            s.buffer.reset();
            s.bufferLength = 0;
        }
        rig.reprepare();
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (s.lfos[j].increment, 0u) << "LFO " << j;
        EXPECT_EQ (s.pitchRamps[0].increment, 0u);

        s.outLeft = s.outRight = 1.0f;
        LcgNoise noise (19);
        for (int i = 0; i < 10000; ++i)
        {
            const auto [l, r] = rig.process (noise.next (0.5f), noise.next (0.5f));
            ASSERT_TRUE (l == 0.0f && r == 0.0f) << i;
        }

        // A run of frames too, its outputs and the slot's.
        std::vector<float> in (2 * 300), out (in.size(), 1.0f);
        for (auto& x : in)
            x = noise.next (0.5f);
        s.outLeft = s.outRight = 1.0f;
        rig.algo->processRun ({ in.data(), out.data(), 300, 0.5f });
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y) { return y == 0.0f; }));
        EXPECT_TRUE (s.outLeft == 0.0f && s.outRight == 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (RingAlgorithms, UnplayableSlot,
                          testing::Values (cell, rod, can, reverdox, skynet1, skynet2, shimup1, shimup2, shimdown, cleanCrush), rowName);
// ---------------------------------------------------------------------------------------------
// A run of frames gives exactly what the same frames one call at a time give: the outputs, the
// ring, the write index and the LFO phases, over more than a whole turn of the ring, with runs of
// odd and even lengths, and with NaN, infinities, the largest floats and a subnormal landing on
// the first and on the second frame of a pair (an overflow clears the pool in the middle of a run).

class RunsOfFrames : public testing::TestWithParam<int>
{
};

TEST_P (RunsOfFrames, GiveTheFrameByFrameResultToTheBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    const int runLengths[] { 128, 1, 2, 7, 129, 64, 3 };

    for (double rate : { 22050.0, 48000.0, 192000.0 })
        for (float decay : { 0.5f, 1.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, DECAY " + juce::String (decay));
            AnyAlgorithm frames (makeAlgorithm (GetParam()), rate, decay);
            AnyAlgorithm runs (makeAlgorithm (GetParam()), rate, decay);

            const int total = static_cast<int> (runs.slot().bufferLength) / 2 + 3000;
            std::vector<float> in (static_cast<size_t> (2 * total));
            LcgNoise noise (23);
            for (auto& x : in)
                x = noise.next (0.5f);
            const std::pair<int, float> planted[] { { 2 * 1001, std::numeric_limits<float>::quiet_NaN() }, { 2 * 5000 + 1, inf },
                                                    { 2 * 9001 + 1, -inf }, { 2 * 12000, huge }, { 2 * 12001, huge },
                                                    { 2 * 12002 + 1, -huge }, { 2 * 20000, 1.0e-40f } };
            for (const auto& [index, value] : planted)
                if (index < 2 * total)
                    in[static_cast<size_t> (index)] = value;

            std::vector<float> expected (in.size());
            for (int i = 0; i < total; ++i)
            {
                const auto [l, r] = frames.process (in[static_cast<size_t> (2 * i)], in[static_cast<size_t> (2 * i + 1)]);
                expected[static_cast<size_t> (2 * i)] = l;
                expected[static_cast<size_t> (2 * i + 1)] = r;
            }

            std::vector<float> actual (in.size());
            for (int start = 0, k = 0; start < total; ++k)
            {
                const int n = std::min (runLengths[k % static_cast<int> (std::size (runLengths))], total - start);
                runs.algo->processRun ({ in.data() + 2 * start, actual.data() + 2 * start, n, decay });
                start += n;
            }

            EXPECT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (frames.slot().buffer.get(), runs.slot().buffer.get(), frames.slot().bufferLength * sizeof (float)), 0);
            EXPECT_EQ (frames.slot().writeIndex, runs.slot().writeIndex);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (frames.slot().lfos[k].phase, runs.slot().lfos[k].phase) << "LFO " << k;
        }
}

INSTANTIATE_TEST_SUITE_P (EveryAlgorithm, RunsOfFrames,
                          testing::Values (cell, rod, can, reverdox, skynet1, skynet2, shimup1, shimup2, shimdown, cleanCrush, whiteNoise, silence),
                          rowName);

} // namespace
