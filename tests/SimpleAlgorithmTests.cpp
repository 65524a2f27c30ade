#include "EngineTestSupport.h"
#include "algorithms/SimpleAlgorithms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvantis;

using namespace enginetest;

namespace
{
/** One algorithm bound to slot 0 of its own four slots, with a ring of 16 floats. */
template <typename Algo>
struct Bench
{
    Bench()
    {
        processor = makeProcessor();
        for (auto& s : slots)
        {
            s.buffer = std::make_unique<float[]> (16);
            s.bufferLength = 16;
            s.writeIndex = 14;
            s.rateRatio = 1.0f;
        }
        algo.prepare (processor->engine, slots, 0);
    }
    AlgoSlot& slot() { return slots[0]; }

    std::unique_ptr<UvoProcessor> processor;
    AlgoSlot slots[4];
    Algo algo;
};

/** The noise value of a register value v: v x 2^-29 - 2^-7, worked out in double. */
float noiseOf (uint32_t v)
{
    return static_cast<float> (static_cast<double> (v) / 536870912.0 - 0.0078125);
}
} // namespace

TEST (Silence, OutputsZeroForEveryFiniteInputAndLeavesTheRing)
{
    Bench<AlgoSilence> bench;
    EXPECT_EQ (bench.algo.requiredLength, 0u);
    std::fill (bench.slot().buffer.get(), bench.slot().buffer.get() + 16, 0.5f);

    const float inputs[] { 0.0f, 1.0f, -1.0f, 3.0e38f, -3.0e38f, 1.0e-40f, 0.123f };
    for (float x : inputs)
    {
        bench.algo.process (x, -x);
        EXPECT_EQ (bench.slot().outLeft, 0.0f) << x;
        EXPECT_EQ (bench.slot().outRight, 0.0f) << x;
    }
    EXPECT_EQ (bench.slot().writeIndex, 14u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ (bench.slot().buffer[i], 0.5f);
}

TEST (CleanCrush, DelaysByOneCall)
{
    Bench<AlgoWarp> bench;
    EXPECT_EQ (bench.algo.requiredLength, 2u);
    EXPECT_EQ (bench.algo.segmentCount, 0u);
    EXPECT_EQ (bench.algo.tapCount, 0u);

    // From a cleared ring: 0 first, then each call's output is the previous call's input.
    const float inputs[] { 0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f, 0.75f, 0.3f, -0.6f, 0.9f };
    float previousLeft = 0.0f, previousRight = 0.0f;
    for (float x : inputs)
    {
        bench.algo.process (x, 2.0f * x);
        EXPECT_EQ (bench.slot().outLeft, previousLeft);
        EXPECT_EQ (bench.slot().outRight, previousRight);
        previousLeft = x;
        previousRight = 2.0f * x;
    }
}

TEST (CleanCrush, FollowsTheInputAtTheWarpUpdatesInTheEngine)
{
    struct Case
    {
        float warp;
        int hold;
    };
    for (const Case c : { Case { 100.0f, 1 }, Case { 50.0f, 4 } })
    {
        SCOPED_TRACE (c.warp);
        auto processor = makeProcessor();
        setSelectors (*processor, cleanCrush);
        setPlain (*processor, warpId, c.warp);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        driver.run (80000);
        auto& engine = processor->engine;
        ASSERT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);

        // The slot's output changes only at the updates and is then the input of the previous update.
        std::vector<float> inputs;
        float lastUpdateInput = engine.slots[0].outLeft;
        bool seenUpdate = false;
        float held = engine.slots[0].outLeft;
        for (int i = 0; i < 2000; ++i)
        {
            const float x = static_cast<float> (i % 500 + 1) * 0.002f;
            const uint32_t phase = engine.warp.phase;
            driver.step (x, -x);
            const bool updated = engine.warp.phase < phase || c.hold == 1;
            if (updated)
            {
                if (seenUpdate)
                {
                    ASSERT_EQ (engine.slots[0].outLeft, lastUpdateInput) << i;
                    ASSERT_EQ (engine.slots[0].outRight, -lastUpdateInput) << i;
                }
                seenUpdate = true;
                lastUpdateInput = x;
                held = engine.slots[0].outLeft;
            }
            else
                ASSERT_EQ (engine.slots[0].outLeft, held) << i;
        }
    }
}

TEST (CleanCrush, OutputsZeroForOneUpdateAfterASwitch)
{
    auto processor = makeProcessor();
    setSelectors (*processor, cleanCrush);
    prepare (*processor, 48000.0);
    auto& engine = processor->engine;
    for (auto& stage : engine.warp.smoothed)
        stage = 1.0f;
    EngineDriver driver (*processor);
    driver.run (3000, 0.4f, -0.4f);
    ASSERT_EQ (engine.slots[0].outLeft, 0.4f);

    // Prepare the slots as a switch does, mid-stream: the ring is cleared, the input continues.
    engine.prepareSlots();
    engine.algorithms[cleanCrush][0]->process (0.7f, 0.7f);
    EXPECT_EQ (engine.slots[0].outLeft, 0.0f);
    engine.algorithms[cleanCrush][0]->process (0.1f, 0.1f);
    EXPECT_EQ (engine.slots[0].outLeft, 0.7f);
}

TEST (WhiteNoise, RegisterAndNoiseValuesFromTheSeed)
{
    Bench<AlgoNoise> bench;
    EXPECT_EQ (bench.algo.requiredLength, 0u);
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
        bench.algo.process (0.5f, 0.5f);
        EXPECT_EQ (bench.algo.gate, 1.0f);
        EXPECT_EQ (bench.slot().noiseState, call.right);
        EXPECT_EQ (bench.slot().outLeft, noiseOf (call.left));
        EXPECT_EQ (bench.slot().outRight, noiseOf (call.right));
    }

    // The worked noise values of the first call.
    EXPECT_FLOAT_EQ (noiseOf (0xD90CB3u), 0.018682813f);
    EXPECT_FLOAT_EQ (noiseOf (0xB48659u), 0.014224218f);

    // The ring is not touched.
    EXPECT_EQ (bench.slot().writeIndex, 14u);
}

TEST (WhiteNoise, TheRegisterBelongsToTheSlot)
{
    Bench<AlgoNoise> bench;
    AlgoNoise other;
    other.prepare (bench.processor->engine, bench.slots, 0);

    bench.algo.process (0.5f, 0.5f);
    other.process (0.5f, 0.5f);
    EXPECT_EQ (bench.slot().noiseState, 0x412196u);
    EXPECT_EQ (bench.slot().outLeft, noiseOf (0x82432Cu));

    // A prepare leaves the register, the envelope and the gate alone.
    other.prepare (bench.processor->engine, bench.slots, 0);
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
    Bench<AlgoNoise> bench;
    for (int i = 0; i < 1000; ++i)
    {
        // A mean of exactly 2^-16 is not above the threshold.
        const float x = i % 2 == 0 ? 0.0f : gateThreshold;
        bench.algo.process (x, x);
        ASSERT_EQ (bench.slot().outLeft, 0.0f);
        ASSERT_EQ (bench.slot().outRight, 0.0f);
    }
    EXPECT_EQ (bench.algo.gate, 0.0f);

    uint32_t s = 0x20021967u;
    for (int i = 0; i < 2000; ++i)
        s = AlgoNoise::nextNoise (s);
    EXPECT_EQ (bench.slot().noiseState, s);
}

TEST (WhiteNoise, GateHoldsWhileTheEnvelopeFallsThenFades)
{
    Bench<AlgoNoise> bench;
    auto& noise = bench.algo;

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
