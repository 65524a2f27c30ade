#include "algorithms/AlgoShimnew.h"

#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvantis
{

namespace
{
constexpr float diffuserLengths[4] { 449.0f, 471.0f, 619.0f, 801.0f };           // D0..D3
constexpr float modulatedHeadLengths[4] { 1463.0f, 1463.0f, 1170.0f, 1463.0f };  // D4, D6, D8, D10
constexpr float modulatedTailLengths[4] { 115.0f, 169.0f, 414.0f, 640.0f };      // D5, D7, D9, D11
constexpr float stageDelayLengths[4] { 2799.0f, 2485.0f, 2673.0f, 2859.0f };     // D12..D15
constexpr float transposerInputLength = 5120.0f;                                 // D16, D17
constexpr float diffuserShortLengths[4] { 35.0f, 41.0f, 48.0f, 54.0f };          // T0..T3
constexpr float outputTapLengths[4] { 1807.0f, 1946.0f, 1498.0f, 2784.0f };      // T4..T7

constexpr float lfoC02 = 39638.96875f;    // 0.443 Hz
constexpr float lfoDepth02 = 41.0f;       // frames at 48 kHz
constexpr float lfoC13 = 24633.42578125f; // 0.2753 Hz
constexpr float lfoDepth13 = 67.0f;
constexpr float outputLowPassK = 58062.918f; // 2 pi 9241 Hz
constexpr float inputHighPassK = 1269.2035f; // 2 pi 202 Hz
constexpr uint32_t firstRampOffset = 0x80000000u; // half a cycle away from the second ramp

constexpr float allpassGain = 0.5f;
constexpr float justBelowOne = 0.99999994f; // 0x3F7FFFFF
// At DECAY 100 the ring keeps what enters it for hours, so a DC offset or a held tone would build
// up without end; stage values are held to +-4, about 10 dB above what full-scale noise reaches.
constexpr float stageLimit = 4.0f;

} // namespace

AlgoShimnew::AlgoShimnew() noexcept
{
    // Registered in design order D0..D17, then T0..T7: the layout lays them out in this order.
    for (int k = 0; k < 4; ++k)
        registerSegment (diffuser[k], diffuserLengths[k]);
    for (int k = 0; k < 4; ++k)
    {
        registerSegment (modulatedHead[k], modulatedHeadLengths[k]);
        registerSegment (modulatedTail[k], modulatedTailLengths[k]);
    }
    for (int k = 0; k < 4; ++k)
        registerSegment (stageDelay[k], stageDelayLengths[k]);
    for (int k = 0; k < 2; ++k)
        registerSegment (transposerInput[k], transposerInputLength);
    for (int k = 0; k < 4; ++k)
        registerTap (diffuserShort[k], diffuserShortLengths[k]);
    for (int k = 0; k < 4; ++k)
        registerTap (outputTap[k], outputTapLengths[k]);
}

void AlgoShimnew::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);

    outputLowPassCoefficient = onePoleCoefficient (outputLowPassK, rateRatio);
    inputHighPassCoefficient = onePoleCoefficient (inputHighPassK, rateRatio);
    outputLowPassState[0] = outputLowPassState[1] = 0.0f;
    inputHighPassState[0] = inputHighPassState[1] = 0.0f;

    setupLfos (lfoC02, lfoDepth02, lfoC13, lfoDepth13);

    auto& ramps = slot().pitchRamps;
    ramps[0].increment = rampIncrement (rampFrequency, slot().rateRatio);
    ramps[1].increment = rampIncrement (rampFrequency, slot().rateRatio);
    ramps[0].phaseOffset = firstRampOffset;

    layoutSegments (rateRatio);
    scaleTaps (rateRatio);
}

void AlgoShimnew::clearState() noexcept
{
    outputLowPassState[0] = outputLowPassState[1] = 0.0f;
    inputHighPassState[0] = inputHighPassState[1] = 0.0f;
}

forcedinline void AlgoShimnew::processFrame (float left, float right, float decay) noexcept
{
    auto& s = slot();
    const float gn = (0.11f * decay + 0.89f) * justBelowOne;
    const float a = 1.0f - 0.7f * decay;

    s.advance();

    const auto ring = s.view();
    const auto x = (StereoLanes::both (0.5f) * StereoLanes::of (left, right)) * StereoLanes::both (a);
    x.storeFrame (ring.frame (transposerInput[0].start));

    // Two octave-up transposers in series: the second transposes the first one's output.
    const auto p1 = s.transposed (transposerInput[0].start, s.pitchRamps[0].position);
    p1.storeFrame (ring.frame (transposerInput[1].start));
    const auto p2 = s.transposed (transposerInput[1].start, s.pitchRamps[1].position);

    const auto sh = StereoLanes::both (0.8f) * p2 + StereoLanes::both (0.7f) * p1;
    auto hp = StereoLanes::loadPair (inputHighPassState);
    hp = smoothOnePole (hp, x, StereoLanes::both (inputHighPassCoefficient)).flushed();
    hp.storePair (inputHighPassState);
    auto v = (x - hp) + StereoLanes::both (0.25f) * sh;

    const auto gain = StereoLanes::both (allpassGain);
    for (int k = 0; k < 4; ++k)
        v = allpassB (ring, diffuser[k], readEnd (ring, diffuser[k], diffuserShort[k].length), v, gain);
    const auto diffused = v;

    // Modulated transfers into the stages' short segments, before this call's stage writes.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto lfoA = StereoLanes::of (s.lfos[0].value, s.lfos[2].value);
    const auto lfoB = StereoLanes::of (s.lfos[1].value, s.lfos[3].value);
    auto transfer = [&ring, rs] (const DelaySegment& from, const DelaySegment& to, StereoLanes lfo)
    {
        // The read stays inside the segment; the limit only acts above about 790 kHz.
        const auto limit = StereoLanes::both (static_cast<float> (from.length - 1u));
        const auto m = StereoLanes::minimum (limit, (lfo + StereoLanes::both (1.0f)) * rs); // std::min (m, limit)
        readInterpolated (ring, from.start, m).storeFrame (ring.frame (to.start));
    };
    transfer (modulatedHead[0], modulatedTail[0], lfoA);
    transfer (modulatedHead[1], modulatedTail[1], lfoA);
    transfer (modulatedHead[2], modulatedTail[2], lfoB);
    transfer (modulatedHead[3], modulatedTail[3], lfoB);

    // Four stages: form-B all-pass from P through the transfer to Q.end, then delay O.
    const auto loopGain = StereoLanes::both (gn);
    const auto upper = StereoLanes::both (stageLimit);
    const auto lower = StereoLanes::both (-stageLimit);
    for (int k = 0; k < 4; ++k)
    {
        const auto& p = modulatedHead[k];
        const auto& q = modulatedTail[k];
        const auto& o = stageDelay[k];
        const auto& previous = stageDelay[(k + 3) % 4];

        const auto u = loopGain * StereoLanes::loadFrame (ring.frame (previous.end));
        auto y = allpassB (ring, p, StereoLanes::loadFrame (ring.frame (q.end)), u, gain);
        if (k == 0)
            y = y + diffused;
        // std::min (std::max (y, -limit), limit)
        StereoLanes::minimum (upper, StereoLanes::maximum (lower, y)).storeFrame (ring.frame (o.start));
    }

    auto tap = [&ring] (const DelaySegment& seg, const DelayTap& tapLength) { return StereoLanes::loadFrame (ring.frame (seg.start + tapLength.length)); };
    const auto tapGain = StereoLanes::both (0.45f);
    const auto sum = tapGain * tap (stageDelay[0], outputTap[0]) + tapGain * tap (stageDelay[1], outputTap[1]) + tapGain * tap (stageDelay[2], outputTap[2]) + tapGain * tap (stageDelay[3], outputTap[3]);
    auto lp = StereoLanes::loadPair (outputLowPassState);
    lp = smoothOnePole (lp, sum, StereoLanes::both (outputLowPassCoefficient)).flushed();
    lp.storePair (outputLowPassState);
    const auto out = StereoLanes::both (2.0f) * (StereoLanes::both (1.4f) * lp);

    // An overflow anywhere in the ring reaches the output: start again from silence.
    if (! finishFrame (out.left(), out.right()))
        clearState();

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
    s.updateRamp (0);
    s.updateRamp (1);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoShimnew>;

} // namespace corvantis
