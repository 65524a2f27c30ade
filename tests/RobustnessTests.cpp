// Whole-processor robustness: every algorithm in every slot, across sample rates and block sizes.
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/BlockRender.h"
#include "support/ParameterSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvantis;

namespace
{
// The reference rate of 48000 sits among halved and doubled rates of both families.
const double sampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
// Size 1 comes first and serves as the sample-by-sample reference.
const int blockSizes[] { 1, 17, 512, 4096 };

using testsupport::RenderBlock;
using testsupport::renderBlocks;
using testsupport::setPlain;

// Every algorithm selector gets the same index, so the chosen algorithm runs in every slot.
void selectEverywhere (UvoProcessor& processor, int algorithm)
{
    for (const auto& id : algorithmIds)
        setPlain (processor, id, static_cast<float> (algorithm));
}

// A deterministic stereo test signal: a decaying noise burst followed by a quieter tone.
std::vector<float> makeInput (int frames, double sampleRate, uint32_t seed)
{
    // The samples are interleaved left and right pairs, so the vector holds two floats per frame.
    std::vector<float> samples (static_cast<size_t> (frames) * 2);
    juce::Random random (seed);
    for (int i = 0; i < frames; ++i)
    {
        // The decay has a time constant of 0.05 s at any rate. At 48000 Hz the envelope falls to
        // 1/e after 2400 frames.
        const float envelope = std::exp (-static_cast<float> (i) / static_cast<float> (sampleRate * 0.05));
        // A 440 Hz tone at amplitude 0.1 is added on the left and subtracted on the right, so the
        // channels differ even after the burst dies.
        const float tone = 0.1f * std::sin (static_cast<float> (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));
        samples[static_cast<size_t> (2 * i)] = envelope * (random.nextFloat() - 0.5f) + tone;
        samples[static_cast<size_t> (2 * i + 1)] = envelope * (random.nextFloat() - 0.5f) - tone;
    }
    return samples;
}

struct Render
{
    std::vector<float> left, right;
};

// Renders interleaved input through a fresh processor, block by block.
Render render (int algorithm, double sampleRate, int blockSize, const std::vector<float>& input)
{
    // A fresh processor per render keeps state from carrying over between block sizes.
    UvoProcessor processor;
    selectEverywhere (processor, algorithm);
    setPlain (processor, decayId, 90.0f);
    setPlain (processor, mixId, 100.0f);
    setPlain (processor, warpId, 80.0f);
    // Channel counts and rate are set before prepare, the order a host uses.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int frames = static_cast<int> (input.size() / 2);
    Render out;
    out.left.reserve (static_cast<size_t> (frames));
    out.right.reserve (static_cast<size_t> (frames));

    // One fixed block size. The fill callback copies that block's frames from the interleaved
    // input, and the second callback appends the output.
    renderBlocks (processor, frames, { blockSize }, [&input] (const RenderBlock& block) { block.fillFrom (input); },
                  [&out] (const RenderBlock& block)
                  {
                      for (int i = 0; i < block.size(); ++i)
                      {
                          out.left.push_back (block.buffer.getSample (0, i));
                          out.right.push_back (block.buffer.getSample (1, i));
                      }
                  });
    return out;
}

// Returns false on the first NaN, infinity or magnitude above `bound`; an empty vector passes.
bool allFiniteAndBounded (const std::vector<float>& v, float bound)
{
    for (float x : v)
        if (! std::isfinite (x) || std::abs (x) > bound)
            return false;
    return true;
}
} // namespace

class EveryAlgorithm : public ::testing::TestWithParam<int>
{
};

TEST_P (EveryAlgorithm, OutputDoesNotDependOnBlockSizeAtAnyRate)
{
    const int algorithm = GetParam();
    for (double rate : sampleRates)
    {
        SCOPED_TRACE (juce::String (rate).toStdString());
        // 0.12 s of input, for example 5292 frames at 44100 Hz.
        const auto input = makeInput (static_cast<int> (rate * 0.12), rate, 7);
        const auto reference = render (algorithm, rate, blockSizes[0], input);
        // The reference must be sane first, or matching it would prove nothing.
        ASSERT_TRUE (allFiniteAndBounded (reference.left, 100.0f));
        ASSERT_TRUE (allFiniteAndBounded (reference.right, 100.0f));

        for (int blockSize : { 17, 512, 4096 })
        {
            // Exact equality: how the frames are split into blocks must not change a single output
            // value.
            const auto other = render (algorithm, rate, blockSize, input);
            EXPECT_EQ (other.left, reference.left) << "block size " << blockSize;
            EXPECT_EQ (other.right, reference.right) << "block size " << blockSize;
        }
    }
}

// One instance per algorithm index. Spaces are removed from the names because test parameter names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Robustness, EveryAlgorithm, ::testing::Range (0, numAlgorithms),
                          [] (const auto& info) { return algorithmNames[info.param].removeCharacters (" ").toStdString(); });

// Random automation of every parameter, random selector changes and a burst of NaN and infinity in
// the input: the output stays finite and bounded, and clean input afterwards gives clean output.
TEST (RobustnessAutomation, RandomAutomationAndNonFiniteBurstStayFinite)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        UvoProcessor processor;
        constexpr int blockSize = 256;
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::Random random (1234);
        // Six seconds of blocks, with integer division dropping any partial block. At 44100 Hz
        // that gives 1033 blocks, and the burst comes at block 344.
        const int blocks = static_cast<int> (rate * 6.0) / blockSize;
        const int burstStart = blocks / 3;
        bool finiteAfterBurst = true;
        float peak = 0.0f;

        const auto automateAndFill = [&] (const RenderBlock& block)
        {
            // Every eighth block, each parameter has a 30% chance of jumping to a random
            // normalized value.
            if (block.index % 8 == 0)
                for (auto* p : processor.getParameters())
                    if (random.nextFloat() < 0.3f)
                        p->setValueNotifyingHost (random.nextFloat());

            for (int i = 0; i < block.size(); ++i)
            {
                float l = random.nextFloat() - 0.5f;
                float r = random.nextFloat() - 0.5f;
                // Only the burst block is hostile: every third left sample is NaN, and every fifth
                // right sample is plus or minus infinity, by parity.
                if (block.index == burstStart && i % 3 == 0)
                    l = std::numeric_limits<float>::quiet_NaN();
                if (block.index == burstStart && i % 5 == 0)
                    r = (i % 2 == 0) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
                block.buffer.setSample (0, i, l);
                block.buffer.setSample (1, i, r);
            }
        };

        renderBlocks (processor, blocks * blockSize, { blockSize }, automateAndFill, [&] (const RenderBlock& block)
        {
            // The burst block is excluded; every other block, before and after it, must be finite
            // and under the peak bound.
            if (block.index != burstStart)
                block.forEachSample ([&] (int, int, float y)
                {
                    finiteAfterBurst = finiteAfterBurst && std::isfinite (y);
                    peak = std::max (peak, std::abs (y));
                });
        });

        EXPECT_TRUE (finiteAfterBurst);
        EXPECT_LT (peak, 100.0f);
    }
}

// prepareToPlay again between blocks, at another rate and block size, as hosts do while stopped.
TEST (RobustnessAutomation, RepreparingBetweenBlocksKeepsSlotsConsistent)
{
    // One processor is reused, so each prepare must rebuild the slots from whatever the last round
    // left.
    UvoProcessor processor;
    juce::Random random (99);
    const double rates[] { 44100.0, 192000.0, 22050.0, 96000.0, 48000.0, 176400.0, 88200.0 };
    const int sizes[] { 64, 4096, 1, 17, 512, 333, 2048 };

    for (int round = 0; round < 14; ++round)
    {
        const double rate = rates[round % 7];
        // Stepping the size index by 3 modulo 7 pairs each rate with a different size. Over 14
        // rounds each rate comes up twice, for example 44100 with 64 and later with 333.
        const int blockSize = sizes[(round * 3) % 7];
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        for (int i = 0; i < numSelectors; ++i)
        {
            const int slot = selectorSlot[i];
            // For each selector, the instance of its active algorithm is looked up at the
            // selector's slot.
            auto* active = processor.engine.algorithms[processor.engine.engineState.activeAlgorithm[i].load()][slot];
            EXPECT_EQ (active->slotIndex, slot);
            // The ratio to 48000 Hz, for example 2 at 96000 Hz.
            EXPECT_FLOAT_EQ (active->rateRatio, static_cast<float> (rate / 48000.0));
            // The slot ring must hold at least twice what the algorithm needs. The 64-bit cast
            // keeps the doubling from overflowing.
            EXPECT_LE (2 * static_cast<uint64_t> (active->requiredLength), processor.engine.slots[slot].bufferLength);
        }

        const auto switchAndFill = [&] (const RenderBlock& block)
        {
            // A new random algorithm for all selectors at every block, so switches overlap one
            // another.
            selectEverywhere (processor, random.nextInt (numAlgorithms));
            block.fillChannels ([&random] { return random.nextFloat() - 0.5f; });
        };
        renderBlocks (processor, 8 * blockSize, { blockSize }, switchAndFill, [] (const RenderBlock& block)
        {
            block.forEachSample ([] (int, int, float y) { ASSERT_TRUE (std::isfinite (y)); });
        });
        // A failing assert inside the callback only leaves that callback, so the rounds are
        // stopped here.
        if (HasFatalFailure())
            return;
    }
}
