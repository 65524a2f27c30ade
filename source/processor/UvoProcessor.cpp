#include "processor/UvoProcessor.h"

#include "editor/GenericEditor.h"
#include "processor/ParameterLayout.h"
#include "processor/Vocabulary.h"

#include <limits>

namespace corvantis
{

UvoProcessor::UvoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier (stateTypeName.c_str()), createParameterLayout()),
      engine (*this, apvts),
      presetName (defaultPresetName),
      presetSubdir (factoryFolderName)
{
    // Finds or creates the preset folders and installs missing factory presets (file work).
    engine.presetFolders.setup();

    engine.controls.addParameterListeners();
    engine.controls.bindParameters();

    // Hand every parameter's value to the listener once, as the parameter tree would on a change.
    for (const auto& child : apvts.state)
    {
        const auto id = child.getProperty ("id").toString();
        if (auto* parameter = apvts.getParameter (id))
            engine.controls.parameterChanged (id, parameter->convertFrom0to1 (parameter->getValue()));
    }
}

UvoProcessor::~UvoProcessor() = default;

const juce::String UvoProcessor::getName() const
{
    return pluginNameWithVersion;
}

void UvoProcessor::prepareToPlay (double, int)
{
    engine.prepare();
}

void UvoProcessor::releaseResources() {}

void UvoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Decaying tails and smoothers must never run in denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    engine.updateBlendWeights();

    if (ins < 1 || outs < 1)
        return;

    const bool sumToMono = juce::JUCEApplicationBase::isStandaloneApp() && monoIn.load (std::memory_order_relaxed);
    engine.processBlock (buffer.getReadPointer (0), buffer.getReadPointer (ins > 1 ? 1 : 0), buffer.getWritePointer (0),
                         outs > 1 ? buffer.getWritePointer (1) : nullptr, n, sumToMono);
}

// Reverb, echo and shimmer tails ring for minutes at high DECAY and a shimmer can sustain itself:
// an infinite tail keeps hosts processing through silent input instead of cutting the tail.
double UvoProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
bool UvoProcessor::acceptsMidi() const { return false; }
bool UvoProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* UvoProcessor::createEditor()
{
    return new GenericEditor (*this, apvts);
}

bool UvoProcessor::hasEditor() const { return true; }
int UvoProcessor::getNumPrograms() { return 1; }
int UvoProcessor::getCurrentProgram() { return 0; }
void UvoProcessor::setCurrentProgram (int) {}
const juce::String UvoProcessor::getProgramName (int) { return "None"; }
void UvoProcessor::changeProgramName (int, const juce::String&) {}

bool UvoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    return monoOrStereo (in) && monoOrStereo (out);
}

} // namespace corvantis

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvantis::UvoProcessor();
}
