// The built VST3 bundle, loaded and driven through the framework's VST3 host as a DAW would.

#include "HostRig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <limits>

using namespace corvantis::hostrig;

TEST_F (Vst3Host, DescribesThePlugin)
{
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Corvantis");
    EXPECT_EQ (description->manufacturerName, "Talvor Lab");
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_EQ (description->version, "1.4");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Corvantis");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // The host reads the tail in samples once processing is set up; the module reports an infinite one.
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    instance->releaseResources();
}

TEST_F (Vst3Host, ParametersInHostOrderThenTheWrappersBypass)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 15);

    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (parameters[i]->getName (100), hostOrderNames[i]) << "index " << i;

    EXPECT_EQ (parameters[14]->getName (100), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), parameters[14]);
}

TEST_F (Vst3Host, BusLayoutsMonoAndStereoOnly)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case { const char* name; Set in, out; bool accepted; };
    const Case cases[] {
        { "stereo -> stereo", Set::stereo(), Set::stereo(), true },
        { "mono -> mono", Set::mono(), Set::mono(), true },
        { "mono -> stereo", Set::mono(), Set::stereo(), true },
        { "stereo -> mono", Set::stereo(), Set::mono(), true },
        { "stereo -> 5.1", Set::stereo(), Set::create5point1(), false },
        { "5.1 -> 5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted);

        if (! c.accepted)
            continue;

        // An accepted layout is applied and plays.
        ASSERT_TRUE (instance->setBusesLayout (layout));
        EXPECT_EQ (instance->getTotalNumInputChannels(), c.in.size());
        EXPECT_EQ (instance->getTotalNumOutputChannels(), c.out.size());
        instance->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (std::max (c.in.size(), c.out.size()), 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        fillInput (buffer, 0, random);
        instance->processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
        instance->releaseResources();
    }
}

TEST_F (Vst3Host, AudioPassesAndIsDryWithMixAtZero)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);

    fillInput (buffer, 0, random);
    instance->processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));

    parameter (*instance, mixIndex)->setValue (0.0f);

    // Fades and smoothing settle within a few thousand samples; after that the output is the input.
    for (int b = 1; b < 20; ++b)
    {
        fillInput (buffer, b, random);
        input.makeCopyOf (buffer);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer));
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1e-6f) << "channel " << ch << " sample " << i;
    instance->releaseResources();
}

TEST_F (Vst3Host, StateRoundTripRendersTheSameAudio)
{
    auto original = createInstance();
    auto restored = createInstance();
    auto untouched = createInstance();
    ASSERT_TRUE (original != nullptr && restored != nullptr && untouched != nullptr);

    // Normalised values; the selectors sit exactly on their steps (index / 11).
    const std::pair<int, float> settings[] {
        { 1, 0.2f }, { 2, 0.7f }, { 3, 0.8f }, { 4, 0.6f }, { 5, 0.3f }, { 6, 0.6f }, { 7, 0.3f }, { 8, 0.7f },
        { 9, 9.0f / 11.0f }, { 10, 10.0f / 11.0f }, { 11, 11.0f / 11.0f }, { 12, 9.0f / 11.0f }, { 13, 1.0f },
    };
    for (const auto& [index, value] : settings)
        parameter (*original, index)->setValue (value);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // The original host still shows the value it sent; the plug-in snapped it to the parameter's step
    // (LEVEL 0.001, LPF/HPF 0.1 Hz), which the restored instance reports: a few 1e-5 apart at most.
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (parameter (*restored, i)->getValue(), parameter (*original, i)->getValue(), 1e-4f) << hostOrderNames[i];

    // Same settings, same signal: the two instances must sound the same, and unlike a default one.
    const auto a = render (*original, 40);
    const auto b = render (*restored, 40);
    const auto c = render (*untouched, 40);
    EXPECT_LE (largestDifference (a, b), 1e-6f);
    EXPECT_GT (largestDifference (a, c), 1e-2f);
}
