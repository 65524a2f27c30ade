#include "engine/DspEngine.h"

#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"
#include "processor/UvoProcessor.h"

#include <cmath>
#include <limits>
#include <new>

namespace corvantis
{

namespace
{
// Rings larger than this (about 1 GiB each) are refused: the engine then stays unprepared.
constexpr uint64_t maxRingFloats = uint64_t { 1 } << 28;
// Rings up to this size are cleared whole at a switch; larger ones only where the new algorithms read.
constexpr uint32_t wholeClearFloats = 262144;

} // namespace

DspEngine::DspEngine (UvoProcessor& p, juce::AudioProcessorValueTreeState& state)
    : processor (p),
      valueTreeState (state),
      controls (p, state, *this),
      engineState (p, state, *this)
{
    forEachAlgorithm ([this] (auto row, const auto&)
    {
        constexpr int r = decltype (row)::value;
        auto& column = std::get<r> (instances);
        for (int c = 0; c < 4; ++c)
            algorithms[r][c] = &column[static_cast<size_t> (c)];
    });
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

    const int k = warpStepIndex();
    const uint32_t oldPhase = warp.phase;
    warp.phase = oldPhase + warp.steps[k];

    if (warp.phase < oldPhase || k == 0)
    {
        for (int i = 0; i < numSelectors; ++i)
            algorithms[engineState.activeAlgorithm[i].load()][selectorSlot[i]]->process (inL, inR);
    }

    const auto stage = outputStage (g2);
    auto hp = outputHighPass.step (stage.wet (slots));
    auto lp = outputLowPass.step (hp);

    // Huge but finite slot outputs at a high LEVEL can overflow the wet sum; the filters would then
    // keep an infinite or NaN history and every later output would be NaN. Start them afresh and
    // let this frame's wet signal be silence.
    if (! (lp.bothFinite() && hp.bothFinite()))
    {
        outputHighPass.clearState();
        outputLowPass.clearHistory();
        hp = lp = StereoLanes::both (0.0f);
    }

    const auto y = stage.mix (lp, hp, StereoLanes::of (inL, inR), StereoLanes::of (left, right));
    outLeft = y.left();
    outRight = y.right();
}

DspEngine::OutputStage DspEngine::outputStage (float g2) const noexcept
{
    const float* w = controls.weights;
    const float xf = lowPassCutoff >= lowPassFadeStart ? (lowPassCutoff - lowPassFadeStart) / lowPassFadeWidth : 0.0f;
    const float m = controls.mix.current;
    return { { StereoLanes::both (w[0]), StereoLanes::both (w[1]), StereoLanes::both (w[2]), StereoLanes::both (w[3]) },
             StereoLanes::both (controls.level.current),
             StereoLanes::both (1.0f - xf), StereoLanes::both (xf),
             StereoLanes::both (m), StereoLanes::both (1.0f - m),
             StereoLanes::both (g2),
             StereoLanes::both (bypassGain), StereoLanes::both (1.0f - bypassGain) };
}

int DspEngine::warpStepIndex() const noexcept
{
    const float stepPosition = (1.0f - warp.smoothed[2]) * static_cast<float> (warpSteps);
    return juce::jlimit (0, warpSteps, static_cast<int> (juce::jlimit (-1.0f, static_cast<float> (warpSteps + 1), stepPosition)));
}

bool DspEngine::isSteady() const noexcept
{
    if (! prepared || ! controls.isSettled())
        return false;

    // The bypass ramp rests at its end.
    if (bypassGain != (controls.bypass.target > 0.5f ? 0.0f : 1.0f))
        return false;

    // No switch is fading or waiting.
    const auto switchState = engineState.getSwitchState();
    if (engineState.switchRequested.load() != 0 || ! (switchState == SwitchState::idle || switchState == SwitchState::fadedIn))
        return false;

    // Each WARP smoothing stage repeats its value.
    const auto& smoothed = warp.smoothed;
    return holdsStill (smoothed[0], controls.warp.current, warpSmoothing)
           && holdsStill (smoothed[1], smoothed[0], warpSmoothing)
           && holdsStill (smoothed[2], smoothed[1], warpSmoothing);
}

void DspEngine::processBlock (const float* inLeft, const float* inRight, float* blockLeft, float* blockRight, int n, bool sumToMono) noexcept
{
    // Frames interleaved, left then right, as the two-lane steps load them.
    float frames[2 * runLength];
    float results[2 * runLength];

    for (int start = 0; start < n; start += runLength)
    {
        const int count = std::min (runLength, n - start);
        for (int i = 0; i < count; ++i)
        {
            float l = inLeft[start + i];
            float r = inRight[start + i];
            if (sumToMono)
                l = r = (r + l) * 0.5f;
            frames[2 * i] = l;
            frames[2 * i + 1] = r;
        }

        if (isSteady())
        {
            // A NaN or infinity from the host must not reach the filters and feedback loops.
            for (int i = 0; i < 2 * count; ++i)
                frames[i] = isFiniteSample (frames[i]) ? frames[i] : 0.0f;
            processSteadyRun (frames, results, count);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                processSample (frames[2 * i], frames[2 * i + 1]);
                results[2 * i] = outLeft;
                results[2 * i + 1] = outRight;
            }
        }

        for (int i = 0; i < count; ++i)
            blockLeft[start + i] = results[2 * i];
        if (blockRight != nullptr)
            for (int i = 0; i < count; ++i)
                blockRight[start + i] = results[2 * i + 1];
    }
}

void DspEngine::processSteadyRun (const float* frames, float* results, int count) noexcept
{
    // Every value below is what each frame of processSample would compute again.
    outputHighPass.updateCoefficient (controls.highPass.current, sampleRate);
    lowPassCutoff = controls.lowPass.current;
    outputLowPass.updateCoefficients (std::min (lowPassCutoff, sampleRate * lowPassStableFraction), sampleRate);

    const float g = engineState.switchFade * bypassGain;
    const float g2 = g * g;

    float faded[2 * runLength];
    for (int i = 0; i < 2 * count; ++i)
        faded[i] = frames[i] * g2;

    // WARP: the frames the algorithms take, packed; frame i then reads the output of the last frame
    // taken up to it, held[i] (0 stands for the output held from before this run).
    const int k = warpStepIndex();
    const uint32_t step = warp.steps[k];
    float taken[2 * runLength];
    int held[runLength];
    int takenCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t oldPhase = warp.phase;
        warp.phase = oldPhase + step;
        if (warp.phase < oldPhase || k == 0)
        {
            taken[2 * takenCount] = faded[2 * i];
            taken[2 * takenCount + 1] = faded[2 * i + 1];
            ++takenCount;
        }
        held[i] = takenCount;
    }

    // Each slot's output frames; frame 0 is the one held from before this run.
    float slotOut[4][2 * (runLength + 1)];
    for (int i = 0; i < numSelectors; ++i)
    {
        const int s = selectorSlot[i];
        slotOut[s][0] = slots[s].outLeft;
        slotOut[s][1] = slots[s].outRight;
        if (takenCount > 0)
            algorithms[engineState.activeAlgorithm[i].load()][s]->processRun ({ taken, slotOut[s] + 2, takenCount, controls.decay.current });
    }

    const auto stage = outputStage (g2);
    const auto highPassCoefficient = StereoLanes::both (outputHighPass.coefficient);
    auto highPassState = StereoLanes::of (outputHighPass.state.left, outputHighPass.state.right);
    const auto lowPassCoefficients = outputLowPass.laneCoefficients();
    auto lowPassHistory = outputLowPass.laneHistory();
    const auto zero = StereoLanes::both (0.0f);

    auto hp = zero;
    auto lp = zero;
    auto y = zero;
    for (int i = 0; i < count; ++i)
    {
        const int h = 2 * held[i];
        const auto wet = stage.wet (StereoLanes::loadFrame (slotOut[0] + h), StereoLanes::loadFrame (slotOut[1] + h),
                                    StereoLanes::loadFrame (slotOut[2] + h), StereoLanes::loadFrame (slotOut[3] + h));

        hp = Hpf1::stepLanes (wet, highPassState, highPassCoefficient);
        lp = ResoLpf2v2::stepLanes (hp, lowPassHistory, lowPassCoefficients);

        // As in processSample: an overflowed wet sum restarts both filters and this frame's wet is silence.
        if (! (lp.bothFinite() && hp.bothFinite()))
        {
            highPassState = zero;
            lowPassHistory = { zero, zero, zero, zero };
            hp = zero;
            lp = zero;
        }

        y = stage.mix (lp, hp, StereoLanes::loadFrame (faded + 2 * i), StereoLanes::loadFrame (frames + 2 * i));
        y.storeFrame (results + 2 * i);
    }

    outputHighPass.state = { highPassState.left(), highPassState.right() };
    outputHighPass.lastOutput = { hp.left(), hp.right() };
    outputLowPass.storeHistory (lowPassHistory);
    outputLowPass.lastOutput = { lp.left(), lp.right() };
    outLeft = y.left();
    outRight = y.right();
}

} // namespace corvantis
