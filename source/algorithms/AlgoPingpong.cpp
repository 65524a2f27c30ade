#include "algorithms/AlgoPingpong.h"

#include "algorithms/SimpleAlgorithms.h"
#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace corvantis
{

namespace
{
constexpr float diffuserGain = 0.6f;
constexpr float outputGain = 1.25f;
constexpr float dampK = 9047.787f;           // 2 pi x 1440 Hz
constexpr float decaySmoothingCoefficient = 0.000328f;
constexpr float envelopeFall = 0.9999f;
constexpr float gateFall = 0.99999988f;

// Tap positions in frames at 48 kHz before stretching, and their gains (pairs cancel; the sum is 1).
constexpr float tapPositionTable[pingpongTapCount] {
    1.0f, 444.0f, 833.0f, 1334.0f, 1840.0f, 2165.0f, 2663.0f, 3060.0f, 3454.0f, 3970.0f,
    4421.0f, 4900.0f, 5225.0f, 5745.0f, 6104.0f, 6624.0f, 6964.0f, 7553.0f, 7825.0f, 8287.0f,
    8801.0f, 9204.0f, 9702.0f, 10027.0f, 10575.0f, 10967.0f, 11473.0f, 11814.0f, 12311.0f, 12763.0f,
    13135.0f, 13633.0f, 14027.0f, 14537.0f, 15085.0f, 15495.0f, 15872.0f, 16417.0f, 16879.0f, 17234.0f,
    17744.0f, 18053.0f, 18655.0f, 19047.0f, 19434.0f, 19937.0f, 20427.0f, 20698.0f, 21313.0f, 21680.0f,
    23438.0f
};

constexpr float tapGainTable[pingpongTapCount] {
    0.05f, -0.05f, -0.06f, 0.06f, 0.008f, -0.008f, -0.01f, 0.01f, 0.012f, -0.012f,
    -0.012f, 0.012f, 0.015f, -0.015f, -0.02f, 0.02f, 0.04f, -0.04f, -0.04f, 0.04f,
    0.035f, -0.035f, -0.05f, 0.05f, 0.06f, -0.06f, -0.065f, 0.065f, 0.07f, -0.07f,
    -0.08f, 0.08f, 0.1f, -0.1f, -0.11f, 0.11f, 0.12f, -0.12f, -0.16f, 0.16f,
    0.15f, -0.15f, -0.19f, 0.19f, 0.14f, -0.14f, -0.2f, 0.2f, 0.25f, -0.25f,
    1.0f
};
} // namespace

AlgoPingpong::AlgoPingpong() noexcept
{
    registerSegment (d0, 96000.0f);
    registerSegment (d1, 1808.0f);
    registerSegment (d2, 1402.0f);
    registerSegment (d3, 1121.0f);
    registerSegment (d4, 470.0f);
    registerTap (t0, 235.0f);
    registerTap (t1, 231.0f);
    registerTap (t2, 128.0f);
    registerTap (t3, 124.0f);

    std::copy (std::begin (tapPositionTable), std::end (tapPositionTable), tapPositions);
    std::copy (std::begin (tapGainTable), std::end (tapGainTable), tapGains);
}

void AlgoPingpong::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    dampCoefficient = onePoleCoefficient (dampK, rateRatio);
    dampState[0] = dampState[1] = 0.0f;
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);
    // The tap offsets depend on the long segment's layout as well as on the stretch.
    scaledStretch = std::numeric_limits<float>::quiet_NaN();
}

float AlgoPingpong::feedbackGain (float d) noexcept
{
    // Up to DECAY 75 the loop stays at or below 0.96 and the gain is 0.456 d, bit for bit; above
    // it the gain rises more slowly, so the tail still lengthens but the loop never reaches unity.
    constexpr float knee = 0.456f * 0.75f;
    constexpr float top = maxLoopGain / tapLoopPeak;
    const float e = 0.456f * d;
    return e <= knee ? e : knee + (e - knee) * ((top - knee) / (0.456f - knee));
}

float AlgoPingpong::limitFeedback (float x) noexcept
{
    return softLimit (x, feedbackKnee, feedbackCeiling - feedbackKnee);
}

forcedinline void AlgoPingpong::processFrame (float left, float right, float d) noexcept
{
    const float e = feedbackGain (d);

    AlgoSlot& s = slot();
    s.advance();

    // Peak follower of the mono input; an overflowing sum counts as the loudest input, never as NaN.
    const float mono = (left + right) * 0.5f;
    float env = std::max (std::abs (mono), envelope * envelopeFall);
    if (! (env <= FLT_MAX))
        env = FLT_MAX;
    envelope = cleanStored (env);

    if (envelope > gateThreshold)
        gate = 1.0f;
    else
        gate = cleanStored (gate * gateFall);

    decaySmoothing = cleanStored (smoothOnePole (decaySmoothing, d, decaySmoothingCoefficient));
    const float spread = (2.0f * decaySmoothing) * 48000.0f / 23438.0f;
    const float stretch = spread * rateRatio;
    // A settled DECAY gives the same positions again.
    if (stretch != scaledStretch)
    {
        for (int k = 0; k < pingpongTapCount; ++k)
        {
            scaledTapPositions[k] = stretch * tapPositions[k];
            const auto p = std::min (static_cast<uint32_t> (static_cast<int32_t> (scaledTapPositions[k])), d0.length);
            tapOffsets[k] = 2u * (d0.start + p);
        }
        scaledStretch = stretch;
    }

    float* const buffer = s.buffer.get();
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t base = s.writeIndex;
    // Float index of the left sample at pool position p; the right sample follows it.
    const auto at = [base, mask] (uint32_t p) noexcept { return (base + 2u * p) & mask; };

    // Both channels at once: the same arithmetic on each, as two lanes.
    auto x = StereoLanes::both (1.0f - 0.6f * d) * StereoLanes::of (left, right);

    // Diffusers: A(0.6) D1..D4, the right channel reading short by T0..T3; both reads before the write.
    const DelaySegment* const diffusers[4] { &d1, &d2, &d3, &d4 };
    const DelayTap* const shorts[4] { &t0, &t1, &t2, &t3 };
    const auto gain = StereoLanes::both (diffuserGain);
    for (int k = 0; k < 4; ++k)
    {
        const DelaySegment& seg = *diffusers[k];
        const auto dx = StereoLanes::loadPair (buffer + at (seg.end), buffer + at (seg.end - shorts[k]->length) + 1u);
        const auto v = x + gain * dx;
        v.cleaned().storeFrame (buffer + at (seg.start));
        x = dx - gain * v;
    }

    // Feedback into the long segment.
    const auto fed = x + (StereoLanes::loadPair (feedback) * StereoLanes::both (gate)) * StereoLanes::both (e);
    fed.cleaned().storeFrame (buffer + at (d0.start));

    // Tap sum, un-interpolated; a tap at 0 reads the value just written.
    auto sum = StereoLanes::both (0.0f);
    for (int k = 0; k < pingpongTapCount; ++k)
        sum = sum + StereoLanes::loadFrame (buffer + ((base + tapOffsets[k]) & mask)) * StereoLanes::both (tapGains[k]);

    auto damp = StereoLanes::loadPair (dampState);
    damp = smoothOnePole (damp, sum, StereoLanes::both (dampCoefficient)).cleaned();
    damp.storePair (dampState);

    feedback[0] = limitFeedback (dampState[0]);
    feedback[1] = limitFeedback (dampState[1]);
    const auto out = (StereoLanes::both (outputGain) * damp).cleaned();
    s.outLeft = out.left();
    s.outRight = out.right();
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoPingpong>;

} // namespace corvantis
