// One thread processes audio while another automates every parameter and the message thread saves
// and restores the state, as hosts and the editor do. Run under ThreadSanitizer (-DCORVANTIS_TSAN=ON)
// it must report no data race; in the ordinary build it checks that the output stays finite.
#include "processor/UvoProcessor.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace corvantis;

TEST (RobustnessThreads, AutomationAndStateRestoreWhileProcessing)
{
    UvoProcessor processor;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::MemoryBlock initialState;
    processor.getStateInformation (initialState);

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocksDone { 0 };

    std::thread audio ([&]
    {
        juce::Random random (1);
        const auto noise = [&random] (const testsupport::RenderBlock& block) { block.fillChannels ([&random] { return random.nextFloat() - 0.5f; }); };
        const auto scan = [&] (const testsupport::RenderBlock& block)
        {
            block.forEachSample ([&] (int, int, float y) { allFinite = allFinite && std::isfinite (y); });
            ++blocksDone;
        };
        // Sixteen blocks at a time, until the other threads are done.
        while (running.load())
            testsupport::renderBlocks (processor, 16 * blockSize, { blockSize }, noise, scan);
    });

    std::thread automation ([&]
    {
        juce::Random random (2);
        const auto parameters = processor.getParameters();
        while (running.load())
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            p->beginChangeGesture();
            p->setValueNotifyingHost (random.nextFloat());
            p->endChangeGesture();
            std::this_thread::yield();
        }
    });

    // This thread plays the message thread: saves, restores and randomises.
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation ((round % 2 == 0 ? initialState : state).getData(),
                                       static_cast<int> ((round % 2 == 0 ? initialState : state).getSize()));
        if (round % 10 == 0)
            processor.engine.controls.randomizeParameters();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    while (blocksDone.load() < 50)
        std::this_thread::yield();

    running = false;
    audio.join();
    automation.join();

    EXPECT_TRUE (allFinite.load());
}
