#include "algorithms/AlgoSpring3.h"

#include "algorithms/SampleHygiene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace corvantis
{

namespace
{
constexpr float chainGain = 0.85f;
constexpr float diffuserGain = 0.6f;
constexpr float branchGain = 0.6f;
constexpr float crossGain = 0.85f;
constexpr float outputGain = 1.75f;
constexpr float modulatedStoreFrames = 138.0f; // at 48 kHz, truncated after scaling

// The right channel's diffusers read this many frames short of the end, at every sample rate.
constexpr uint32_t diffuserRightShort[4] { 25u, 21u, 8u, 4u };

constexpr int branch1Allpass = 4;
constexpr int branch1Delay = 5;
constexpr int branch2Allpass = 6;
constexpr int branch2Delay = 7;
constexpr int firstChainStage = 8;
} // namespace

const float AlgoSpring3::designLengths[canSegmentCount] {
    80.0f, 40.0f, 20.0f, 10.0f,                                           // diffusers
    3823.0f, 1584.0f, 4731.0f, 1968.0f,                                   // tank
    51.0f, 48.0f, 46.0f, 44.0f, 42.0f, 40.0f, 38.0f, 36.0f, 34.0f, 32.0f, // chain 1..10
    31.0f, 29.0f, 27.0f, 26.0f, 24.0f, 23.0f, 21.0f, 20.0f, 18.0f, 17.0f, // chain 11..20
    16.0f, 14.0f, 13.0f, 12.0f, 11.0f, 10.0f, 9.0f, 8.0f, 7.0f, 6.0f,     // chain 21..30
    6.0f, 5.0f, 4.0f, 4.0f, 3.0f, 3.0f, 2.0f, 2.0f, 1.0f, 1.0f            // chain 31..40
};

void AlgoSpring3::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);

    // 1.266 Hz and 1.71 Hz as C = f 2^32 / 48000; depths 47 and 43 frames at 48 kHz.
    setupLfos (113279.765625f, 47.0f, 153008.21875f, 43.0f);

    // Truncated lengths, laid end to end one frame apart.
    uint32_t running = 0;
    for (int k = 0; k < canSegmentCount; ++k)
    {
        canSegments[k].start = running;
        canSegments[k].end = running + static_cast<uint32_t> (rateRatio * designLengths[k]);
        running = canSegments[k].end + 1u;
    }
    requiredLength = running;

    modulatedStore = static_cast<uint32_t> (modulatedStoreFrames * rateRatio);
    // Frames past the store position are copies stored earlier: reading them would re-circulate
    // stale values (excursion r^2 x 47 passes 138 r above about 140 kHz).
    modulatedReadLimit = static_cast<float> (std::max (modulatedStore, 1u) - 1u);
}

void AlgoSpring3::process (float left, float right) noexcept
{
    const float d = currentDecay();
    const float g = (0.6375f * d + 0.3625f) * 1.157f;
    const float a = 1.0f - 0.92f * d;

    AlgoSlot& s = slot();
    s.advance();

    float* const buffer = s.buffer.get();
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t base = s.writeIndex;
    // Float index of the left sample at pool position p; the right sample follows it.
    const auto at = [base, mask] (uint32_t p) noexcept { return (base + 2u * p) & mask; };

    const float xL = a * left;
    const float xR = a * right;

    // Chain: forty A(0.85) stages in series, both channels read at the segment's end.
    float uL = xL;
    float uR = xR;
    for (int k = firstChainStage; k < canSegmentCount; ++k)
    {
        const uint32_t e = at (canSegments[k].end);
        const float dL = buffer[e];
        const float dR = buffer[e + 1u];
        const float vL = uL + chainGain * dL;
        const float vR = uR + chainGain * dR;
        const uint32_t w = at (canSegments[k].start);
        buffer[w] = cleanStored (vL);
        buffer[w + 1u] = cleanStored (vR);
        uL = dL - chainGain * vL;
        uR = dR - chainGain * vR;
    }
    float sL = uL - 0.25f * xL;
    float sR = uR - 0.25f * xR;

    // Diffusers: A(0.6) S0..S3; the right channel reads short of the end; both reads before the write.
    for (int k = 0; k < 4; ++k)
    {
        const float dL = buffer[at (canSegments[k].end)];
        const float dR = buffer[at (canSegments[k].end - diffuserRightShort[k]) + 1u];
        const float vL = sL + diffuserGain * dL;
        const float vR = sR + diffuserGain * dR;
        const uint32_t w = at (canSegments[k].start);
        buffer[w] = cleanStored (vL);
        buffer[w + 1u] = cleanStored (vR);
        sL = dL - diffuserGain * vL;
        sR = dR - diffuserGain * vR;
    }

    const CanSegment& s4 = canSegments[branch1Allpass];
    const CanSegment& s5 = canSegments[branch1Delay];
    const CanSegment& s6 = canSegments[branch2Allpass];
    const CanSegment& s7 = canSegments[branch2Delay];

    // Branch 1: fed back from S7's end, B(0.6) S4, into S5.
    float w1L, w1R;
    {
        const uint32_t f = at (s7.end);
        const float inL = sL + crossGain * buffer[f];
        const float inR = sR + crossGain * buffer[f + 1u];
        const uint32_t e = at (s4.end);
        const float dL = buffer[e];
        const float dR = buffer[e + 1u];
        const float vL = inL - branchGain * dL;
        const float vR = inR - branchGain * dR;
        const uint32_t w = at (s4.start);
        buffer[w] = cleanStored (vL);
        buffer[w + 1u] = cleanStored (vR);
        w1L = cleanStored (g * (dL + branchGain * vL));
        w1R = cleanStored (g * (dR + branchGain * vR));
        const uint32_t o = at (s5.start);
        buffer[o] = w1L;
        buffer[o + 1u] = w1R;
    }

    // Branch 2: fed back from S5's end (after branch 1's write), A(0.6) S6, into S7.
    float w2L, w2R;
    {
        const uint32_t f = at (s5.end);
        const float inL = sL + crossGain * buffer[f];
        const float inR = sR + crossGain * buffer[f + 1u];
        const uint32_t e = at (s6.end);
        const float dL = buffer[e];
        const float dR = buffer[e + 1u];
        const float vL = inL + branchGain * dL;
        const float vR = inR + branchGain * dR;
        const uint32_t w = at (s6.start);
        buffer[w] = cleanStored (vL);
        buffer[w + 1u] = cleanStored (vR);
        w2L = cleanStored (g * (dL - branchGain * vL));
        w2R = cleanStored (g * (dR - branchGain * vR));
        const uint32_t o = at (s7.start);
        buffer[o] = w2L;
        buffer[o + 1u] = w2R;
    }

    s.outLeft = cleanStored (outputGain * (w1L + w2L));
    s.outRight = cleanStored (outputGain * (w1R + w2R));

    // Modulated reads with the values the previous call's ticks left, stored at trunc (138 r).
    const float rs = s.rateRatio;
    const float limit = modulatedReadLimit;
    const auto modulate = [&] (const CanSegment& seg, float valueL, float valueR) noexcept
    {
        const float value[2] { valueL, valueR };
        const uint32_t store = at (seg.start + modulatedStore);
        for (uint32_t c = 0; c < 2u; ++c)
        {
            const float m = std::min (rs * value[c], limit);
            const auto i = static_cast<uint32_t> (static_cast<int32_t> (m));
            const float f = m - static_cast<float> (i);
            const float read = (1.0f - f) * buffer[at (seg.start + i) + c] + f * buffer[at (seg.start + i + 1u) + c];
            buffer[store + c] = cleanStored (read);
        }
    };
    modulate (s5, s.lfos[0].value, s.lfos[2].value);
    modulate (s7, s.lfos[1].value, s.lfos[3].value);

    s.tickLfo (0);
    s.tickLfo (1);
    s.tickLfo (2);
    s.tickLfo (3);
}

} // namespace corvantis
