#pragma once

// Rendering through the processor as a host does: block after block of changing sizes.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/** One block of a render: its number, the frame it starts at, and the buffer that holds it, sized to the block. */
struct RenderBlock
{
    int index;
    int start;
    juce::AudioBuffer<float>& buffer;

    int size() const noexcept { return buffer.getNumSamples(); }

    /** Sets every sample, channel by channel, to the next value of `next`. */
    template <typename Next>
    void fillChannels (Next&& next) const
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < size(); ++i)
                buffer.setSample (c, i, next());
    }

    /** Copies the block's frames from an interleaved stereo signal that starts at frame 0. */
    void fillFrom (const std::vector<float>& interleaved) const
    {
        for (int i = 0; i < size(); ++i)
        {
            buffer.setSample (0, i, interleaved[static_cast<size_t> (2 * (start + i))]);
            buffer.setSample (1, i, interleaved[static_cast<size_t> (2 * (start + i) + 1)]);
        }
    }

    /** Calls visit (channel, frame in the block, sample) for every sample, channel by channel, up to the first fatal failure. */
    template <typename Visit>
    void forEachSample (Visit&& visit) const
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < size(); ++i)
            {
                visit (c, i, buffer.getSample (c, i));
                if (::testing::Test::HasFatalFailure())
                    return;
            }
    }
};

/**
    Renders `frames` stereo frames through processor.processBlock in blocks whose sizes cycle
    through blockSizes. Before each block fill (block) writes its input (and may change parameters,
    as a host does between blocks); after it check (block) reads the output. The render stops at
    the first fatal failure, so an ASSERT in either ends it.
*/
template <typename Fill, typename Check>
void renderBlocks (juce::AudioProcessor& processor, int frames, const std::vector<int>& blockSizes, Fill&& fill, Check&& check)
{
    juce::AudioBuffer<float> buffer (2, *std::max_element (blockSizes.begin(), blockSizes.end()));
    juce::MidiBuffer midi;

    for (int start = 0, b = 0; start < frames; ++b)
    {
        const int n = std::min (blockSizes[static_cast<size_t> (b) % blockSizes.size()], frames - start);
        buffer.setSize (2, n, false, false, true);
        const RenderBlock block { b, start, buffer };
        fill (block);
        if (::testing::Test::HasFatalFailure())
            return;
        processor.processBlock (buffer, midi);
        check (block);
        if (::testing::Test::HasFatalFailure())
            return;
        start += n;
    }
}
} // namespace testsupport

} // namespace corvantis
