#include "algorithms/AlgoPlate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float allpassGain = 0.65f;
constexpr float lowPassK = 77253.02f; // 2 pi 12295.2 Hz
constexpr float highPassK = 973.89374f; // 2 pi 155 Hz

bool isFinitePair (float a, float b) noexcept
{
    // x - x is 0 for every finite x and NaN for an infinity or a NaN.
    return (a - a) + (b - b) == 0.0f;
}
} // namespace

AlgoPlate::AlgoPlate() noexcept
{
    registerSegment (d0, 180.0f);
    registerSegment (d1, 328.0f);
    registerSegment (d2, 799.0f);
    registerSegment (d3, 1271.0f);
    registerSegment (d4, 3837.0f);
    registerSegment (d5, 3795.0f);
    registerSegment (d6, 3496.0f);
    registerSegment (d7, 3924.0f);
    registerSegment (d8, 1905.0f);
    registerSegment (d9, 2786.0f);
    registerSegment (d10, 3180.0f);
    registerSegment (d11, 2052.0f);

    registerTap (t0, 60.0f);
    registerTap (t1, 2778.0f);
    registerTap (t2, 1823.0f);
    registerTap (t3, 713.0f);
    registerTap (t4, 1142.0f);
    registerTap (t5, 35.0f);
    registerTap (t6, 41.0f);
    registerTap (t7, 48.0f);
    registerTap (t8, 64.0f);
}

float AlgoPlate::limitFeedback (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude <= feedbackKnee)
        return x;

    // Slope 1 at the knee, approaching 2 x knee: the loop cannot grow without bound.
    const float excess = magnitude - feedbackKnee;
    const float limited = feedbackKnee + excess / (1.0f + excess / feedbackKnee);
    return x < 0.0f ? -limited : limited;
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
    maxModulatedOffset = static_cast<float> (t0.length - 1u);
}

void AlgoPlate::clearState() noexcept
{
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = highPassState[i] = 0.0f;
    feedback[0] = feedback[1] = 0.0f;
    slot().clearPool (requiredLength);
}

void AlgoPlate::process (float left, float right) noexcept
{
    auto& s = slot();
    const float decay = currentDecay();
    s.advance();

    const float inputLevel = 1.0f - 0.7f * decay;
    float gp = (0.85f * decay + 0.15f) * 1.02537f;
    // At the top of DECAY the loop would gain slightly per round trip near 1.5 kHz.
    if (gp > maxStageGain)
        gp = maxStageGain;

    const float input[2] { left, right };
    const DelaySegment* stageAllpass[4] { &d8, &d9, &d10, &d11 };
    const DelaySegment* stageDelay[4] { &d4, &d5, &d6, &d7 };
    float output[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        float x = inputLevel * input[ch];
        x = allpassA (d0, endFor (d0, ch, t5.length), ch, x, allpassGain);
        x = allpassA (d1, endFor (d1, ch, t6.length), ch, x, allpassGain);
        x = allpassA (d2, endFor (d2, ch, t7.length), ch, x, allpassGain);
        const float diffused = allpassA (d3, endFor (d3, ch, t8.length), ch, x, allpassGain);

        float u = diffused + feedback[ch];
        float o = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const auto& ap = *stageAllpass[k];
            const auto& delay = *stageDelay[k];
            writeStart (delay, ch, allpassA (ap, ap.end, ch, u, allpassGain));
            const float e = readEnd (delay, ch);

            const int i = 2 * k + ch;
            float hs = highPassState[i];
            hs = (e - hs) * highPassCoefficient + hs;
            highPassState[i] = hs;
            const float h = e - hs;

            float ls = lowPassState[i];
            ls = (h - ls) * lowPassCoefficient + ls;
            lowPassState[i] = ls;
            o = (h - (h - ls)) * gp;

            // Left: diffused input into stages 0, 2 and 3; right: into stages 0, 1 and 2.
            const bool inject = ch == 0 ? (k == 1 || k == 2) : (k == 0 || k == 1);
            u = inject ? o + diffused : o;
        }
        feedback[ch] = limitFeedback (o);

        float sum = 0.0f;
        sum = sum + 0.45f * read (d4.start + t1.length, ch);
        sum = sum + 0.45f * read (d5.start + t2.length, ch);
        sum = sum + 0.45f * read (d6.start + t3.length, ch);
        sum = sum + 0.35f * read (d7.start + t4.length, ch);
        output[ch] = 1.4f * sum;
    }

    s.outLeft = output[0];
    s.outRight = output[1];

    // Modulated rewrites after the output: D8 and D9 by LFOs 0 (left) and 2 (right), D10 and D11 by 1 and 3.
    const float rs = s.rateRatio;
    for (int k = 0; k < 4; ++k)
    {
        const auto& seg = *stageAllpass[k];
        const int lfo = k / 2;
        for (int ch = 0; ch < 2; ++ch)
        {
            float m = (s.lfos[lfo + 2 * ch].value + 1.0f) * rs;
            if (m > maxModulatedOffset)
                m = maxModulatedOffset;
            write (seg.start + t0.length, ch, s.readInterpolated (seg.start, m, ch));
        }
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    // Overflow from huge finite input must not stay in the loop: start again from silence.
    if (! isFinitePair (s.outLeft, s.outRight) || ! isFinitePair (feedback[0], feedback[1]))
    {
        clearState();
        s.outLeft = s.outRight = 0.0f;
    }
}
