#include "algorithms/AlgoShimdown.h"

#include "engine/DspEngine.h"

namespace
{
constexpr float rightShort[4] { 35.0f, 41.0f, 48.0f, 64.0f }; // frames at 48 kHz
// LFOs 0/2 at 1.97 Hz, 73 frames deep; 1/3 at 1.59 Hz, 87 frames deep.
constexpr TankLfoDesign lfoDesign { 176272.609375f, 73.0f, 142270.796875f, 87.0f };
constexpr float boostK = 11686.725f; // 2 pi 1860 Hz
constexpr float outputGain = 3.3000002f; // bits 0x40533334
} // namespace

AlgoShimdown::AlgoShimdown() noexcept : SkynetTank (rightShort, true) {}

void AlgoShimdown::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    prepareTank (e, s, index, lfoDesign);
    transposerLowPass[0].prepare (e.sampleRate);
    transposerLowPass[1].prepare (e.sampleRate);
    boostCoefficient = onePoleCoefficient (boostK, rateRatio);
    boostState[0] = boostState[1] = 0.0f;
    // Only the increment: the ramp runs on from wherever the slot's ramp stands.
    slot().pitchRamps[0].increment = rampIncrement (rampFrequency, slot().rateRatio);
}

inline void AlgoShimdown::processFrame (float left, float right, float d) noexcept
{
    if (! slotIsPlayable())
    {
        outputSilence();
        return;
    }

    auto& s = slot();
    s.advance();
    const float g = tankGain (d, decayScale);
    const float a = 1.0f - 0.92f * d;

    s.readTransposed (transposerSegment.start, s.pitchRamps[0].position);
    const StereoPair lowPassed = transposerLowPass[0].process (s.scratch[0], s.scratch[3]);
    const StereoPair f = transposerLowPass[1].process (lowPassed);
    for (auto& filter : transposerLowPass)
        filter.state = { flushSubnormal (filter.state.left), flushSubnormal (filter.state.right) };

    const auto fs = StereoLanes::of (f.left, f.right);
    const auto x = StereoLanes::both (a) * StereoLanes::of (left, right);

    const auto q = StereoLanes::both (0.12f) * fs + StereoLanes::both (0.25f) * x;
    auto boost = StereoLanes::loadPair (boostState);
    boost = ((q - boost) * StereoLanes::both (boostCoefficient) + boost).flushed();
    boost.storePair (boostState);
    (q + boost).flushed().storeFrame (frameAt (transposerSegment.start));

    const auto t = StereoLanes::both (0.2f) * x + fs;
    const auto out = StereoLanes::both (outputGain) * diffuseAndTank (t, g, allPassGain, crossFeedback);

    if (! finishFrame (out.left(), out.right()))
    {
        boostState[0] = boostState[1] = 0.0f;
        transposerLowPass[0].state = {};
        transposerLowPass[1].state = {};
    }

    modulateAndTick();
    s.updateRamp (0);
}

void AlgoShimdown::process (float left, float right) noexcept
{
    processFrame (left, right, currentDecay());
}

void AlgoShimdown::processRun (const FrameRun& run) noexcept
{
    runEachFrame (*this, run);
}
