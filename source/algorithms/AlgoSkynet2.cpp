#include "algorithms/AlgoSkynet2.h"

#include "algorithms/SampleHygiene.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float designLengths[20] { 216.0f, 325.0f, 487.0f, 650.0f, 1727.0f, 1873.0f, 2170.0f, 1721.0f, 2578.0f, 1885.0f,
                                    2898.0f, 2022.0f, 145.0f, 145.0f, 145.0f, 145.0f, 5828.0f, 5204.0f, 4290.0f, 6509.0f };
constexpr float tapLengths[7] { 4212.0f, 3065.0f, 1807.0f, 35.0f, 41.0f, 48.0f, 54.0f };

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
    for (int i = 0; i < 20; ++i)
        registerSegment (d[i], designLengths[i]);
    for (int i = 0; i < 7; ++i)
        registerTap (t[i], tapLengths[i]);
}

void AlgoSkynet2::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    setupLfos (lfoC02, lfoDepth02, lfoC13, lfoDepth13);

    lowPassCoefficient = onePoleCoefficient (lowPassK, rateRatio);
    shelfCoefficient = onePoleCoefficient (shelfK, rateRatio);
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = shelfState[i] = 0.0f;

    layoutSegments (rateRatio);
    scaleTaps (rateRatio);
}

void AlgoSkynet2::clearState() noexcept
{
    slot().clearPool (requiredLength);
    for (int i = 0; i < 8; ++i)
        lowPassState[i] = shelfState[i] = 0.0f;
}

void AlgoSkynet2::process (float left, float right) noexcept
{
    // An unprepared slot has no rate and no ring to run in.
    if (! slotIsPlayable())
    {
        outputSilence();
        return;
    }

    auto& s = slot();

    const float decay = currentDecay();
    const float g2 = ((0.5f * decay + 0.5f) * 0.63f + 0.47f) * 0.926f;

    s.advance();

    const float inputLevel = 1.0f - 0.65f * decay;
    const float rs = s.rateRatio;
    const float input[2] { left, right };
    float output[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        // Diffusers, the right channel reading a few frames short.
        float x = inputLevel * input[ch];
        for (int k = 0; k < 4; ++k)
            x = allpassB (d[k], endFor (d[k], ch, t[3 + k].length), ch, x, diffuserGain);
        const float diffused = x;

        // Modulated copies into the first all-passes' long segments, read at 1 + rs * lfo. Above
        // about 68 kHz the reach (which grows with rs^2) passes into the next segment; the tank
        // still decays there, and that is how the algorithm sounds at those rates.
        const float lfoSlow = s.lfos[ch == 0 ? 0 : 2].value;
        const float lfoFast = s.lfos[ch == 0 ? 1 : 3].value;
        for (int k = 0; k < 4; ++k)
            writeStart (d[4 + k], ch, s.readInterpolated (d[12 + k].start + 1u, rs * (k < 2 ? lfoSlow : lfoFast), ch));

        const DelaySegment* stageDelay[4] { &d[17], &d[18], &d[19], &d[16] };
        float z[4];
        float u = readEnd (d[16], ch) + diffused;

        for (int k = 0; k < 4; ++k)
        {
            if (k > 0)
                u = readEnd (*stageDelay[k - 1], ch);

            const float y = allpassA (d[12 + k], d[4 + k].end, ch, u, firstAllpassGain);
            const float y2 = allpassA (d[8 + k], d[8 + k].end, ch, y, secondAllpassGain);
            const float w = g2 * y2;

            const int state = 2 * k + ch;
            float ls = lowPassState[state];
            ls = (w - ls) * lowPassCoefficient + ls;
            lowPassState[state] = ls;
            const float p = w - (w - ls);

            float ss = shelfState[state];
            ss = (p - ss) * shelfCoefficient + ss;
            shelfState[state] = ss;
            z[k] = p - 0.5f * ss;

            writeStart (*stageDelay[k], ch, z[k]);
        }

        float sum = 0.0f;
        sum += 0.8f * z[0];
        sum += 0.8f * z[1];
        sum += 1.5f * read (d[19].start + t[0].length, ch);
        sum += 1.1f * read (d[17].start + t[1].length, ch);
        sum += 1.1f * read (d[16].start + t[2].length, ch);
        output[ch] = 1.25f * sum;
    }

    // An overflow anywhere in the tank reaches the output: start again from silence.
    if (! isFiniteSample (output[0]) || ! isFiniteSample (output[1]))
    {
        clearState();
        output[0] = output[1] = 0.0f;
    }

    s.outLeft = output[0];
    s.outRight = output[1];

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
}
