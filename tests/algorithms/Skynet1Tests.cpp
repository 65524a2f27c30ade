// SKYNET1 (AlgoSkynet1): worked layout, the first sample of an impulse, stereo width, LFOs and the
// limit of the modulated reads, and what a prepare keeps. Stability, recovery and hygiene:
// StabilityTests.cpp; the shimmers built on the same tank: Shimup2Tests.cpp, ShimdownTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvantis;

using namespace testsupport;

TEST (Skynet1, WorkedLengthsTapsPositionsAndRequiredLength)
{
    checkTankLayout<AlgoSkynet1> (8u,
                                  { { 48000.0f, 46720, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526 }, { 25, 31, 38, 44, 138 } },
                                    { 44100.0f, 42931, { 165, 408, 745, 1242, 5549, 15477, 6909, 12428 }, { 23, 29, 35, 41, 127 } },
                                    { 96000.0f, 93432, {}, {} } });

    // Pool positions of D0..D7 at 48 kHz.
    const uint32_t starts[] { 0, 180, 624, 1435, 2787, 8827, 25673, 33193 };
    const uint32_t ends[] { 179, 623, 1434, 2786, 8826, 25672, 33192, 46719 };
    Solo<AlgoSkynet1> rig (48000.0);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (rig.algo->segments[i]->start, starts[i]) << "D" << i;
        EXPECT_EQ (rig.algo->segments[i]->end, ends[i]) << "D" << i;
    }
}

TEST (Skynet1, ImpulseSilentForD4LengthThenWorkedFirstValue)
{
    checkTankImpulse<AlgoSkynet1> ({ 1.157, 2.0, 1.0 });
}

TEST (Skynet1, MonoInputGivesDifferentLeftAndRight) { expectMonoInputWidens<AlgoSkynet1>(); }

TEST (Skynet1, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    expectLfoSetUpAndFirstTick<AlgoSkynet1> ({ { 48000.0f, 178062u, 142270u }, { 96000.0f, 89031u, 71135u } }, 83.0f, 98.0f);
}

TEST (Skynet1, ModulatedReadStaysBeforeThePositionItOverwrites) { expectModulatedReadsStayBeforeTheirStore<AlgoSkynet1>(); }

// SKYNET1 keeps nothing outside its slot: a prepare changes no output bit.
TEST (Skynet1, PrepareChangesNothingAudible)
{
    expectPrepareClearsOnly<AlgoSkynet1> ([] (AlgoSkynet1&) {});
}
