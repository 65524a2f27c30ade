// CLEAN CRUSH (AlgoWarp): a one-call delay, and at the engine's WARP updates a sample-and-hold.
#include "EngineTestSupport.h"
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvantis;

using namespace enginetest;

TEST (CleanCrush, DelaysByOneCall)
{
    testsupport::Solo<AlgoWarp> rig (48000.0);

    // From a cleared ring: 0 first, then each call's output is the previous call's input.
    const float inputs[] { 0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.0f, 0.75f, 0.3f, -0.6f, 0.9f };
    float previousLeft = 0.0f, previousRight = 0.0f;
    for (float x : inputs)
    {
        const auto [l, r] = rig.process (x, 2.0f * x);
        EXPECT_EQ (l, previousLeft);
        EXPECT_EQ (r, previousRight);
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
