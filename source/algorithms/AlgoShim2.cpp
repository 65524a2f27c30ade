/*
 * Runs the shared tank reverb behind an octave-up transposer loop, and prepare sets up the tank
 * and the loop at rampFrequency. Each frame reads the transposed signal and writes 0.25 of the
 * input plus 0.12 of that signal back into the transposer. It then sends 0.6 of the input plus the
 * transposed signal through the diffusers and tank.
 */
#include "algorithms/AlgoShim2.h"

namespace corvantis
{

namespace
{
constexpr float rightShort[4] { 35.0f, 41.0f, 48.0f, 54.0f }; // frames at 48 kHz
// LFOs 0/2 at 1.99 Hz, 73 frames deep; 1/3 at 1.49 Hz, 89 frames deep.
constexpr TankLfoDesign lfoDesign { 178062.1875f, 73.0f, 133322.9375f, 89.0f };
constexpr float decayScale = 1.173f;
constexpr float allPassGain = 0.6f;
constexpr float crossFeedback = 0.85f;
constexpr float outputGain = 2.5f;
} // namespace

AlgoShim2::AlgoShim2() noexcept : RingAlgorithm (rightShort, true) {}

void AlgoShim2::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    prepareTank (e, s, index, lfoDesign);
    prepareTransposerLoop (rampFrequency);
}

forcedinline void AlgoShim2::processFrame (float left, float right, float d) noexcept
{
    auto& s = slot();
    s.advance();
    const float g = tankGain (d, decayScale);
    // Input level: 1.0 at decay 0, 0.08 at decay 1.
    const float a = 1.0f - 0.92f * d;

    // readTransposed leaves the left result in scratch[0] and the right in scratch[3].
    s.readTransposed (transposerSegment.start, s.pitchRamps[0].position);
    const auto ps = StereoLanes::of (s.scratch[0], s.scratch[3]);
    const auto x = StereoLanes::both (a) * StereoLanes::of (left, right);

    const auto q = StereoLanes::both (0.25f) * x + StereoLanes::both (0.12f) * ps;
    feedTransposer (q);

    const auto t = StereoLanes::both (0.6f) * x + ps;
    const auto out = StereoLanes::both (outputGain) * diffuseAndTank (t, g, allPassGain, crossFeedback);

    if (! finishFrame (out.left(), out.right()))
        boostState[0] = boostState[1] = 0.0f;

    modulateAndTick();
    s.updateRamp (0);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoShim2, SkynetTank>;

} // namespace corvantis
