// The engine takes each block in runs, and a run in which every control holds still skips the
// per-frame control work and lets each algorithm process the run in one call. The output must be
// exactly what processing frame by frame gives, to the bit.
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/BlockRender.h"
#include "support/ParameterSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace corvantis;

namespace
{
using testsupport::RenderBlock;
using testsupport::renderBlocks;
using testsupport::setPlain;

// One configuration: plain parameter values applied to both processors before they are prepared.
struct BlockCase
{
    const char* label;
    std::vector<std::pair<const juce::String*, float>> settings;
    bool hugeBurst; // the largest floats at full LEVEL, so the wet sum overflows inside a held run
};

// Both processors of a case come from this, so they start from the same parameters and the same
// prepared state.
std::unique_ptr<UvoProcessor> makePrepared (const BlockCase& c, double rate)
{
    auto processor = std::make_unique<UvoProcessor>();
    for (const auto& [id, value] : c.settings)
        setPlain (*processor, *id, value);
    processor->setPlayConfigDetails (2, 2, rate, 1024);
    processor->prepareToPlay (rate, 1024);
    return processor;
}

// Compares representations: NaNs with the same bits count as equal, and +0 and -0 count as
// different, which == would not do.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (BlockProcessing, HeldControlsGiveTheFrameByFrameOutputToTheBit)
{
    const juce::String* const a = &algorithmIds.getReference (0);
    const juce::String* const b = &algorithmIds.getReference (1);
    const BlockCase cases[] {
        { "default patch", {}, false },
        { "WARP 40 on CELL and CLEAN CRUSH", { { a, 0.0f }, { b, 9.0f }, { &warpId, 40.0f }, { &blendXId, 50.0f }, { &blendYId, 100.0f } }, false },
        { "WARP 3 on REVERDOX", { { a, 3.0f }, { &warpId, 3.0f }, { &blendXId, 0.0f }, { &blendYId, 100.0f } }, false },
        { "bypass on", { { &bypassId, 1.0f } }, false },
        { "low-pass above its fade start", { { &lowPassId, 19600.0f }, { &mixId, 70.0f } }, false },
        { "largest floats at full LEVEL", { { &levelId, 4.0f } }, true },
    };
    constexpr double rate = 48000.0;
    // At 48 kHz: 168000 frames, with the burst at frames 144000 to 144479.
    const int frames = static_cast<int> (rate * 3.5);
    const int burstAt = static_cast<int> (rate * 3.0);
    // Uneven sizes such as 7 and 129 put block edges at many different frames.
    const std::vector<int> blockSizes { 480, 7, 1000, 64, 129 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto blocks = makePrepared (c, rate);
        auto frameByFrame = makePrepared (c, rate);

        juce::Random random (7);
        juce::AudioBuffer<float> input;
        int mismatches = 0;
        int firstMismatch = -1;

        const auto fill = [&] (const RenderBlock& block)
        {
            auto& buffer = block.buffer;
            for (int i = 0; i < block.size(); ++i)
            {
                const int frame = block.start + i;
                // i is the index within the block, so the left channel's sign pattern (three at
                // +max, three at -max) restarts at each block edge.
                const bool burst = c.hugeBurst && frame >= burstAt && frame < burstAt + 480;
                const float huge = std::numeric_limits<float>::max();
                buffer.setSample (0, i, burst ? ((i / 3) % 2 == 0 ? huge : -huge) : random.nextFloat() * 0.5f - 0.25f);
                // The right channel turns silent halfway, at frame 84000, so one channel plays
                // tails while the other still has noise.
                buffer.setSample (1, i, burst ? huge : (frame < frames / 2 ? random.nextFloat() * 0.3f - 0.15f : 0.0f));
            }
            // The processor overwrites the block's buffer, so this copy keeps the input for the
            // frame-by-frame instance.
            input.makeCopyOf (buffer);
        };

        const auto compare = [&] (const RenderBlock& block)
        {
            // Denormal handling matches processBlock's, so both paths round alike.
            juce::ScopedNoDenormals noDenormals;
            // Called once per block before any frame, in the same order as processBlock.
            frameByFrame->engine.updateBlendWeights();
            for (int i = 0; i < block.size(); ++i)
            {
                frameByFrame->engine.processSample (input.getSample (0, i), input.getSample (1, i));
                if (! sameBits (block.buffer.getSample (0, i), frameByFrame->engine.outLeft)
                    || ! sameBits (block.buffer.getSample (1, i), frameByFrame->engine.outRight))
                {
                    // Counts every mismatch but keeps the frame of only the first one.
                    firstMismatch = mismatches++ == 0 ? block.start + i : firstMismatch;
                }
            }
        };

        renderBlocks (*blocks, frames, blockSizes, fill, compare);
        EXPECT_EQ (mismatches, 0) << "first at frame " << firstMismatch;
    }
}
