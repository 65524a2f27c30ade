#pragma once

#include "engine/DspEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace corvantis
{

/** Window sizes the editor accepts: 400 x 516 up to 600 x 775, width to height fixed at 600:775. */
constexpr int editorMinWidth = 400;
constexpr int editorMinHeight = 516;
constexpr int editorMaxWidth = 600;
constexpr int editorMaxHeight = 775;

/**
    Brings a stored window size into what the editor accepts. A size within the limits and within
    one pixel of the aspect ratio is kept; otherwise the valid side (the width first) decides and the
    other follows the aspect ratio. Non-numbers count as invalid.
*/
juce::Point<int> limitEditorSize (double width, double height) noexcept;

/** The plug-in's audio processor: owns the parameters and the engine, feeds the engine frame by frame. */
class UvoProcessor : public juce::AudioProcessor
{
public:
    UvoProcessor();
    ~UvoProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;
    DspEngine engine;
    juce::String presetName;
    juce::String presetSubdir;
    int presetChangedShown = 0;
    /** 0 not modified, 1 modified (or not in the preset menu), 2 restored without a mark. Written from any thread. */
    std::atomic<int> presetChanged { 0 };
    int editorWidth = 600;
    int editorHeight = 775;
    /** Sum the input to mono (standalone program only); read by the audio thread. */
    std::atomic<bool> monoIn { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UvoProcessor)
};

} // namespace corvantis
