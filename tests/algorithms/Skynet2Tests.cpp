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
double onePole (double hz, double sampleRate) { return 1.0 - std::exp (-2.0 * M_PI * hz / sampleRate); }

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
    struct Row
    {
        float sampleRate;
        uint32_t requiredLength;
        uint32_t increment02, increment13; // trunc (C / r) by hand
        float depthFrames02, depthFrames13; // r x D
    };
    const Row rows[] {
        { 48000.0f, 40983, 43844, 97531, 101.0f, 97.0f },
        { 44100.0f, 37666, 47721, 106156, 0.91875f * 101.0f, 0.91875f * 97.0f },
        { 96000.0f, 81946, 21922, 48765, 202.0f, 194.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        Solo<AlgoSkynet2> rig (row.sampleRate);
        EXPECT_EQ (rig.algo->requiredLength, row.requiredLength);

        const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.phaseOffset, offsets[k]) << k;
            EXPECT_EQ (lfo.increment, k % 2 == 0 ? row.increment02 : row.increment13) << k;
            EXPECT_FLOAT_EQ (lfo.depth * 65536.0f, k % 2 == 0 ? row.depthFrames02 : row.depthFrames13) << k;
        }

        // One-pole coefficients against 1 - exp (-2 pi f / fs) in double.
        EXPECT_NEAR (rig.algo->lowPassCoefficient, onePole (2664.0, row.sampleRate), 2e-6);
        EXPECT_NEAR (rig.algo->shelfCoefficient, onePole (100.0, row.sampleRate), 2e-7);
    }
}

TEST (Skynet2, PreparingAgainKeepsRingLfoAndRampPhasesAndClearsFilters)
{
    Solo<AlgoSkynet2> rig (48000.0, 0.7f);
    LcgNoise noise (5);
    for (int i = 0; i < 24000; ++i)
        rig.process (noise.next (0.1f), noise.next (0.1f));
    ASSERT_NE (rig.algo->shelfState[0], 0.0f);

    expectPrepareKeepsTheSlot (rig);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (rig.algo->lowPassState[i] == 0.0f && rig.algo->shelfState[i] == 0.0f) << i;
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
