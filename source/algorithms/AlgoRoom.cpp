/*
 * Renders a dense stereo room reverb in the slot's ring. The constructor registers seventeen delay
 * segments and twelve taps, and prepare binds to the slot, sets up four LFOs and scales every
 * length by the rate ratio. Each processFrame call passes the input through four all-pass
 * diffusers, copying it into the early delay after the second. It then runs the signal round a
 * loop of four stages whose last delay feeds the first, sums seven taps for the output, and
 * rewrites two stage all-passes from LFO-swept reads. prepare must run before processFrame, since
 * segment positions come from layoutSegments.
 */
#include "algorithms/AlgoRoom.h"

namespace corvantis
{

namespace
{
// One gain for all four diffuser all-passes, D0..D3.
constexpr float diffuserGain = 0.1625f;
constexpr float ringGainA = 0.1625f; // first all-pass of each ring stage
constexpr float ringGainB = 0.5f;    // second all-pass of each ring stage
} // namespace

AlgoRoom::AlgoRoom() noexcept
{
    registerSegment (diffuser[0], 228.0f); // D0
    registerSegment (diffuser[1], 326.0f); // D1
    registerSegment (diffuser[2], 487.0f); // D2
    registerSegment (diffuser[3], 802.0f); // D3
    registerSegment (stageAllPass[0][0], 1817.0f); // D4
    registerSegment (stageAllPass[0][1], 2074.0f); // D5
    registerSegment (stageAllPass[1][0], 1437.0f); // D6
    registerSegment (stageAllPass[1][1], 1746.0f); // D7
    registerSegment (stageAllPass[2][0], 1885.0f); // D8
    registerSegment (stageAllPass[2][1], 2049.0f); // D9
    registerSegment (stageAllPass[3][0], 1681.0f); // D10
    registerSegment (stageAllPass[3][1], 1965.0f); // D11
    registerSegment (stageDelay[0], 4146.0f); // D12
    registerSegment (stageDelay[1], 3562.0f); // D13
    registerSegment (stageDelay[2], 4548.0f); // D14
    registerSegment (stageDelay[3], 5113.0f); // D15
    registerSegment (earlyDelay, 4500.0f); // D16

    // T0..T3 are taken off the diffusers' ends, so the right lane of each diffuser reads that many
    // frames less delay than the left.
    registerTap (diffuserShort[0], 35.0f); // T0
    registerTap (diffuserShort[1], 41.0f); // T1
    registerTap (diffuserShort[2], 48.0f); // T2
    registerTap (diffuserShort[3], 64.0f); // T3
    registerTap (outputTap[0], 3750.0f); // T4
    registerTap (outputTap[1], 2899.0f); // T5
    registerTap (outputTap[2], 1875.0f); // T6
    registerTap (outputTap[3], 2999.0f); // T7
    registerTap (outputTap[4], 194.0f); // T8
    registerTap (outputTap[5], 926.5f); // T9
    registerTap (outputTap[6], 1659.0f); // T10
    registerTap (modulationTap, 501.0f); // T11
}

void AlgoRoom::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    setupLfos (38475.75f, 59.0f, 124375.094f, 31.0f); // 0.43 Hz and 1.39 Hz
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);

    // The sweep grows with the square of the rate ratio; only above about 400 kHz would it reach T11.
    maxModulatedOffset = static_cast<float> (modulationTap.length - 1u);
}

forcedinline void AlgoRoom::processFrame (float left, float right, float decay) noexcept
{
    auto& s = slot();
    // The ring moves one frame before any read or store below, so every access in this call uses
    // the new position.
    s.advance();
    const auto ring = s.view();

    // Input level falls with DECAY: 1.0 at decay 0, 0.65 at 0.5, 0.3 at 1.
    const auto inputLevel = StereoLanes::both (1.0f - 0.7f * decay);
    // Ring gain grows with the square of DECAY and stays below one: decay 0.5 gives (0.25 × 0.999
    // + 0.001) × 0.999977708 ≈ 0.2507, and decay 1 gives 0.999977708.
    const auto gd = StereoLanes::both ((decay * decay * 0.999f + 0.001f) * 0.999977708f);
    const auto diffuserG = StereoLanes::both (diffuserGain);
    const auto gainA = StereoLanes::both (ringGainA);
    const auto gainB = StereoLanes::both (ringGainB);
    // Reads the frame at a segment's end, its delayed output.
    auto end = [&ring] (const DelaySegment& seg) { return StereoLanes::loadFrame (ring.frame (seg.end)); };

    auto x = inputLevel * StereoLanes::of (left, right);
    x = allpassB (ring, diffuser[0], readEnd (ring, diffuser[0], diffuserShort[0].length), x, diffuserG);
    x = allpassB (ring, diffuser[1], readEnd (ring, diffuser[1], diffuserShort[1].length), x, diffuserG);
    // The early delay takes the signal after two diffusers, before D2 and D3.
    x.storeFrame (ring.frame (earlyDelay.start));
    x = allpassB (ring, diffuser[2], readEnd (ring, diffuser[2], diffuserShort[2].length), x, diffuserG);
    const auto diffused = allpassB (ring, diffuser[3], readEnd (ring, diffuser[3], diffuserShort[3].length), x, diffuserG);

    // Stage 1 reads stage 4's delay end before stage 4 writes its start below, so it takes the
    // previous frame's loop output. The diffused input enters here and again at stage 3.
    auto u = gd * end (stageDelay[3]) + diffused;
    u = allpassB (ring, stageAllPass[0][0], end (stageAllPass[0][0]), u, gainA);
    u = allpassB (ring, stageAllPass[0][1], end (stageAllPass[0][1]), u, gainB);
    u.storeFrame (ring.frame (stageDelay[0].start));

    u = gd * end (stageDelay[0]);
    u = allpassB (ring, stageAllPass[1][0], end (stageAllPass[1][0]), u, gainA);
    u = allpassB (ring, stageAllPass[1][1], end (stageAllPass[1][1]), u, gainB);
    u.storeFrame (ring.frame (stageDelay[1].start));

    u = gd * end (stageDelay[1]) + diffused;
    u = allpassB (ring, stageAllPass[2][0], end (stageAllPass[2][0]), u, gainA);
    u = allpassB (ring, stageAllPass[2][1], end (stageAllPass[2][1]), u, gainB);
    u.storeFrame (ring.frame (stageDelay[2].start));

    u = gd * end (stageDelay[2]);
    u = allpassB (ring, stageAllPass[3][0], end (stageAllPass[3][0]), u, gainA);
    u = allpassB (ring, stageAllPass[3][1], end (stageAllPass[3][1]), u, gainB);
    u.storeFrame (ring.frame (stageDelay[3].start));

    auto tap = [&ring] (const DelaySegment& seg, const DelayTap& t) { return StereoLanes::loadFrame (ring.frame (seg.start + t.length)); };
    auto sum = StereoLanes::both (0.0f);
    // Stage taps weigh 0.8 down to 0.5 and the early taps 0.8, 0.6 and 0.5. With the final 0.6, a
    // signal equal at all seven taps comes out at 0.6 × 4.5 = 2.7 times its level. Both lanes use
    // the same weights, so left and right never mix.
    sum = sum + StereoLanes::both (0.8f) * tap (stageDelay[0], outputTap[0]);
    sum = sum + StereoLanes::both (0.7f) * tap (stageDelay[1], outputTap[1]);
    sum = sum + StereoLanes::both (0.6f) * tap (stageDelay[2], outputTap[2]);
    sum = sum + StereoLanes::both (0.5f) * tap (stageDelay[3], outputTap[3]);
    sum = sum + StereoLanes::both (0.8f) * tap (earlyDelay, outputTap[4]);
    sum = sum + StereoLanes::both (0.6f) * tap (earlyDelay, outputTap[5]);
    sum = sum + StereoLanes::both (0.5f) * tap (earlyDelay, outputTap[6]);
    const auto output = StereoLanes::both (0.6f) * sum;

    s.outLeft = output.left();
    s.outRight = output.right();

    // Modulated rewrites after the output: D4 by LFOs 0 (left) and 2 (right), D8 by 1 and 3.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto maxOffset = StereoLanes::both (maxModulatedOffset);
    // D4 and D8 are the first all-passes of stages 1 and 3.
    const DelaySegment* modulated[2] { &stageAllPass[0][0], &stageAllPass[2][0] };
    for (int j = 0; j < 2; ++j)
    {
        const auto& seg = *modulated[j];
        // The offset is the LFO value plus one, times the rate ratio: value 0 at rate ratio 2
        // gives an interpolated read 2 frames from the segment start, which is stored at T11.
        const auto m = (StereoLanes::of (s.lfos[j].value, s.lfos[j + 2].value) + StereoLanes::both (1.0f)) * rs;
        // m > maxOffset ? maxOffset : m
        readInterpolated (ring, seg.start, StereoLanes::minimum (maxOffset, m)).storeFrame (ring.frame (seg.start + modulationTap.length));
    }

    // The LFOs advance only after their values are used, so each frame's sweep uses the values the
    // previous frame left.
    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    // Overflow from huge finite input must not stay in the ring: start again from silence.
    finishFrame (s.outLeft, s.outRight);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoRoom>;

} // namespace corvantis
