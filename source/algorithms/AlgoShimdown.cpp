/*
 * Runs the shared tank reverb behind an octave-down transposer loop whose output passes two
 * one-pole low-passes in series. prepare sets up the tank, both filters at the engine's sample
 * rate, and the loop. Each frame filters the transposed read and feeds 0.12 of it plus 0.25 of the
 * input back into the transposer. It then sends 0.2 of the input plus the filtered signal into the
 * tank. allPassGain, crossFeedback and decayScale are the class's members here, not file
 * constants.
 */
#include "algorithms/AlgoShimdown.h"

#include "engine/DspEngine.h"

namespace corvantis
{

namespace
{
constexpr float rightShort[4] { 35.0f, 41.0f, 48.0f, 64.0f }; // frames at 48 kHz
// LFOs 0/2 at 1.97 Hz, 73 frames deep; 1/3 at 1.59 Hz, 87 frames deep.
constexpr TankLfoDesign lfoDesign { 176272.609375f, 73.0f, 142270.796875f, 87.0f };
constexpr float outputGain = 3.3000002f; // bits 0x40533334
} // namespace

AlgoShimdown::AlgoShimdown() noexcept : RingAlgorithm (rightShort, true) {}

void AlgoShimdown::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    prepareTank (e, s, index, lfoDesign);
    transposerLowPass[0].prepare (e.sampleRate);
    transposerLowPass[1].prepare (e.sampleRate);
    prepareTransposerLoop (rampFrequency);
}

forcedinline void AlgoShimdown::processFrame (float left, float right, float d) noexcept
{
    auto& s = slot();
    s.advance();
    const float g = tankGain (d, decayScale);
    const float a = 1.0f - 0.92f * d;

    // The transposed read through both low-passes; their stored states are flushed, the values passed on are not.
    const auto transposed = s.transposed (transposerSegment.start, s.pitchRamps[0].position);
    auto& first = transposerLowPass[0].state;
    auto& second = transposerLowPass[1].state;
    const auto lowPassed = smoothOnePole (StereoLanes::of (first.left, first.right), transposed, StereoLanes::both (transposerLowPass[0].coefficient));
    const auto fs = smoothOnePole (StereoLanes::of (second.left, second.right), lowPassed, StereoLanes::both (transposerLowPass[1].coefficient));
    const auto firstStored = lowPassed.flushed();
    const auto secondStored = fs.flushed();
    first = { firstStored.left(), firstStored.right() };
    second = { secondStored.left(), secondStored.right() };

    const auto x = StereoLanes::both (a) * StereoLanes::of (left, right);

    const auto q = StereoLanes::both (0.12f) * fs + StereoLanes::both (0.25f) * x;
    feedTransposer (q);

    const auto t = StereoLanes::both (0.2f) * x + fs;
    const auto out = StereoLanes::both (outputGain) * diffuseAndTank (t, g, allPassGain, crossFeedback);

    // On a non-finite frame both filter states are zeroed along with boostState, so no overflow
    // remains in them.
    if (! finishFrame (out.left(), out.right()))
    {
        boostState[0] = boostState[1] = 0.0f;
        transposerLowPass[0].state = {};
        transposerLowPass[1].state = {};
    }

    // The LFOs tick and ramp 0 moves only after this frame's transposed read and feed have used
    // their current values.
    modulateAndTick();
    s.updateRamp (0);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoShimdown, SkynetTank>;

} // namespace corvantis
