#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvantis
{

/** A float or choice parameter that tells hosts it changes other parameters' meaning. */
template <typename Base>
class MetaParameter : public Base
{
public:
    using Base::Base;

    bool isMetaParameter() const override { return true; }
};

/** Builds the fourteen parameters in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** LEVEL: gain to "x.xx dB" and back. */
juce::String levelToText (float value, int maximumStringLength);
float levelFromText (const juce::String& text);

/** LPF and HPF: Hz to "x.x Hz" / "x.xx kHz" and back. */
juce::String frequencyToText (float value, int maximumStringLength);
float frequencyFromText (const juce::String& text);

} // namespace corvantis
