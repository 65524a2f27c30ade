/*
 * Builds SKYNET2's delay network and runs it one stereo frame at a time, with both channels in two
 * lanes. The constructor registers the segments and taps. prepare binds the slot, sets the LFOs
 * and filter coefficients, and lays the segments out for the slot's rate. processFrame does each
 * frame's work in order: diffusion, the modulated copies, the four-stage loop with its filters,
 * the output taps, and the overflow check. The LFOs tick last, so each frame's modulated reads use
 * the values the previous frame left.
 */
#include "algorithms/AlgoSkynet2.h"

#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"

#include <cmath>
#include <limits>

namespace corvantis
{

namespace
{
constexpr float diffuserLengths[4] { 216.0f, 325.0f, 487.0f, 650.0f };             // D0..D3
constexpr float modulatedTailLengths[4] { 1727.0f, 1873.0f, 2170.0f, 1721.0f };    // D4..D7
constexpr float secondAllPassLengths[4] { 2578.0f, 1885.0f, 2898.0f, 2022.0f };    // D8..D11
constexpr float modulatedHeadLength = 145.0f;                                      // D12..D15
constexpr float loopDelayLengths[4] { 5828.0f, 5204.0f, 4290.0f, 6509.0f };        // D16..D19
constexpr float outputTapLengths[3] { 4212.0f, 3065.0f, 1807.0f };                 // T0..T2
constexpr float diffuserShortLengths[4] { 35.0f, 41.0f, 48.0f, 54.0f };            // T3..T6

// Each LFO rate is stored as f × 2^32 / 48000, so 0.49 Hz gives 0.49 × 89478.485 ≈ 43844.457.
constexpr float lfoC02 = 43844.457f; // 0.49 Hz
constexpr float lfoDepth02 = 101.0f; // frames at 48 kHz
constexpr float lfoC13 = 97531.555f; // 1.09 Hz
constexpr float lfoDepth13 = 97.0f;
constexpr float lowPassK = 16738.406f; // 2 pi 2664 Hz
constexpr float shelfK = 628.31854f;   // 2 pi 100 Hz

constexpr float diffuserGain = 0.5f;
constexpr float firstAllpassGain = 0.5f;
constexpr float secondAllpassGain = 0.6f;

} // namespace

AlgoSkynet2::AlgoSkynet2() noexcept
{
    // Registered in design order D0..D19, then T0..T6: the layout lays them out in this order.
    for (int k = 0; k < 4; ++k)
        registerSegment (diffuser[k], diffuserLengths[k]);
    for (int k = 0; k < 4; ++k)
        registerSegment (modulatedTail[k], modulatedTailLengths[k]);
    for (int k = 0; k < 4; ++k)
        registerSegment (secondAllPass[k], secondAllPassLengths[k]);
    for (int k = 0; k < 4; ++k)
        registerSegment (modulatedHead[k], modulatedHeadLength);
    for (int k = 0; k < 4; ++k)
        registerSegment (loopDelay[k], loopDelayLengths[k]);
    for (int k = 0; k < 3; ++k)
        registerTap (outputTap[k], outputTapLengths[k]);
    for (int k = 0; k < 4; ++k)
        registerTap (diffuserShort[k], diffuserShortLengths[k]);
}

void AlgoSkynet2::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    // The coefficients and the layout below all scale with rateRatio.
    bind (e, s, index);
    setupLfos (lfoC02, lfoDepth02, lfoC13, lfoDepth13);

    lowPassCoefficient = onePoleCoefficient (lowPassK, rateRatio);
    shelfCoefficient = onePoleCoefficient (shelfK, rateRatio);
    // Zeroing here means a re-prepared slot starts its filters from silence, the same as
    // clearState does.
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = shelfState[i] = 0.0f;

    layoutSegments (rateRatio);
    scaleTaps (rateRatio);
}

// Called when finishFrame reports an overflow, so that the filters restart together with the ring.
void AlgoSkynet2::clearState() noexcept
{
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = shelfState[i] = 0.0f;
}

forcedinline void AlgoSkynet2::processFrame (float left, float right, float decay) noexcept
{
    auto& s = slot();
    // DECAY 0 gives (0.5 × 0.63 + 0.47) × 0.926 ≈ 0.727 and DECAY 1 gives 1.1 × 0.926 ≈ 1.019,
    // applied once per stage after both all-passes.
    const float g2 = ((0.5f * decay + 0.5f) * 0.63f + 0.47f) * 0.926f;

    s.advance();

    const auto ring = s.view();
    const auto diffuserG = StereoLanes::both (diffuserGain);
    const auto firstG = StereoLanes::both (firstAllpassGain);
    const auto secondG = StereoLanes::both (secondAllpassGain);
    const auto tankGain = StereoLanes::both (g2);
    const auto lowPassC = StereoLanes::both (lowPassCoefficient);
    const auto shelfC = StereoLanes::both (shelfCoefficient);
    auto end = [&ring] (const DelaySegment& seg) { return StereoLanes::loadFrame (ring.frame (seg.end)); };

    // Diffusers, the right channel reading a few frames short.
    auto x = StereoLanes::both (1.0f - 0.65f * decay) * StereoLanes::of (left, right);
    for (int k = 0; k < 4; ++k)
        x = allpassB (ring, diffuser[k], readEnd (ring, diffuser[k], diffuserShort[k].length), x, diffuserG);
    const auto diffused = x;

    // Modulated copies into the first all-passes' long segments, read at 1 + rs * lfo. Above
    // about 68 kHz the reach (which grows with rs^2) passes into the next segment; the tank
    // still decays there, and that is how the algorithm sounds at those rates.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto lfoSlow = StereoLanes::of (s.lfos[0].value, s.lfos[2].value);
    const auto lfoFast = StereoLanes::of (s.lfos[1].value, s.lfos[3].value);
    for (int k = 0; k < 4; ++k)
        readInterpolated (ring, modulatedHead[k].start + 1u, rs * (k < 2 ? lfoSlow : lfoFast)).storeFrame (ring.frame (modulatedTail[k].start));

    // Stage k writes stageDelay[k], and stage k + 1 reads that segment's end. Stage 3 writes D16,
    // which stage 0 reads next frame together with the diffused input, and this closes the ring
    // D17, D18, D19, D16.
    const DelaySegment* stageDelay[4] { &loopDelay[1], &loopDelay[2], &loopDelay[3], &loopDelay[0] };
    StereoLanes z[4];
    auto u = end (loopDelay[0]) + diffused;

    for (int k = 0; k < 4; ++k)
    {
        // Read before this stage writes its own delay, so a stage never sees its own output within
        // the frame.
        if (k > 0)
            u = end (*stageDelay[k - 1]);

        const auto y = allpassA (ring, modulatedHead[k], end (modulatedTail[k]), u, firstG);
        const auto y2 = allpassA (ring, secondAllPass[k], end (secondAllPass[k]), y, secondG);
        const auto w = tankGain * y2;

        auto ls = StereoLanes::loadFrame (lowPassState + 2 * k);
        ls = smoothOnePole (ls, w, lowPassC);
        ls.storeFrame (lowPassState + 2 * k);
        const auto p = w - (w - ls);

        auto ss = StereoLanes::loadFrame (shelfState + 2 * k);
        ss = smoothOnePole (ss, p, shelfC);
        ss.storeFrame (shelfState + 2 * k);
        // The shelf subtracts half of a 100 Hz low-pass. At DC, ss settles to p and z becomes 0.5
        // p, which is about 6 dB down, while high frequencies pass almost unchanged.
        z[k] = p - StereoLanes::both (0.5f) * ss;

        z[k].storeFrame (ring.frame (stageDelay[k]->start));
    }

    // A tap reads its length in frames past the segment's start, not at its end.
    auto tap = [&ring] (const DelaySegment& seg, const DelayTap& tapLength) { return StereoLanes::loadFrame (ring.frame (seg.start + tapLength.length)); };
    auto sum = StereoLanes::both (0.0f);
    sum = sum + StereoLanes::both (0.8f) * z[0];
    sum = sum + StereoLanes::both (0.8f) * z[1];
    sum = sum + StereoLanes::both (1.5f) * tap (loopDelay[3], outputTap[0]);
    sum = sum + StereoLanes::both (1.1f) * tap (loopDelay[1], outputTap[1]);
    sum = sum + StereoLanes::both (1.1f) * tap (loopDelay[0], outputTap[2]);
    // z[0] and z[1] are this frame's stage outputs, written before the taps are read.
    const auto out = StereoLanes::both (1.25f) * sum;

    // An overflow anywhere in the tank reaches the output: start again from silence.
    if (! finishFrame (out.left(), out.right()))
        clearState();

    // Ticked after every modulated read, so all four copies in a frame use the same LFO phase.
    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoSkynet2>;

} // namespace corvantis
