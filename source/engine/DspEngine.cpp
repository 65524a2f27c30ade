#include "engine/DspEngine.h"

#include "algorithms/SampleHygiene.h"
#include "engine/OnePoleSmoothing.h"
#include "processor/UvoProcessor.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
// Rings larger than this (about 1 GiB each) are refused: the engine then stays unprepared.
constexpr uint64_t maxRingFloats = uint64_t { 1 } << 28;
// Rings up to this size are cleared whole at a switch; larger ones only where the new algorithms read.
constexpr uint32_t wholeClearFloats = 262144;

template <typename Algo>
void fillColumn (AbstractAlgo* (&row)[4], Algo (&instances)[4])
{
    for (int c = 0; c < 4; ++c)
        row[c] = &instances[c];
}

} // namespace

DspEngine::DspEngine (UvoProcessor& p, juce::AudioProcessorValueTreeState& state)
    : processor (p),
      valueTreeState (state),
      controls (p, state, *this),
      engineState (p, state, *this)
{
    fillColumn (algorithms[0], roomInstances);
    fillColumn (algorithms[1], plateInstances);
    fillColumn (algorithms[2], spring3Instances);
    fillColumn (algorithms[3], pingpongInstances);
    fillColumn (algorithms[4], skynet1Instances);
    fillColumn (algorithms[5], skynet2Instances);
    fillColumn (algorithms[6], shimnewInstances);
    fillColumn (algorithms[7], shim2Instances);
    fillColumn (algorithms[8], shimdownInstances);
    fillColumn (algorithms[9], warpInstances);
    fillColumn (algorithms[10], noiseInstances);
    fillColumn (algorithms[11], silenceInstances);
}

int DspEngine::selectedAlgorithm (int selector) const
{
    // The choice parameter's own index is always a valid row of the table.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (algorithmIds[selector])))
        return juce::jlimit (0, numAlgorithms - 1, choice->getIndex());

    return engineState.pendingAlgorithm[selector].load();
}

void DspEngine::prepare()
{
    const float newRate = static_cast<float> (processor.getSampleRate());
    if (! (newRate > 0.0f) || ! isFiniteSample (newRate))
    {
        prepared = false;
        return;
    }

    sampleRate = newRate;
    rateRatio = sampleRate / referenceSampleRate;

    for (int i = 0; i < numSelectors; ++i)
        engineState.pendingAlgorithm[i].exchange (selectedAlgorithm (i));

    // Each row's column-1 instance tells how many frames it needs at the new rate.
    uint64_t largest = 0;
    for (int r = 0; r < numAlgorithms; ++r)
    {
        algorithms[r][1]->prepare (*this, slots, 1);
        largest = std::max<uint64_t> (largest, algorithms[r][1]->requiredLength);
    }

    // The smallest power of two above twice the largest pool.
    uint64_t length = 2;
    while (length <= 2 * largest)
        length <<= 1;

    // Allocate all four rings before touching any slot, so a failure leaves the slots consistent.
    std::unique_ptr<float[]> rings[4];
    if (length > maxRingFloats)
    {
        prepared = false;
        return;
    }
    try
    {
        for (auto& ring : rings)
            ring = std::make_unique<float[]> (static_cast<size_t> (length));
    }
    catch (const std::bad_alloc&)
    {
        prepared = false;
        return;
    }

    controls.readParameterTargets();
    outputHighPass.prepare (sampleRate);
    outputLowPass.setup (sampleRate, lowPassQ);

    for (int s = 0; s < 4; ++s)
    {
        auto& slot = slots[s];
        slot.rateRatio = rateRatio;
        slot.buffer = std::move (rings[s]);
        slot.bufferLength = static_cast<uint32_t> (length);
        slot.writeIndex = slot.bufferLength - 2u;
        std::fill (std::begin (slot.scratch), std::end (slot.scratch), 0.0f);
        slot.outLeft = slot.outRight = 0.0f;
    }

    // No audio runs here: complete the switch at once, so every slot plays a layout made for its
    // own ring at the new rate. The first sample then takes up any later request with the fade at 0.
    for (int i = 0; i < numSelectors; ++i)
        engineState.activeAlgorithm[i].exchange (engineState.pendingAlgorithm[i].load());
    prepared = true;
    prepareSlots();

    engineState.switchFade = 0.0f;
    engineState.setSwitchState (SwitchState::fadingOut);
    engineState.switchRequested.exchange (1);
}

void DspEngine::prepareSlots() noexcept
{
    for (int i = 0; i < numSelectors; ++i)
    {
        const int row = juce::jlimit (0, numAlgorithms - 1, static_cast<int> (engineState.activeAlgorithm[i].load()));
        algorithms[row][selectorSlot[i]]->prepare (*this, slots, selectorSlot[i]);
    }

    for (int s = 0; s < 4; ++s)
    {
        auto& slot = slots[s];
        if (slot.bufferLength <= wholeClearFloats)
        {
            std::fill (slot.buffer.get(), slot.buffer.get() + slot.bufferLength, 0.0f);
            continue;
        }

        // Every pool position an algorithm reads lies inside its pool, and whatever drifts in
        // from below the pool was written after the switch: clearing the pool is enough.
        uint32_t frames = 0;
        for (int i = 0; i < numSelectors; ++i)
            if (selectorSlot[i] == s)
                frames = algorithms[juce::jlimit (0, numAlgorithms - 1, static_cast<int> (engineState.activeAlgorithm[i].load()))][s]->requiredLength;
        slot.clearPool (frames);
    }
}

void DspEngine::updateBlendWeights() noexcept
{
    controls.readParameterTargets();

    const float x = std::max (std::min (controls.blendX.target, 1.0f), 0.0f);
    const float y = std::max (std::min (controls.blendY.target, 1.0f), 0.0f);

    controls.targetWeights[0] = (1.0f - x) * y;
    controls.targetWeights[1] = x * y;
    controls.targetWeights[2] = (1.0f - x) * (1.0f - y);
    controls.targetWeights[3] = x * (1.0f - y);
}

void DspEngine::stepSwitch() noexcept
{
    auto& state = engineState;

    if (state.switchRequested.load() == 1)
    {
        const auto current = state.getSwitchState();
        if (current == SwitchState::idle)
        {
            state.setSwitchState (SwitchState::fadingOut);
        }
        else if (current == SwitchState::fadedIn)
        {
            state.setSwitchState (SwitchState::idle);
            state.switchRequested.exchange (0);

            // A selector that changed after the pending indices were taken starts the next switch,
            // so what plays always ends up equal to what the selectors show.
            for (int i = 0; i < numSelectors; ++i)
                if (state.pendingAlgorithm[i].load() != state.activeAlgorithm[i].load())
                    state.switchRequested.exchange (1);
        }
    }

    switch (state.getSwitchState())
    {
        case SwitchState::fadingIn:
            state.switchFade += rampStep;
            if (state.switchFade > 1.0f)
            {
                state.switchFade = 1.0f;
                state.setSwitchState (SwitchState::fadedIn);
            }
            break;

        case SwitchState::fadingOut:
            state.switchFade -= rampStep;
            if (state.switchFade < 0.0f)
            {
                state.switchFade = 0.0f;
                state.setSwitchState (SwitchState::fadingIn);
                for (int i = 0; i < numSelectors; ++i)
                    state.activeAlgorithm[i].exchange (state.pendingAlgorithm[i].load());
                prepareSlots();
            }
            break;

        case SwitchState::idle:
        case SwitchState::fadedIn:
            break;
    }
}

void DspEngine::processSample (float left, float right) noexcept
{
    // Before the first successful prepare there are no rings and no sample rate.
    if (! prepared)
    {
        outLeft = left;
        outRight = right;
        return;
    }

    // A NaN or infinity from the host must not reach the filters and feedback loops.
    if (! isFiniteSample (left))
        left = 0.0f;
    if (! isFiniteSample (right))
        right = 0.0f;

    controls.smoothParameters();

    outputHighPass.updateCoefficient (controls.highPass.current, sampleRate);

    lowPassCutoff = controls.lowPass.current;
    outputLowPass.updateCoefficients (std::min (lowPassCutoff, sampleRate * lowPassStableFraction), sampleRate);

    if (controls.bypass.target > 0.5f)
    {
        bypassGain -= rampStep;
        if (bypassGain < 0.0f)
            bypassGain = 0.0f;
    }
    else
    {
        bypassGain += rampStep;
        if (bypassGain > 1.0f)
            bypassGain = 1.0f;
    }

    stepSwitch();

    const float g = engineState.switchFade * bypassGain;
    const float g2 = g * g;
    const float inL = left * g2;
    const float inR = right * g2;

    auto& smoothed = warp.smoothed;
    smoothed[0] = smoothOnePole (smoothed[0], controls.warp.current, warpSmoothing);
    smoothed[1] = smoothOnePole (smoothed[1], smoothed[0], warpSmoothing);
    smoothed[2] = smoothOnePole (smoothed[2], smoothed[1], warpSmoothing);

    const float stepPosition = (1.0f - smoothed[2]) * static_cast<float> (warpSteps);
    const int k = juce::jlimit (0, warpSteps, static_cast<int> (juce::jlimit (-1.0f, static_cast<float> (warpSteps + 1), stepPosition)));
    const uint32_t oldPhase = warp.phase;
    warp.phase = oldPhase + warp.steps[k];

    if (warp.phase < oldPhase || k == 0)
    {
        for (int i = 0; i < numSelectors; ++i)
            algorithms[engineState.activeAlgorithm[i].load()][selectorSlot[i]]->process (inL, inR);
    }

    const float* w = controls.weights;
    const float levelGain = controls.level.current;
    const float wetL = (w[1] * slots[1].outLeft + w[0] * slots[0].outLeft + w[2] * slots[2].outLeft + w[3] * slots[3].outLeft) * levelGain;
    const float wetR = (w[1] * slots[1].outRight + w[0] * slots[0].outRight + w[2] * slots[2].outRight + w[3] * slots[3].outRight) * levelGain;

    StereoPair hp = outputHighPass.step (wetL, wetR);
    StereoPair lp = outputLowPass.step (hp.left, hp.right);

    // Huge but finite slot outputs at a high LEVEL can overflow the wet sum; the filters would then
    // keep an infinite or NaN history and every later output would be NaN. Start them afresh and
    // let this frame's wet signal be silence.
    if (! (isFiniteSample (lp.left) && isFiniteSample (lp.right) && isFiniteSample (hp.left) && isFiniteSample (hp.right)))
    {
        outputHighPass.clearState();
        outputLowPass.clearHistory();
        hp = {};
        lp = {};
    }

    const float xf = lowPassCutoff >= lowPassFadeStart ? (lowPassCutoff - lowPassFadeStart) / lowPassFadeWidth : 0.0f;
    const float fL = (1.0f - xf) * lp.left + xf * hp.left;
    const float fR = (1.0f - xf) * lp.right + xf * hp.right;

    const float m = controls.mix.current;
    const float yL = (fL * m + (1.0f - m) * inL) * g2;
    const float yR = (fR * m + (1.0f - m) * inR) * g2;

    outLeft = yL * bypassGain + (1.0f - bypassGain) * left;
    outRight = yR * bypassGain + (1.0f - bypassGain) * right;
}
