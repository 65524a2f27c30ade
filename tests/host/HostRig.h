#pragma once

// What the host tests share: the built bundle found once per suite, instances made as a DAW makes
// them, a fixed test signal, and the module's own component state inside the host's state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace corvantis
{

namespace hostrig
{
// Corvantis.vst3, two levels above the folder that holds the module.
inline const juce::String bundlePath = juce::File (CORVANTIS_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();

inline const char* const hostOrderNames[] {
    "BYPASS", "DECAY", "LEVEL", "X-MIX", "LPF", "HPF", "WARP", "X", "Y",
    "ALGORITHM A", "ALGORITHM B", "ALGORITHM C", "ALGORITHM D", "MIX LOCK",
};
constexpr int mixIndex = 3;

class Vst3Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        formats->addFormat (new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat().findAllTypesForFile (found, bundlePath);
        description = found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
    }

    static void TearDownTestSuite()
    {
        description.reset();
        formats.reset();
    }

    void SetUp() override { ASSERT_NE (description, nullptr) << "no VST3 plug-in found in " << bundlePath; }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = formats->createPluginInstance (*description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance, int index)
    {
        return instance.getParameters()[index];
    }

    static inline std::unique_ptr<juce::AudioPluginFormatManager> formats;
    static inline std::unique_ptr<juce::PluginDescription> description;
};

/** A repeatable test signal: a sine in each channel with a little noise. */
inline void fillInput (juce::AudioBuffer<float>& buffer, int blockIndex, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = static_cast<float> (blockIndex * buffer.getNumSamples() + i);
            buffer.setSample (ch, i, 0.5f * std::sin (0.031f * n * static_cast<float> (ch + 1)) + 0.1f * (random.nextFloat() - 0.5f));
        }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

/** Renders `blocks` blocks of the test signal (same seed every time) and returns all output. */
inline std::vector<float> render (juce::AudioPluginInstance& instance, int blocks)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (42);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        fillInput (buffer, b, random);
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 512);
    }
    instance.releaseResources();
    return out;
}

inline float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

/**
    The block the module's component hands the host (IComponent::getState): the plug-in's own state,
    then the wrapper's private data. The framework's host keeps it base64-coded in its own state.
*/
inline juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState, component;
    instance.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

/** Hands the module these bytes as its component state, the way a host restores a project. */
inline void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}
} // namespace hostrig

} // namespace corvantis
