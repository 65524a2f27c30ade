#include "algorithms/AlgoPlate.h"

#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"

#include <algorithm>
#include <cmath>

namespace corvantis
{

namespace
{
constexpr float allpassGain = 0.65f;
constexpr float lowPassK = 77253.02f; // 2 pi 12295.2 Hz
constexpr float highPassK = 973.89374f; // 2 pi 155 Hz
} // namespace

AlgoPlate::AlgoPlate() noexcept
{
    registerSegment (diffuser[0], 180.0f); // D0
    registerSegment (diffuser[1], 328.0f); // D1
    registerSegment (diffuser[2], 799.0f); // D2
    registerSegment (diffuser[3], 1271.0f); // D3
    registerSegment (stageDelay[0], 3837.0f); // D4
    registerSegment (stageDelay[1], 3795.0f); // D5
    registerSegment (stageDelay[2], 3496.0f); // D6
    registerSegment (stageDelay[3], 3924.0f); // D7
    registerSegment (stageAllPass[0], 1905.0f); // D8
    registerSegment (stageAllPass[1], 2786.0f); // D9
    registerSegment (stageAllPass[2], 3180.0f); // D10
    registerSegment (stageAllPass[3], 2052.0f); // D11

    registerTap (modulationTap, 60.0f); // T0
    registerTap (outputTap[0], 2778.0f); // T1
    registerTap (outputTap[1], 1823.0f); // T2
    registerTap (outputTap[2], 713.0f); // T3
    registerTap (outputTap[3], 1142.0f); // T4
    registerTap (diffuserShort[0], 35.0f); // T5
    registerTap (diffuserShort[1], 41.0f); // T6
    registerTap (diffuserShort[2], 48.0f); // T7
    registerTap (diffuserShort[3], 64.0f); // T8
}

float AlgoPlate::limitFeedback (float x) noexcept
{
    return softLimit (x, feedbackKnee, feedbackKnee);
}

float AlgoPlate::stageGainLimit (float r) noexcept
{
    // Per stage, with t = 1 - cos w, the two one-poles give |H|^2 = 2 cl^2 ah^2 t / ((cl^2 + 2 al t)(ch^2 + 2 ah t)),
    // al = 1 - cl, ah = 1 - ch, largest at t = cl ch / (2 sqrt (al ah)). The round trip is four such stages.
    const double cl = static_cast<double> (onePoleCoefficient (lowPassK, r));
    const double ch = static_cast<double> (onePoleCoefficient (highPassK, r));
    const double al = 1.0 - cl;
    const double ah = 1.0 - ch;
    const double t = std::min (2.0, cl * ch / (2.0 * std::sqrt (al * ah)));
    const double peakSquared = 2.0 * cl * cl * ah * ah * t / ((cl * cl + 2.0 * al * t) * (ch * ch + 2.0 * ah * t));
    return static_cast<float> (std::pow (maxLoopGain, 0.25) / std::sqrt (peakSquared));
}

void AlgoPlate::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);

    for (int i = 0; i < 8; ++i)
        lowPassState[i] = highPassState[i] = 0.0f;

    setupLfos (2084.8486f, 53.0f, 2621.7197f, 47.0f); // 0.0233 Hz and 0.0293 Hz
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);

    lowPassCoefficient = onePoleCoefficient (lowPassK, rateRatio);
    highPassCoefficient = onePoleCoefficient (highPassK, rateRatio);

    maxStageGain = stageGainLimit (rateRatio);
    // Above about 52 kHz the sweep would pass T0 and re-read its own earlier rewrites.
    maxModulatedOffset = static_cast<float> (modulationTap.length - 1u);
}

void AlgoPlate::clearState() noexcept
{
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = highPassState[i] = 0.0f;
    feedback[0] = feedback[1] = 0.0f;
    slot().clearPool (requiredLength);
}

forcedinline void AlgoPlate::processFrame (float left, float right, float decay) noexcept
{
    auto& s = slot();
    s.advance();
    const auto ring = s.view();

    float gp = (0.85f * decay + 0.15f) * 1.02537f;
    // At the top of DECAY the loop would gain slightly per round trip near 1.5 kHz.
    if (gp > maxStageGain)
        gp = maxStageGain;

    const auto gain = StereoLanes::both (allpassGain);
    const auto stageGain = StereoLanes::both (gp);
    const auto highPassC = StereoLanes::both (highPassCoefficient);
    const auto lowPassC = StereoLanes::both (lowPassCoefficient);

    auto x = StereoLanes::both (1.0f - 0.7f * decay) * StereoLanes::of (left, right);
    x = allpassA (ring, diffuser[0], readEnd (ring, diffuser[0], diffuserShort[0].length), x, gain);
    x = allpassA (ring, diffuser[1], readEnd (ring, diffuser[1], diffuserShort[1].length), x, gain);
    x = allpassA (ring, diffuser[2], readEnd (ring, diffuser[2], diffuserShort[2].length), x, gain);
    const auto diffused = allpassA (ring, diffuser[3], readEnd (ring, diffuser[3], diffuserShort[3].length), x, gain);

    auto u = diffused + StereoLanes::loadPair (feedback);
    auto o = StereoLanes::both (0.0f);
    for (int k = 0; k < 4; ++k)
    {
        const auto& ap = stageAllPass[k];
        const auto& delay = stageDelay[k];
        allpassA (ring, ap, StereoLanes::loadFrame (ring.frame (ap.end)), u, gain).storeFrame (ring.frame (delay.start));
        const auto e = StereoLanes::loadFrame (ring.frame (delay.end));

        auto hs = StereoLanes::loadFrame (highPassState + 2 * k);
        hs = smoothOnePole (hs, e, highPassC);
        hs.storeFrame (highPassState + 2 * k);
        const auto h = e - hs;

        auto ls = StereoLanes::loadFrame (lowPassState + 2 * k);
        ls = smoothOnePole (ls, h, lowPassC);
        ls.storeFrame (lowPassState + 2 * k);
        o = (h - (h - ls)) * stageGain;

        // Left: diffused input into stages 0, 2 and 3; right: into stages 0, 1 and 2.
        if (k == 1)
            u = o + diffused;
        else if (k == 0)
            u = StereoLanes::pick (o, o + diffused);
        else if (k == 2)
            u = StereoLanes::pick (o + diffused, o);
        else
            u = o;
    }
    feedback[0] = limitFeedback (o.left());
    feedback[1] = limitFeedback (o.right());

    auto tap = [&ring] (const DelaySegment& seg, const DelayTap& t) { return StereoLanes::loadFrame (ring.frame (seg.start + t.length)); };
    auto sum = StereoLanes::both (0.0f);
    sum = sum + StereoLanes::both (0.45f) * tap (stageDelay[0], outputTap[0]);
    sum = sum + StereoLanes::both (0.45f) * tap (stageDelay[1], outputTap[1]);
    sum = sum + StereoLanes::both (0.45f) * tap (stageDelay[2], outputTap[2]);
    sum = sum + StereoLanes::both (0.35f) * tap (stageDelay[3], outputTap[3]);
    const auto output = StereoLanes::both (1.4f) * sum;

    s.outLeft = output.left();
    s.outRight = output.right();

    // Modulated rewrites after the output: D8 and D9 by LFOs 0 (left) and 2 (right), D10 and D11 by 1 and 3.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto maxOffset = StereoLanes::both (maxModulatedOffset);
    for (int k = 0; k < 4; ++k)
    {
        const auto& seg = stageAllPass[k];
        const int lfo = k / 2;
        const auto m = (StereoLanes::of (s.lfos[lfo].value, s.lfos[lfo + 2].value) + StereoLanes::both (1.0f)) * rs;
        // m > maxOffset ? maxOffset : m
        readInterpolated (ring, seg.start, StereoLanes::minimum (maxOffset, m)).storeFrame (ring.frame (seg.start + modulationTap.length));
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    // Overflow from huge finite input must not stay in the loop: start again from silence.
    const bool feedbackFinite = isFiniteSample (feedback[0]) && isFiniteSample (feedback[1]);
    if (! finishFrame (s.outLeft, s.outRight) || ! feedbackFinite)
    {
        clearState();
        s.outLeft = s.outRight = 0.0f;
    }
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoPlate>;

} // namespace corvantis
