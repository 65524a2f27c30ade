#include "algorithms/AlgoRoom.h"

namespace
{
constexpr float diffuserGain = 0.1625f;
constexpr float ringGainA = 0.1625f; // first all-pass of each ring stage
constexpr float ringGainB = 0.5f;    // second all-pass of each ring stage

bool isFinitePair (float a, float b) noexcept
{
    // x - x is 0 for every finite x and NaN for an infinity or a NaN.
    return (a - a) + (b - b) == 0.0f;
}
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
    auto& s = slot();
    const float decay = currentDecay();
    s.advance();

    const float inputLevel = 1.0f - 0.7f * decay;
    const float gd = (decay * decay * 0.999f + 0.001f) * 0.999977708f;
    const float input[2] { left, right };
    float output[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        float x = inputLevel * input[ch];

        x = allpassB (d0, endFor (d0, ch, t0.length), ch, x, diffuserGain);
        x = allpassB (d1, endFor (d1, ch, t1.length), ch, x, diffuserGain);
        writeStart (d16, ch, x);
        x = allpassB (d2, endFor (d2, ch, t2.length), ch, x, diffuserGain);
        const float diffused = allpassB (d3, endFor (d3, ch, t3.length), ch, x, diffuserGain);

        float u = gd * readEnd (d15, ch) + diffused;
        u = allpassB (d4, d4.end, ch, u, ringGainA);
        u = allpassB (d5, d5.end, ch, u, ringGainB);
        writeStart (d12, ch, u);

        u = gd * readEnd (d12, ch);
        u = allpassB (d6, d6.end, ch, u, ringGainA);
        u = allpassB (d7, d7.end, ch, u, ringGainB);
        writeStart (d13, ch, u);

        u = gd * readEnd (d13, ch) + diffused;
        u = allpassB (d8, d8.end, ch, u, ringGainA);
        u = allpassB (d9, d9.end, ch, u, ringGainB);
        writeStart (d14, ch, u);

        u = gd * readEnd (d14, ch);
        u = allpassB (d10, d10.end, ch, u, ringGainA);
        u = allpassB (d11, d11.end, ch, u, ringGainB);
        writeStart (d15, ch, u);

        float sum = 0.0f;
        sum = sum + 0.8f * read (d12.start + t4.length, ch);
        sum = sum + 0.7f * read (d13.start + t5.length, ch);
        sum = sum + 0.6f * read (d14.start + t6.length, ch);
        sum = sum + 0.5f * read (d15.start + t7.length, ch);
        sum = sum + 0.8f * read (d16.start + t8.length, ch);
        sum = sum + 0.6f * read (d16.start + t9.length, ch);
        sum = sum + 0.5f * read (d16.start + t10.length, ch);
        output[ch] = 0.6f * sum;
    }

    s.outLeft = output[0];
    s.outRight = output[1];

    // Modulated rewrites after the output: D4 by LFOs 0 (left) and 2 (right), D8 by 1 and 3.
    const float rs = s.rateRatio;
    const DelaySegment* modulated[2] { &d4, &d8 };
    for (int j = 0; j < 2; ++j)
    {
        const auto& seg = *modulated[j];
        for (int ch = 0; ch < 2; ++ch)
        {
            float m = (s.lfos[j + 2 * ch].value + 1.0f) * rs;
            if (m > maxModulatedOffset)
                m = maxModulatedOffset;
            write (seg.start + t11.length, ch, s.readInterpolated (seg.start, m, ch));
        }
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    // Overflow from huge finite input must not stay in the ring: start again from silence.
    if (! isFinitePair (s.outLeft, s.outRight))
    {
        s.clearPool (requiredLength);
        s.outLeft = s.outRight = 0.0f;
    }
}
