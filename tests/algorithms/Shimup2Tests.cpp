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
    checkTankLayout<AlgoShim2> (9u,
                                { { 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 54, 138 } },
                                  { 44100.0f, 47636, { 165, 408, 745, 1242, 5549, 15477, 6909, 12428, 4704 }, { 33, 38, 45, 50, 127 } },
                                  { 96000.0f, 103673, {}, {} } });

    // The transposer's D8 follows SKYNET1's D0..D7.
    Solo<AlgoShim2> rig (48000.0);
    EXPECT_EQ (rig.algo->segments[8]->start, 46720u);
    EXPECT_EQ (rig.algo->segments[8]->end, 51840u);
}

TEST (Shimup2, ImpulseSilentForD4LengthThenWorkedFirstValue)
{
    checkTankImpulse<AlgoShim2> ({ 1.173, 2.5, 0.6 });
}

TEST (Shimup2, MonoInputGivesDifferentLeftAndRight) { expectMonoInputWidens<AlgoShim2>(); }

TEST (Shimup2, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    expectLfoSetUpAndFirstTick<AlgoShim2> ({ { 48000.0f, 178062u, 133322u }, { 96000.0f, 89031u, 66661u } }, 73.0f, 89.0f);
}

TEST (Shimup2, ModulatedReadStaysBeforeThePositionItOverwrites) { expectModulatedReadsStayBeforeTheirStore<AlgoShim2>(); }

TEST (Shimup2, RampIncrementsAndStepsPerCall)
{
    expectRampIncrements<AlgoShim2> ({ { 48000.0f, 1048576 }, { 44100.0f, 1141307 }, { 96000.0f, 524288 }, { 192000.0f, 262144 } });
    expectRampSteps<AlgoShim2> (-1.0); // the read head gains one frame per call: an octave up
}

TEST (Shimup2, OctaveUpEnergyAtTheShiftedPitch)
{
    // 1600 Hz against a non-octave bin and against SKYNET1 (measured margins at least 55 and
    // 81 dB), then 3200 Hz weaker but still clear of its neighbour (measured 26 dB).
    expectOctaveEnergy<AlgoShim2> ({ 1600.0, 1130.0, 3200.0, 2300.0 });
}

TEST (Shimup2, WorkedBoostCoefficient)
{
    expectWorkedBoostCoefficient<AlgoShim2>();
}

// A prepare clears the boost filter's state and nothing else.
TEST (Shimup2, PrepareClearsOnlyTheBoostFilter)
{
    expectPrepareClearsOnly<AlgoShim2> ([] (AlgoShim2& a) { a.boostState[0] = a.boostState[1] = 0.0f; });
}
