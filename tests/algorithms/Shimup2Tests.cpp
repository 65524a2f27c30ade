// SHIMUP2 (AlgoShim2): the SKYNET1 tank with an octave-up transposer loop. Worked layout, the first
// sample of an impulse, stereo width, LFOs and the limit of the modulated reads, the transposer's
// ramp and pitch, filters and what a prepare keeps. Stability, recovery and hygiene: StabilityTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvantis;

using namespace testsupport;

TEST (Shimup2, WorkedLengthsTapsPositionsAndRequiredLength)
{
    struct Row
    {
        float rate;
        uint32_t required;
        std::vector<uint32_t> lengths; // empty: not worked out for this row
        std::vector<uint32_t> taps;
    };
    const Row rows[] {
        { 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 54, 138 } },
        { 44100.0f, 47636, { 165, 408, 745, 1242, 5549, 15477, 6909, 12428, 4704 }, { 33, 38, 45, 50, 127 } },
        { 96000.0f, 103673, {}, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        Solo<AlgoShim2> rig (row.rate);
        const auto& a = *rig.algo;
        EXPECT_EQ (a.requiredLength, row.required);
        EXPECT_EQ (a.segmentCount, 9u);
        ASSERT_EQ (a.tapCount, 5u);
        for (size_t i = 0; i < row.lengths.size(); ++i)
            EXPECT_EQ (a.segments[i]->length, row.lengths[i]) << "D" << i;
        for (size_t i = 0; i < row.taps.size(); ++i)
            EXPECT_EQ (a.taps[i]->length, row.taps[i]) << "T" << i;
    }

    // The transposer's D8 follows SKYNET1's D0..D7.
    Solo<AlgoShim2> rig (48000.0);
    EXPECT_EQ (rig.algo->segments[8]->start, 46720u);
    EXPECT_EQ (rig.algo->segments[8]->end, 51840u);
}

TEST (Shimup2, ImpulseSilentForD4LengthThenWorkedFirstValue)
{
    checkTankImpulse<AlgoShim2> ({ 48000.0f, 6039, 1.173, 2.5, 0.6 });
    checkTankImpulse<AlgoShim2> ({ 44100.0f, 5549, 1.173, 2.5, 0.6 });
}

TEST (Shimup2, MonoInputGivesDifferentLeftAndRight) { expectMonoInputWidens<AlgoShim2>(); }

TEST (Shimup2, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    for (auto [rate, inc02, inc13] : { std::tuple { 48000.0f, 178062u, 133322u }, std::tuple { 96000.0f, 89031u, 66661u } })
    {
        SCOPED_TRACE (rate);
        Solo<AlgoShim2> rig (rate);
        expectLfoSetUp (rig.slot(), rate, inc02, inc13, 73.0f, 89.0f);
        expectFirstLfoTick (rig);
    }
}

TEST (Shimup2, ModulatedReadStaysBeforeThePositionItOverwrites) { expectModulatedReadsStayBeforeTheirStore<AlgoShim2>(); }

TEST (Shimup2, RampIncrementsAndStepsPerCall)
{
    expectRampIncrements<AlgoShim2> ({ { 48000.0f, 1048576 }, { 44100.0f, 1141307 }, { 96000.0f, 524288 }, { 192000.0f, 262144 } });
    expectRampSteps<AlgoShim2> (-1.0); // the read head gains one frame per call: an octave up
}

TEST (Shimup2, OctaveUpEnergyAtTheShiftedPitch)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left" : "right");
        const auto plain = render800HzSine<AlgoSkynet1> (channel);
        const auto up = render800HzSine<AlgoShim2> (channel);

        // 1600 Hz against a non-octave bin and against SKYNET1 (measured margins at least 55 and
        // 81 dB), then 3200 Hz weaker but still clear of its neighbour (measured 26 dB).
        EXPECT_GT (levelAt (up, 1600.0), levelAt (up, 1130.0) + 30.0);
        EXPECT_GT (levelAt (up, 1600.0), levelAt (plain, 1600.0) + 30.0);
        EXPECT_GT (levelAt (up, 3200.0), levelAt (up, 2300.0) + 15.0);
        EXPECT_LT (levelAt (up, 3200.0), levelAt (up, 1600.0));
    }
}

TEST (Shimup2, WorkedBoostCoefficient)
{
    // 1 - exp (-2 pi 1860 / (r 48000)).
    for (auto [rate, boost] : { std::pair { 48000.0f, 0.21610f }, std::pair { 44100.0f, 0.23280f } })
    {
        Solo<AlgoShim2> rig (rate);
        EXPECT_NEAR (rig.algo->boostCoefficient, boost, 1e-5f) << rate;
    }
}

// A prepare clears the boost filter's state and nothing else.
TEST (Shimup2, PrepareClearsOnlyTheBoostFilter)
{
    expectPrepareClearsOnly<AlgoShim2> ([] (AlgoShim2& a) { a.boostState[0] = a.boostState[1] = 0.0f; });
}
