// SKYNET2 (AlgoSkynet2): required lengths, LFOs and filters, what a prepare keeps, the first sample
// of an impulse and the reach of its modulated reads. Stability, recovery and hygiene:
// StabilityTests.cpp; channels kept apart: EveryAlgorithmTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace corvantis;

using namespace testsupport;

namespace
{
/** SKYNET2's same-call answer to a unit impulse into silence, by hand: four diffusers halve it
    each, the two all-passes pass -0.5 and -0.6 of it, then gain, low-pass and shelf. */
double firstOutput (double decay, double sampleRate)
{
    const double u = (1.0 - 0.65 * decay) / 16.0;
    const double y2 = -0.6 * (-0.5 * u);
    const double w = ((0.5 * decay + 0.5) * 0.63 + 0.47) * 0.926 * y2;
    const double p = w * onePole (2664.0, sampleRate);
    const double z0 = p - 0.5 * p * onePole (100.0, sampleRate);
    return 1.25 * 0.8 * z0;
}
} // namespace

TEST (Skynet2, RequiredLengthsLfosAndFilterCoefficients)
{
    checkLengthsLfosAndOnePoles<AlgoSkynet2> ({ { 48000.0f, 40983, 43844, 97531, 101.0f, 97.0f },
                                                { 44100.0f, 37666, 47721, 106156, 0.91875f * 101.0f, 0.91875f * 97.0f },
                                                { 96000.0f, 81946, 21922, 48765, 202.0f, 194.0f } },
                                              { { &AlgoSkynet2::lowPassCoefficient, 2664.0, 2e-6 }, { &AlgoSkynet2::shelfCoefficient, 100.0, 2e-7 } });
}

TEST (Skynet2, PreparingAgainKeepsRingLfoAndRampPhasesAndClearsFilters)
{
    expectPrepareKeepsTheSlotAndClears<AlgoSkynet2> ([] (AlgoSkynet2& a) { return floatsOf (a.shelfState, a.lowPassState); });
}

TEST (Skynet2, ImpulseReachesTheOutputInTheSameCall)
{
    EXPECT_NEAR (firstOutput (0.5, 48000.0), 0.0032308181, 1e-9); // the reference itself

    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (float decay : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, DECAY " + std::to_string (decay));
            Solo<AlgoSkynet2> rig (rate, decay);
            const auto [l, r] = rig.process (1.0f, 0.0f);
            const double expected = firstOutput (decay, rate);
            EXPECT_NEAR (l, expected, 2e-6 * expected);
            EXPECT_EQ (r, 0.0f);
        }

    Solo<AlgoSkynet2> rig (48000.0f, 0.5f);
    EXPECT_NEAR (rig.process (1.0f, 0.0f).first, 0.0032308181f, 3e-10f);
}

// The modulated reads keep their documented reach into the following segment above about 68 kHz.
TEST (Skynet2, ModulatedReadsAtFullSwing)
{
    checkModulatedReach<AlgoSkynet2> (44100.0f, false);
    checkModulatedReach<AlgoSkynet2> (48000.0f, false);
    checkModulatedReach<AlgoSkynet2> (96000.0f, true);
    checkModulatedReach<AlgoSkynet2> (192000.0f, true);
}
