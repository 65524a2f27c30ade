#include "algorithms/AlgoShimnew.h"

#include "algorithms/SampleHygiene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float designLengths[18] { 449.0f, 471.0f, 619.0f, 801.0f, 1463.0f, 115.0f, 1463.0f, 169.0f, 1170.0f,
                                    414.0f, 1463.0f, 640.0f, 2799.0f, 2485.0f, 2673.0f, 2859.0f, 5120.0f, 5120.0f };
constexpr float tapLengths[8] { 35.0f, 41.0f, 48.0f, 54.0f, 1807.0f, 1946.0f, 1498.0f, 2784.0f };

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
    for (int i = 0; i < 18; ++i)
        registerSegment (d[i], designLengths[i]);
    for (int i = 0; i < 8; ++i)
        registerTap (t[i], tapLengths[i]);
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

float AlgoShimnew::modulatedRead (const DelaySegment& s, float lfoValue, float slotRatio, int channel) noexcept
{
    // The read stays inside the segment; the limit only acts above about 790 kHz.
    const float m = std::min ((lfoValue + 1.0f) * slotRatio, static_cast<float> (s.length - 1u));
    return slot().readInterpolated (s.start, m, channel);
}

void AlgoShimnew::clearState() noexcept
{
    slot().clearPool (requiredLength);
    outputLowPassState[0] = outputLowPassState[1] = 0.0f;
    inputHighPassState[0] = inputHighPassState[1] = 0.0f;
}

void AlgoShimnew::process (float left, float right) noexcept
{
    // An unprepared slot has no rate and no ring to run in.
    if (! slotIsPlayable())
    {
        outputSilence();
        return;
    }

    auto& s = slot();

    const float decay = currentDecay();
    const float gn = (0.11f * decay + 0.89f) * justBelowOne;
    const float a = 1.0f - 0.7f * decay;

    s.advance();

    const float x[2] { (0.5f * left) * a, (0.5f * right) * a };
    writeStart (d[16], 0, x[0]);
    writeStart (d[16], 1, x[1]);

    // Two octave-up transposers in series: the second transposes the first one's output.
    s.readTransposed (d[16].start, s.pitchRamps[0].position);
    const float p1[2] { s.scratch[0], s.scratch[3] };
    writeStart (d[17], 0, p1[0]);
    writeStart (d[17], 1, p1[1]);

    s.readTransposed (d[17].start, s.pitchRamps[1].position);
    const float p2[2] { s.scratch[0], s.scratch[3] };

    const float rs = s.rateRatio;
    float output[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        const float sh = 0.8f * p2[ch] + 0.7f * p1[ch];

        float& hp = inputHighPassState[ch];
        hp = (x[ch] - hp) * inputHighPassCoefficient + hp;
        hp = flushSubnormal (hp);
        float v = (x[ch] - hp) + 0.25f * sh;

        for (int k = 0; k < 4; ++k)
            v = allpassB (d[k], endFor (d[k], ch, t[k].length), ch, v, allpassGain);
        const float diffused = v;

        // Modulated transfers into the stages' short segments, before this call's stage writes.
        const float lfoA = s.lfos[ch == 0 ? 0 : 2].value;
        const float lfoB = s.lfos[ch == 0 ? 1 : 3].value;
        writeStart (d[5], ch, modulatedRead (d[4], lfoA, rs, ch));
        writeStart (d[7], ch, modulatedRead (d[6], lfoA, rs, ch));
        writeStart (d[9], ch, modulatedRead (d[8], lfoB, rs, ch));
        writeStart (d[11], ch, modulatedRead (d[10], lfoB, rs, ch));

        // Four stages: form-B all-pass from P through the transfer to Q.end, then delay O.
        for (int k = 0; k < 4; ++k)
        {
            const auto& p = d[4 + 2 * k];
            const auto& q = d[5 + 2 * k];
            const auto& o = d[12 + k];
            const auto& previous = d[12 + (k + 3) % 4];

            const float u = gn * readEnd (previous, ch);
            float y = allpassB (p, q.end, ch, u, allpassGain);
            if (k == 0)
                y = y + diffused;
            writeStart (o, ch, std::min (std::max (y, -stageLimit), stageLimit));
        }

        const float o = 0.45f * read (d[12].start + t[4].length, ch) + 0.45f * read (d[13].start + t[5].length, ch)
                      + 0.45f * read (d[14].start + t[6].length, ch) + 0.45f * read (d[15].start + t[7].length, ch);
        float& lp = outputLowPassState[ch];
        lp = (o - lp) * outputLowPassCoefficient + lp;
        lp = flushSubnormal (lp);
        output[ch] = 2.0f * (1.4f * lp);
    }

    // An overflow anywhere in the ring reaches the output: start again from silence.
    if (! isFiniteSample (output[0]) || ! isFiniteSample (output[1]))
    {
        clearState();
        output[0] = output[1] = 0.0f;
    }

    s.outLeft = output[0];
    s.outRight = output[1];

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
    s.updateRamp (0);
    s.updateRamp (1);
}
