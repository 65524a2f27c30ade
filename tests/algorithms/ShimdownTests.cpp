// SHIMDOWN (AlgoShimdown): the SKYNET1 tank with an octave-down transposer loop and two low-passes
// after it. Worked layout, the first sample of an impulse, stereo width, LFOs and the limit of the
// modulated reads, the transposer's ramp and pitch, filters and what a prepare keeps. Stability,
// recovery and hygiene: StabilityTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvantis;

using namespace testsupport;

TEST (Shimdown, WorkedLengthsTapsAndRequiredLength)
{
    struct Row
    {
        float rate;
        uint32_t required;
        std::vector<uint32_t> lengths;
        std::vector<uint32_t> taps;
    };
    const Row rows[] {
        { 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 64, 138 } },
        { 44100.0f, 47636, { 165, 408, 745, 1242, 5549, 15477, 6909, 12428, 4704 }, { 33, 38, 45, 59, 127 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        Solo<AlgoShimdown> rig (row.rate);
        const auto& a = *rig.algo;
        EXPECT_EQ (a.requiredLength, row.required);
        EXPECT_EQ (a.segmentCount, 9u);
        ASSERT_EQ (a.tapCount, 5u);
        for (size_t i = 0; i < row.lengths.size(); ++i)
            EXPECT_EQ (a.segments[i]->length, row.lengths[i]) << "D" << i;
        for (size_t i = 0; i < row.taps.size(); ++i)
            EXPECT_EQ (a.taps[i]->length, row.taps[i]) << "T" << i;
    }
}

TEST (Shimdown, ImpulseSilentForD4LengthThenWorkedFirstValue)
{
    checkTankImpulse<AlgoShimdown> ({ 48000.0f, 6039, 1.1686, 3.3000002, 0.2 });
    checkTankImpulse<AlgoShimdown> ({ 44100.0f, 5549, 1.1686, 3.3000002, 0.2 });
}

TEST (Shimdown, MonoInputGivesDifferentLeftAndRight) { expectMonoInputWidens<AlgoShimdown>(); }

TEST (Shimdown, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    for (auto [rate, inc02, inc13] : { std::tuple { 48000.0f, 176272u, 142270u }, std::tuple { 96000.0f, 88136u, 71135u } })
    {
        SCOPED_TRACE (rate);
        Solo<AlgoShimdown> rig (rate);
        expectLfoSetUp (rig.slot(), rate, inc02, inc13, 73.0f, 87.0f);
        expectFirstLfoTick (rig);
    }
}

TEST (Shimdown, ModulatedReadStaysBeforeThePositionItOverwrites) { expectModulatedReadsStayBeforeTheirStore<AlgoShimdown>(); }

TEST (Shimdown, RampIncrementsAndStepsPerCall)
{
    expectRampIncrements<AlgoShimdown> ({ { 48000.0f, -524288 }, { 44100.0f, -570653 }, { 96000.0f, -262144 }, { 192000.0f, -131072 } });
    expectRampSteps<AlgoShimdown> (0.5); // the read head loses half a frame per call: an octave down
}

TEST (Shimdown, OctaveDownEnergyAtTheShiftedPitch)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left" : "right");
        const auto plain = render800HzSine<AlgoSkynet1> (channel);
        const auto down = render800HzSine<AlgoShimdown> (channel);

        // 400 Hz against a non-octave bin and against SKYNET1 (measured margins at least 61 and
        // 72 dB), then 200 Hz (measured 22 dB).
        EXPECT_GT (levelAt (down, 400.0), levelAt (down, 570.0) + 30.0);
        EXPECT_GT (levelAt (down, 400.0), levelAt (plain, 400.0) + 30.0);
        EXPECT_GT (levelAt (down, 200.0), levelAt (down, 290.0) + 15.0);
        EXPECT_LT (levelAt (down, 200.0), levelAt (down, 400.0));
    }
}

TEST (Shimdown, WorkedFilterCoefficients)
{
    // 1 - exp (-2 pi 1860 / (r 48000)) and the 5800 Hz one-pole of the transposer's low-passes.
    for (auto [rate, boost] : { std::pair { 48000.0f, 0.21610f }, std::pair { 44100.0f, 0.23280f } })
    {
        Solo<AlgoShimdown> rig (rate);
        EXPECT_NEAR (rig.algo->boostCoefficient, boost, 1e-5f) << rate;
    }
    Solo<AlgoShimdown> rig (48000.0);
    for (const auto& lowPass : rig.algo->transposerLowPass)
        EXPECT_NEAR (lowPass.coefficient, 0.5319679f, 1e-6f);
}

// A prepare clears the boost filter and the transposer's low-passes and nothing else.
TEST (Shimdown, PrepareClearsOnlyTheFilters)
{
    expectPrepareClearsOnly<AlgoShimdown> ([] (AlgoShimdown& a) {
        a.boostState[0] = a.boostState[1] = 0.0f;
        a.transposerLowPass[0].state = {};
        a.transposerLowPass[1].state = {};
    });
}
