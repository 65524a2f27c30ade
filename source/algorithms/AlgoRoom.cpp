#include "algorithms/AlgoRoom.h"

namespace
{
constexpr float diffuserGain = 0.1625f;
constexpr float ringGainA = 0.1625f; // first all-pass of each ring stage
constexpr float ringGainB = 0.5f;    // second all-pass of each ring stage
} // namespace

AlgoRoom::AlgoRoom() noexcept
{
    registerSegment (d0, 228.0f);
    registerSegment (d1, 326.0f);
    registerSegment (d2, 487.0f);
    registerSegment (d3, 802.0f);
    registerSegment (d4, 1817.0f);
    registerSegment (d5, 2074.0f);
    registerSegment (d6, 1437.0f);
    registerSegment (d7, 1746.0f);
    registerSegment (d8, 1885.0f);
    registerSegment (d9, 2049.0f);
    registerSegment (d10, 1681.0f);
    registerSegment (d11, 1965.0f);
    registerSegment (d12, 4146.0f);
    registerSegment (d13, 3562.0f);
    registerSegment (d14, 4548.0f);
    registerSegment (d15, 5113.0f);
    registerSegment (d16, 4500.0f);

    registerTap (t0, 35.0f);
    registerTap (t1, 41.0f);
    registerTap (t2, 48.0f);
    registerTap (t3, 64.0f);
    registerTap (t4, 3750.0f);
    registerTap (t5, 2899.0f);
    registerTap (t6, 1875.0f);
    registerTap (t7, 2999.0f);
    registerTap (t8, 194.0f);
    registerTap (t9, 926.5f);
    registerTap (t10, 1659.0f);
    registerTap (t11, 501.0f);
}

void AlgoRoom::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    setupLfos (38475.75f, 59.0f, 124375.094f, 31.0f); // 0.43 Hz and 1.39 Hz
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);

    // The sweep grows with the square of the rate ratio; only above about 400 kHz would it reach T11.
    maxModulatedOffset = static_cast<float> (t11.length - 1u);
}

void AlgoRoom::process (float left, float right) noexcept
{
    if (! slotIsPlayable())
    {
        outputSilence();
        return;
    }

    auto& s = slot();
    const float decay = currentDecay();
    s.advance();
    const auto ring = s.view();

    const auto inputLevel = StereoLanes::both (1.0f - 0.7f * decay);
    const auto gd = StereoLanes::both ((decay * decay * 0.999f + 0.001f) * 0.999977708f);
    const auto diffuserG = StereoLanes::both (diffuserGain);
    const auto gainA = StereoLanes::both (ringGainA);
    const auto gainB = StereoLanes::both (ringGainB);
    auto end = [&ring] (const DelaySegment& seg) { return StereoLanes::loadFrame (ring.frame (seg.end)); };

    auto x = inputLevel * StereoLanes::of (left, right);
    x = allpassB (ring, d0, readEnd (ring, d0, t0.length), x, diffuserG);
    x = allpassB (ring, d1, readEnd (ring, d1, t1.length), x, diffuserG);
    x.storeFrame (ring.frame (d16.start));
    x = allpassB (ring, d2, readEnd (ring, d2, t2.length), x, diffuserG);
    const auto diffused = allpassB (ring, d3, readEnd (ring, d3, t3.length), x, diffuserG);

    auto u = gd * end (d15) + diffused;
    u = allpassB (ring, d4, end (d4), u, gainA);
    u = allpassB (ring, d5, end (d5), u, gainB);
    u.storeFrame (ring.frame (d12.start));

    u = gd * end (d12);
    u = allpassB (ring, d6, end (d6), u, gainA);
    u = allpassB (ring, d7, end (d7), u, gainB);
    u.storeFrame (ring.frame (d13.start));

    u = gd * end (d13) + diffused;
    u = allpassB (ring, d8, end (d8), u, gainA);
    u = allpassB (ring, d9, end (d9), u, gainB);
    u.storeFrame (ring.frame (d14.start));

    u = gd * end (d14);
    u = allpassB (ring, d10, end (d10), u, gainA);
    u = allpassB (ring, d11, end (d11), u, gainB);
    u.storeFrame (ring.frame (d15.start));

    auto tap = [&ring] (const DelaySegment& seg, const DelayTap& t) { return StereoLanes::loadFrame (ring.frame (seg.start + t.length)); };
    auto sum = StereoLanes::both (0.0f);
    sum = sum + StereoLanes::both (0.8f) * tap (d12, t4);
    sum = sum + StereoLanes::both (0.7f) * tap (d13, t5);
    sum = sum + StereoLanes::both (0.6f) * tap (d14, t6);
    sum = sum + StereoLanes::both (0.5f) * tap (d15, t7);
    sum = sum + StereoLanes::both (0.8f) * tap (d16, t8);
    sum = sum + StereoLanes::both (0.6f) * tap (d16, t9);
    sum = sum + StereoLanes::both (0.5f) * tap (d16, t10);
    const auto output = StereoLanes::both (0.6f) * sum;

    s.outLeft = output.left();
    s.outRight = output.right();

    // Modulated rewrites after the output: D4 by LFOs 0 (left) and 2 (right), D8 by 1 and 3.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto maxOffset = StereoLanes::both (maxModulatedOffset);
    const DelaySegment* modulated[2] { &d4, &d8 };
    for (int j = 0; j < 2; ++j)
    {
        const auto& seg = *modulated[j];
        const auto m = (StereoLanes::of (s.lfos[j].value, s.lfos[j + 2].value) + StereoLanes::both (1.0f)) * rs;
        // m > maxOffset ? maxOffset : m
        readInterpolated (ring, seg.start, StereoLanes::minimum (maxOffset, m)).storeFrame (ring.frame (seg.start + t11.length));
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    // Overflow from huge finite input must not stay in the ring: start again from silence.
    finishFrame (s.outLeft, s.outRight);
}
