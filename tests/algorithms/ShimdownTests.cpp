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
    checkTankLayout<AlgoShimdown> (9u,
                                   { { 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 64, 138 } },
                                     { 44100.0f, 47636, { 165, 408, 745, 1242, 5549, 15477, 6909, 12428, 4704 }, { 33, 38, 45, 59, 127 } } });
}

TEST (Shimdown, ImpulseSilentForD4LengthThenWorkedFirstValue)
{
    checkTankImpulse<AlgoShimdown> ({ 1.1686, 3.3000002, 0.2 });
}

TEST (Shimdown, MonoInputGivesDifferentLeftAndRight) { expectMonoInputWidens<AlgoShimdown>(); }

TEST (Shimdown, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    expectLfoSetUpAndFirstTick<AlgoShimdown> ({ { 48000.0f, 176272u, 142270u }, { 96000.0f, 88136u, 71135u } }, 73.0f, 87.0f);
}

TEST (Shimdown, ModulatedReadStaysBeforeThePositionItOverwrites) { expectModulatedReadsStayBeforeTheirStore<AlgoShimdown>(); }

TEST (Shimdown, RampIncrementsAndStepsPerCall)
{
    expectRampIncrements<AlgoShimdown> ({ { 48000.0f, -524288 }, { 44100.0f, -570653 }, { 96000.0f, -262144 }, { 192000.0f, -131072 } });
    expectRampSteps<AlgoShimdown> (0.5); // the read head loses half a frame per call: an octave down
}

TEST (Shimdown, OctaveDownEnergyAtTheShiftedPitch)
{
    // 400 Hz against a non-octave bin and against SKYNET1 (measured margins at least 61 and
    // 72 dB), then 200 Hz (measured 22 dB).
    expectOctaveEnergy<AlgoShimdown> ({ 400.0, 570.0, 200.0, 290.0 });
}

TEST (Shimdown, WorkedFilterCoefficients)
{
    // The boost's 1860 Hz one-pole, and the 5800 Hz one-pole of the transposer's low-passes.
    expectWorkedBoostCoefficient<AlgoShimdown>();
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
