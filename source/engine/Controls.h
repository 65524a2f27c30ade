#pragma once

#include "dsp/OnePoleSmoothing.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvantis
{

class UvoProcessor;
class DspEngine;

constexpr float smoothingCoefficient = 0.124305576f;

/** One control: the target read once per block and the value smoothed toward it once per sample. */
struct SmoothedParameter
{
    float target = 0.0f;
    float current = 0.0f;
    float coefficient = smoothingCoefficient;
    juce::RangedAudioParameter* parameter = nullptr;
};

/**
    The engine's link to the parameters: reads nine controls once per block, smooths six of them
    and the four X/Y weights per sample, turns selector changes into switch requests and marks the
    current preset as modified on every listened change.
*/
class Controls : public juce::AudioProcessorValueTreeState::Listener
{
public:
    Controls (UvoProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState, DspEngine& engine) noexcept;
    ~Controls() override;

    /** Looks up the nine controls' parameter objects. Message thread, once. */
    void bindParameters();
    /** Listens to the four selectors and the eight continuous parameters. Message thread, once. */
    void addParameterListeners();
    /** Reads the nine targets from the parameter objects (audio thread, or prepare). */
    void readParameterTargets() noexcept;
    /** One per-sample smoothing step of six controls and the four weights. */
    void smoothParameters() noexcept
    {
        for (auto* p : { &decay, &level, &mix, &lowPass, &highPass, &warp })
            p->current = smoothOnePole (p->current, p->target, p->coefficient);

        for (int s = 0; s < 4; ++s)
            smoothTowards (targetWeights[s], weights[s]);
    }

    /** True when a smoothing step would leave all six controls and the four weights exactly as they are. */
    bool isSettled() const noexcept;

    static void smoothTowards (float target, float& current) noexcept
    {
        current = smoothOnePole (current, target, smoothingCoefficient);
    }

    /** Called by the parameter tree, on whatever thread changed the parameter. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The random button: new values for ten or eleven parameters. Message thread. */
    void randomizeParameters();
    void randomizeParameter (const juce::String& id, float scale = 1.0f, float offset = 0.0f);

    UvoProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    DspEngine& engine;

    float weights[4] {};
    SmoothedParameter bypass, decay, level, mix, lowPass, highPass, warp, blendX, blendY;
    float targetWeights[4] {};

private:
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (Controls)
};

/** A uniform value in [0, 1) from the framework's shared random generator. */
float randomUnitFloat();

} // namespace corvantis
