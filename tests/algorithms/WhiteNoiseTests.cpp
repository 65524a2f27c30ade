// WHITE NOISE (AlgoNoise): the register and its values from the seed, its period, and the gate
// that the input's envelope holds open.
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvantis;

using namespace testsupport;

namespace
{
/** The noise value of a register value v: v x 2^-29 - 2^-7, worked out in double. */
float noiseOf (uint32_t v)
{
    return static_cast<float> (static_cast<double> (v) / 536870912.0 - 0.0078125);
}
} // namespace

TEST (WhiteNoise, RegisterAndNoiseValuesFromTheSeed)
{
    Solo<AlgoNoise> bench (48000.0);
    const uint32_t writeIndex = bench.slot().writeIndex;
    ASSERT_EQ (bench.slot().noiseState, 0x20021967u);

    struct Call
    {
        uint32_t left, right;
    };
    const Call calls[] { { 0xD90CB3u, 0xB48659u }, { 0x82432Cu, 0x412196u }, { 0x2090CBu, 0xC84865u } };

    for (const auto& call : calls)
    {
        SCOPED_TRACE (juce::String::toHexString (static_cast<int> (call.left)));
        // An input well above the threshold opens the gate at once.
        bench.algo->process (0.5f, 0.5f);
        EXPECT_EQ (bench.algo->gate, 1.0f);
        EXPECT_EQ (bench.slot().noiseState, call.right);
        EXPECT_EQ (bench.slot().outLeft, noiseOf (call.left));
        EXPECT_EQ (bench.slot().outRight, noiseOf (call.right));
    }

    // The worked noise values of the first call.
    EXPECT_FLOAT_EQ (noiseOf (0xD90CB3u), 0.018682813f);
    EXPECT_FLOAT_EQ (noiseOf (0xB48659u), 0.014224218f);

    // The ring is not touched.
    EXPECT_EQ (bench.slot().writeIndex, writeIndex);
}

TEST (WhiteNoise, TheRegisterBelongsToTheSlot)
{
    Solo<AlgoNoise> bench (48000.0);
    AlgoNoise other;
    other.prepare (bench.engine(), bench.slots, 0);

    bench.algo->process (0.5f, 0.5f);
    other.process (0.5f, 0.5f);
    EXPECT_EQ (bench.slot().noiseState, 0x412196u);
    EXPECT_EQ (bench.slot().outLeft, noiseOf (0x82432Cu));

    // A prepare leaves the register, the envelope and the gate alone.
    other.prepare (bench.engine(), bench.slots, 0);
    EXPECT_EQ (bench.slot().noiseState, 0x412196u);
    EXPECT_EQ (other.gate, 1.0f);
    EXPECT_EQ (other.envelope, 0.5f);
}

TEST (WhiteNoise, RegisterHasMaximalLength)
{
    const uint32_t start = AlgoNoise::nextNoise (0x20021967u);
    uint32_t s = start;
    uint32_t period = 0;
    do
    {
        s = AlgoNoise::nextNoise (s);
        ++period;
        ASSERT_NE (s, 0u);
        ASSERT_LE (s, 0xFFFFFFu);
    } while (s != start && period <= 0xFFFFFFu);
    EXPECT_EQ (period, 0xFFFFFFu);
}

TEST (WhiteNoise, SilentInputKeepsTheGateShutWhileTheRegisterRuns)
{
    Solo<AlgoNoise> bench (48000.0);
    for (int i = 0; i < 1000; ++i)
    {
        // A mean of exactly 2^-16 is not above the threshold.
        const float x = i % 2 == 0 ? 0.0f : gateThreshold;
        bench.algo->process (x, x);
        ASSERT_EQ (bench.slot().outLeft, 0.0f);
        ASSERT_EQ (bench.slot().outRight, 0.0f);
    }
    EXPECT_EQ (bench.algo->gate, 0.0f);

    uint32_t s = 0x20021967u;
    for (int i = 0; i < 2000; ++i)
        s = AlgoNoise::nextNoise (s);
    EXPECT_EQ (bench.slot().noiseState, s);
}

TEST (WhiteNoise, GateHoldsWhileTheEnvelopeFallsThenFades)
{
    Solo<AlgoNoise> bench (48000.0);
    auto& noise = *bench.algo;

    // The mean of the pair counts: opposite inputs cancel.
    noise.process (0.5f, -0.5f);
    EXPECT_EQ (noise.gate, 0.0f);

    noise.process (0.0f, 2.0f * 3.0517578125e-05f); // mean 2^-16 x 2 = 2^-15
    EXPECT_EQ (noise.gate, 1.0f);
    EXPECT_EQ (noise.envelope, 3.0517578125e-05f);

    // The envelope falls by 0.9999 per call and holds the gate open until it is no longer above
    // 2^-16: after ln 2 / -ln 0.9999, about 6931 calls.
    int open = 0;
    while (noise.gate == 1.0f && open < 10000)
    {
        noise.process (0.0f, 0.0f);
        ++open;
    }
    EXPECT_GE (open, 6925);
    EXPECT_LE (open, 6940);
    EXPECT_LE (noise.envelope, gateThreshold);
    EXPECT_FLOAT_EQ (noise.gate, 0.99999f);

    // Then the gate falls by 0.99999 per call: to about 1/e after 100000 calls.
    for (int i = 0; i < 99999; ++i)
        noise.process (0.0f, 0.0f);
    EXPECT_NEAR (noise.gate, std::exp (-1.0f), 0.005f);

    // The output is the gated noise: its offset of about 2^-7 times the gate.
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        noise.process (0.0f, 0.0f);
        sum += bench.slot().outLeft / noise.gate;
    }
    EXPECT_NEAR (sum / 100000.0, 0.0078125, 2.0e-4);
}
