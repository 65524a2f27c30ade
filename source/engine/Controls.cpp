/*
 * Links the engine to the parameter tree. It binds nine smoothed controls to their parameter
 * objects, listens to the four selectors and eight continuous parameters, and turns a selector
 * change into a pending algorithm index plus a switch request on the engine state. Any listened
 * change flags the preset as changed. listening records whether the listeners were added, so the
 * destructor removes them only then.
 */
#include "engine/Controls.h"

#include "engine/DspEngine.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <cmath>

namespace corvantis
{

namespace
{
// The parameters listened to besides the selectors; pointers, so that nothing here depends on the order of static initialisation.
const juce::String* const listenedIds[] { &blendXId, &blendYId, &highPassId, &lowPassId, &levelId, &mixId, &warpId, &decayId };
} // namespace

Controls::Controls (UvoProcessor& p, juce::AudioProcessorValueTreeState& state, DspEngine& e) noexcept
    : processor (p), valueTreeState (state), engine (e)
{
}

Controls::~Controls()
{
    // The parameter tree outlives the engine; it must not call back into a destroyed listener.
    if (listening)
    {
        // These are the same lists as in addParameterListeners, so each registration is undone.
        for (const auto& id : algorithmIds)
            valueTreeState.removeParameterListener (id, this);
        for (const auto* id : listenedIds)
            valueTreeState.removeParameterListener (*id, this);
    }
}

void Controls::bindParameters()
{
    SmoothedParameter* records[] { &bypass, &decay, &level, &mix, &lowPass, &highPass, &warp, &blendX, &blendY };
    const juce::String ids[] { bypassId, decayId, levelId, mixId, lowPassId, highPassId, warpId, blendXId, blendYId };

    // records and ids pair by position; reordering one alone binds a control to the wrong
    // parameter.
    for (size_t i = 0; i < std::size (records); ++i)
        records[i]->parameter = valueTreeState.getParameter (ids[i]);
}

void Controls::addParameterListeners()
{
    for (const auto& id : algorithmIds)
        valueTreeState.addParameterListener (id, this);
    for (const auto* id : listenedIds)
        valueTreeState.addParameterListener (*id, this);
    listening = true;
}

bool Controls::isSettled() const noexcept
{
    // Bypass, blendX and blendY are left out because smoothParameters never moves their current
    // values.
    for (const auto* p : { &decay, &level, &mix, &lowPass, &highPass, &warp })
        if (! holdsStill (p->current, p->target, p->coefficient))
            return false;

    for (int s = 0; s < 4; ++s)
        if (! holdsStill (weights[s], targetWeights[s], smoothingCoefficient))
            return false;

    return true;
}

void Controls::readParameterTargets() noexcept
{
    // LEVEL and the two filters read the plain value; the others read the normalised one from
    // getValue.
    auto plain = [] (const SmoothedParameter& p) { return static_cast<juce::AudioParameterFloat*> (p.parameter)->get(); };

    bypass.target = bypass.parameter->getValue();
    decay.target = decay.parameter->getValue();
    level.target = plain (level);
    mix.target = mix.parameter->getValue();
    lowPass.target = plain (lowPass);
    highPass.target = plain (highPass);
    warp.target = warp.parameter->getValue();
    blendX.target = blendX.parameter->getValue();
    blendY.target = blendY.parameter->getValue();
}

void Controls::parameterChanged (const juce::String& parameterID, float newValue)
{
    processor.presetChanged = 1;

    for (int i = 0; i < numSelectors; ++i)
    {
        if (parameterID != algorithmIds[i])
            continue;

        // Only a finite index inside the algorithm table may reach the engine.
        if (! std::isfinite (newValue))
            continue;

        // The inner clamp keeps the cast in range: 2.7 becomes 2, -0.5 becomes 0, and anything
        // beyond the table ends at the last row.
        const int index = juce::jlimit (0, numAlgorithms - 1, static_cast<int> (juce::jlimit (-1.0f, static_cast<float> (numAlgorithms), newValue)));
        engine.engineState.pendingAlgorithm[i].exchange (index);
        // The index is stored before the request flag is raised.
        engine.engineState.switchRequested.exchange (1);
    }
}

void Controls::randomizeParameter (const juce::String& id, float scale, float offset)
{
    auto* p = valueTreeState.getParameter (id);
    if (p == nullptr)
        return;

    p->beginChangeGesture();
    const float r = randomUnitFloat();
    p->setValueNotifyingHost (r * scale + offset);
    p->endChangeGesture();
}

void Controls::randomizeParameters()
{
    randomizeParameter (decayId);

    // MIX changes only when the mix lock exists and reads 0.5 or less.
    if (auto* mixLock = valueTreeState.getRawParameterValue (mixLockId); mixLock != nullptr && mixLock->load() <= 0.5f)
        randomizeParameter (mixId);

    // With r in [0, 1), low-pass lands in (0.5, 1] and high-pass in [0, 0.5).
    randomizeParameter (lowPassId, -0.5f, 1.0f);
    randomizeParameter (highPassId, 0.5f, 0.0f);
    randomizeParameter (warpId);
    randomizeParameter (blendXId);
    randomizeParameter (blendYId);
    // Each selector change comes back through parameterChanged as a switch request.
    for (const auto& id : algorithmIds)
        randomizeParameter (id);

    processor.updateHostDisplay();
}

float randomUnitFloat()
{
    return juce::Random::getSystemRandom().nextFloat();
}

} // namespace corvantis
