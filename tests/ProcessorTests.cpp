/*
 * Checks `UvoProcessor` as a host sees it. It covers the fixed answers of a new processor, and the
 * constructor handing the selector settings to the engine as a pending switch. It also covers
 * program and bus layout handling, and how `processBlock` maps one or two input and output
 * channels onto the engine. Each block is compared sample for sample against a twin processor
 * whose engine is driven directly with `processSample`. Further cases cover zero-length blocks,
 * the mono switch outside a standalone app, pass-through when no valid prepare has happened, and
 * denormal flushing inside blocks.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvantis;

using namespace enginetest;

TEST (Processor, NewProcessorAnswers)
{
    auto processor = makeProcessor();
    auto& p = *processor;

    EXPECT_EQ (p.getName(), "Corvantis 1.4");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "None");
    // The tail is reported as unbounded rather than a finite number of seconds.
    EXPECT_EQ (p.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    EXPECT_EQ (p.presetName, "Default");
    EXPECT_EQ (p.presetSubdir, "Factory");
    // At construction the changed counter is 1 and the shown counter is 0, so the two start out
    // differing.
    EXPECT_EQ (p.presetChanged.load(), 1);
    EXPECT_EQ (p.presetChangedShown, 0);
    EXPECT_EQ (p.editorWidth, 600);
    EXPECT_EQ (p.editorHeight, 775);
    EXPECT_FALSE (p.monoIn.load());

    // Two stereo buses, both enabled.
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST (Processor, ConstructorHandsTheSelectorsToTheEngineAsARequest)
{
    auto processor = makeProcessor();
    auto& state = processor->engine.engineState;

    // The engine's own initial request flag is 0: only the hand-over can have raised it.
    EXPECT_EQ (state.switchRequested.load(), 1);
    // Both arrays are in selector order. Pending and active differ in every position, and the
    // state is still idle with no fade, because no block has run to act on the request.
    const int expectedPending[] { skynet1, skynet2, shimdown, cleanCrush };
    const int expectedActive[] { reverdox, skynet1, shimup2, shimdown };
    for (int i = 0; i < numSelectors; ++i)
    {
        EXPECT_EQ (state.pendingAlgorithm[i].load(), expectedPending[i]);
        EXPECT_EQ (state.activeAlgorithm[i].load(), expectedActive[i]);
    }
    EXPECT_EQ (state.getSwitchState(), SwitchState::idle);
    EXPECT_EQ (state.switchFade, 0.0f);
}

TEST (Processor, ProgramFunctionsChangeNothing)
{
    auto processor = makeProcessor();
    // Negative and out-of-range indices get the same name as index 0.
    for (int index : { -100, -1, 0, 1, 7 })
        EXPECT_EQ (processor->getProgramName (index), "None") << index;

    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "Other");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "None");
    EXPECT_EQ (processor->getNumPrograms(), 1);
}

// Each combination of mono and stereo is accepted; every other set is refused. A one-channel set
// holding only the left channel is not the mono set, so it is refused too.
TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        Set in, out;
        bool accepted;
    };
    const Case cases[] {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to mono", Set::stereo(), Set::mono(), true },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "5.1 output", Set::stereo(), Set::create5point1(), false },
        { "LCR input", Set::createLCR(), Set::stereo(), false },
        { "two surround channels", Set::channelSetWithChannels ({ Set::leftSurround, Set::rightSurround }), Set::stereo(), false },
        { "single left channel", Set::channelSetWithChannels ({ Set::left }), Set::stereo(), false },
        { "quadraphonic output", Set::stereo(), Set::quadraphonic(), false },
    };

    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        // One input bus and one output bus, matching the processor's single bus in each direction.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

namespace
{
/** A processor in a state where left and right results differ: WHITE NOISE in every slot. */
std::unique_ptr<UvoProcessor> makeNoiseProcessor (int ins, int outs)
{
    auto processor = makeProcessor (48000.0, ins, outs);
    setSelectors (*processor, whiteNoise);
    prepare (*processor, 48000.0);
    return processor;
}
} // namespace

TEST (Processor, ChannelCasesOfProcessBlock)
{
    struct Case
    {
        int ins, outs;
    };
    const Case cases[] { { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 } };
    constexpr int blockSize = 256;
    constexpr int blocks = 12;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out");
        auto processor = makeNoiseProcessor (c.ins, c.outs);
        // The reference always runs two in and two out with the same setup. Only its engine is
        // used, as a twin fed the exact inputs the processor should have taken.
        auto reference = makeNoiseProcessor (2, 2);
        ASSERT_EQ (processor->getTotalNumInputChannels(), c.ins);
        ASSERT_EQ (processor->getTotalNumOutputChannels(), c.outs);

        TestNoise noise;
        juce::MidiBuffer midi;
        bool channelsDiffered = false;
        // The buffer has as many channels as the wider side, as a host provides when input and
        // output counts differ.
        const int channels = std::max (c.ins, c.outs);

        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (channels, blockSize);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise.next());
            // A copy is needed because `processBlock` overwrites the buffer in place.
            const juce::AudioBuffer<float> input (buffer);

            processor->processBlock (buffer, midi);

            // The same frames through a twin engine, with the inputs the processor must have used.
            juce::ScopedNoDenormals noDenormals;
            // Blend weights are formed once per block before the samples run. The twin must do the
            // same, or the exact comparisons below would drift.
            reference->engine.updateBlendWeights();
            for (int i = 0; i < blockSize; ++i)
            {
                const float left = input.getSample (0, i);
                // With one input channel, the left sample is fed to both engine inputs.
                const float right = c.ins > 1 ? input.getSample (1, i) : left;
                reference->engine.processSample (left, right);

                ASSERT_EQ (buffer.getSample (0, i), reference->engine.outLeft) << "frame " << i;
                // With one output channel but two buffer channels (2 in, 1 out), channel 1 must
                // keep its input unchanged.
                if (c.outs > 1)
                    ASSERT_EQ (buffer.getSample (1, i), reference->engine.outRight) << "frame " << i;
                else if (channels > 1)
                    ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i)) << "the right result is dropped";

                // If left and right were always equal, a swapped or duplicated channel could pass
                // unnoticed.
                channelsDiffered = channelsDiffered || reference->engine.outLeft != reference->engine.outRight;
            }
        }
        EXPECT_TRUE (channelsDiffered) << "the case cannot tell left from right";
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST (Processor, ZeroSampleBlockFormsTheWeightsAndWritesNothing)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0);
    // Both blend axes at 100 put the whole target weight on slot 1, as listed below.
    setPlain (*processor, blendXId, 100.0f);
    setPlain (*processor, blendYId, 100.0f);

    const auto& engine = processor->engine;
    const float bypassBefore = engine.bypassGain;
    const float fadeBefore = engine.engineState.switchFade;

    // Two channels with zero samples: the block should do its per-block work only.
    juce::AudioBuffer<float> buffer (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const float expected[] { 0.0f, 1.0f, 0.0f, 0.0f };
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (engine.controls.targetWeights[s], expected[s]) << "slot " << s;
        // The smoothed weights start at 0 and move toward the targets only as samples run, so they
        // stay 0 here.
        EXPECT_EQ (engine.controls.weights[s], 0.0f) << "no sample was processed";
    }
    EXPECT_EQ (engine.bypassGain, bypassBefore);
    EXPECT_EQ (engine.engineState.switchFade, fadeBefore);
    // The constructor's pending request is picked up on block entry even with no samples. The fade
    // value itself has not moved.
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingOut);
}

TEST (Processor, MonoSwitchLeavesThePluginModuleUnchanged)
{
    // Outside a standalone app the mono switch has no effect, so both twins must give
    // bit-identical output.
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());

    auto summing = makeNoiseProcessor (2, 2);
    auto plain = makeNoiseProcessor (2, 2);
    summing->monoIn = true;

    TestNoise noise;
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        juce::AudioBuffer<float> a (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                a.setSample (ch, i, noise.next());
        // A copy, so both processors get the same input.
        juce::AudioBuffer<float> c (a);

        summing->processBlock (a, midi);
        plain->processBlock (c, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (ch, i), c.getSample (ch, i));
    }
}

TEST (Processor, BlockBeforePrepareAndAfterAFailedPreparePassesTheInput)
{
    auto processor = makeProcessor();
    juce::MidiBuffer midi;

    // Ramps of different slope and sign per channel, so any processing or channel swap changes at
    // least one sample.
    auto expectPassThrough = [&] (const char* when)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, 0.01f * static_cast<float> (i));
            buffer.setSample (1, i, -0.02f * static_cast<float> (i));
        }
        const juce::AudioBuffer<float> input (buffer);
        processor->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << when;
    };

    expectPassThrough ("before the first prepare");

    // A 0 Hz rate leaves the engine unprepared, and blocks pass through.
    prepare (*processor, 0.0);
    EXPECT_FALSE (processor->engine.isPrepared());
    expectPassThrough ("after a prepare at 0 Hz");

    prepare (*processor, 48000.0);
    EXPECT_TRUE (processor->engine.isPrepared());
    // A NaN rate after a good prepare clears the prepared state again, so the earlier success does
    // not carry over.
    prepare (*processor, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE (processor->engine.isPrepared());
    expectPassThrough ("after a prepare at NaN Hz");
}

TEST (Processor, BlocksRunWithoutDenormalArithmetic)
{
    // `volatile` keeps the multiplication from being folded at compile time, so it runs under the
    // current floating-point mode.
    volatile float denormal = 1.0e-40f;
    {
        juce::ScopedNoDenormals noDenormals;
        volatile float product = denormal * 1.0f;
        if (product != 0.0f)
            GTEST_SKIP() << "this processor does not flush denormals";
    }

    // X-MIX 0 at rest passes the input through the engine's arithmetic: a denormal comes out as 0.
    auto processor = makeProcessor();
    // The mix is set before prepare so it is already settled when the first block runs.
    setPlain (*processor, mixId, 0.0f);
    prepare (*processor, 48000.0);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    // Five blocks of 0.25 let the engine settle; the sixth block is all denormals, and its last
    // sample must come out as exactly 0.
    for (int b = 0; b < 6; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, b < 5 ? 0.25f : denormal);
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (buffer.getSample (0, 511), 0.0f);

    // Outside a block the same engine keeps the denormal.
    processor->engine.processSample (denormal, denormal);
    EXPECT_EQ (processor->engine.outLeft, denormal);
}
