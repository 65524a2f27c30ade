/*
 * Builds the plugin's parameter list in the order it is pushed here, and supplies the text
 * conversions for LEVEL and the two filter frequencies. Percent parameters are continuous over 0
 * to 100, frequencies run from 20 Hz to 20 kHz, and LEVEL is a gain from 0.25 to 4. Each skewed
 * range gets its skew from skewForCentre, so a chosen value sits at the middle of the knob. The
 * MetaParameter wrappers report isMetaParameter as true to hosts.
 */
#include "processor/ParameterLayout.h"

#include "processor/Vocabulary.h"

#include <cmath>

namespace corvantis
{

namespace
{
// Each skew puts a chosen centre value at the middle of the knob's travel.
float skewForCentre (float start, float end, float centre)
{
    // A NormalisableRange maps a value to proportion ((v - start) / (end - start)) ^ skew, so this
    // skew sends the centre to 0.5. For 20 to 20000 Hz with centre 1000, the proportion is 980 /
    // 19980 ≈ 0.049 and the skew is about 0.23. The centre must lie strictly between start and
    // end, or the logarithm is not finite.
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}

using FloatParameter = MetaParameter<juce::AudioParameterFloat>;
using ChoiceParameter = MetaParameter<juce::AudioParameterChoice>;

std::unique_ptr<FloatParameter> makePercentParameter (const juce::String& id, const juce::String& name, float defaultValue)
{
    // No interval is given, so the range is continuous and the default skew of 1 keeps it linear.
    return std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, name, 0.0f, 100.0f, defaultValue);
}

std::unique_ptr<FloatParameter> makeFrequencyParameter (const juce::String& id, const juce::String& name, float defaultValue)
{
    const float skewFrequency = skewForCentre (20.0f, 20000.0f, 1000.0f);
    // The step is 0.1 Hz, and the skew of about 0.23 puts 1 kHz at half travel.
    return std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, name,
                                             juce::NormalisableRange<float> (20.0f, 20000.0f, 0.1f, skewFrequency), defaultValue,
                                             juce::AudioParameterFloatAttributes().withStringFromValueFunction (frequencyToText)
                                                                                  .withValueFromStringFunction (frequencyFromText));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // Every ParameterID here carries version hint 1.
    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassId, 1 }, bypassName, false));
    parameters.push_back (makePercentParameter (decayId, decayName, 50.0f));

    // (1 - 0.25) / 3.75 = 0.2 gives a skew of about 0.43, so unity gain (0 dB) is the knob's
    // middle. The default 1.413 is 20·log10(1.413) ≈ +3.00 dB.
    const float skewLevel = skewForCentre (0.25f, 4.0f, 1.0f);
    parameters.push_back (std::make_unique<FloatParameter> (juce::ParameterID { levelId, 1 }, levelName,
                                                            juce::NormalisableRange<float> (0.25f, 4.0f, 0.001f, skewLevel), 1.413f,
                                                            juce::AudioParameterFloatAttributes().withStringFromValueFunction (levelToText)
                                                                                                 .withValueFromStringFunction (levelFromText)));

    parameters.push_back (makePercentParameter (mixId, mixName, 50.0f));
    parameters.push_back (makeFrequencyParameter (lowPassId, lowPassName, 20000.0f));
    parameters.push_back (makeFrequencyParameter (highPassId, highPassName, 20.0f));
    parameters.push_back (makePercentParameter (warpId, warpName, 100.0f));
    parameters.push_back (makePercentParameter (blendXId, blendXName, 50.0f));
    parameters.push_back (makePercentParameter (blendYId, blendYName, 50.0f));

    // These names are matched to the selector ids by index i.
    const char* selectorNames[] { "ALGORITHM A", "ALGORITHM B", "ALGORITHM C", "ALGORITHM D" };
    for (int i = 0; i < numSelectors; ++i)
        parameters.push_back (std::make_unique<ChoiceParameter> (juce::ParameterID { algorithmIds[i], 1 }, selectorNames[i],
                                                                 algorithmNames, defaultSelectorAlgorithms[i]));

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { mixLockId, 1 }, mixLockName, false));

    // The vector holds unique_ptrs, so the layout has to take the parameters over by moving them.
    return { parameters.begin(), parameters.end() };
}

juce::String levelToText (float value, int)
{
    // Zero or negative gain shows as the -100 dB floor. Within range, 0.25 reads "-12.04 dB" and 4
    // reads "12.04 dB".
    float decibels = -100.0f;
    if (value > 0.0f)
        decibels = std::max (std::log10 (value) * 20.0f, -100.0f);

    return juce::String (decibels, 2) + " dB";
}

float levelFromText (const juce::String& text)
{
    const float decibels = text.getFloatValue();
    // getFloatValue reads the leading number, so "3.00 dB" gives 10^0.15 ≈ 1.413. Anything at or
    // below -100 dB maps to a gain of 0.
    if (decibels > -100.0f)
        return std::pow (10.0f, decibels * 0.05f);

    return 0.0f;
}

juce::String frequencyToText (float value, int)
{
    // 999.9 shows as "999.9 Hz". 1000 and above switch to kilohertz with two decimals, for example
    // 1500 shows as "1.50 kHz".
    if (value < 1000.0f)
        return juce::String (value, 1) + " Hz";

    return juce::String (value / 1000.0f, 2) + " kHz";
}

float frequencyFromText (const juce::String& text)
{
    // "1.50 kHz" drops its suffix and becomes 1500. Any other text is read by its leading number
    // as hertz, so "440.0 Hz" gives 440.
    if (text.endsWith (" kHz"))
        return static_cast<float> (text.dropLastCharacters (4).getDoubleValue()) * 1000.0f;

    return text.getFloatValue();
}

} // namespace corvantis
