#include "algorithms/SkynetTank.h"

#include "engine/DspEngine.h"

namespace
{
constexpr float diffuserLengths[4] { 179.0f, 443.0f, 810.0f, 1351.0f };
constexpr float transposerLength = 5120.0f; // covers the transposer's 4096-frame window and its 256-frame fade
constexpr float modulationTapLength = 138.0f;

bool isFinite (float x) noexcept
{
    return std::abs (x) <= FLT_MAX;
}
} // namespace

SkynetTank::SkynetTank (const float (&rightShort)[4], bool withTransposer) noexcept
{
    for (int k = 0; k < 4; ++k)
        registerSegment (diffuser[k], diffuserLengths[k]);
    registerSegment (branch1AllPass, 6039.0f);
    registerSegment (branch1Long, 16845.0f);
    registerSegment (branch2AllPass, 7519.0f);
    registerSegment (branch2Long, 13526.0f);
    if (withTransposer)
        registerSegment (transposerSegment, transposerLength);

    for (int k = 0; k < 4; ++k)
        registerTap (diffuserShort[k], rightShort[k]);
    registerTap (modulationTap, modulationTapLength);
}

void SkynetTank::prepareTank (DspEngine& e, AlgoSlot* s, int index, const TankLfoDesign& lfos) noexcept
{
    bind (e, s, index);
    setupLfos (lfos.c02, lfos.depth02, lfos.c13, lfos.depth13);
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);

    // Positions 0..T4 of a long segment hold its unmodulated input; beyond T4 lie values the
    // modulated read has already stored. Reading there would copy them again and feed the tank
    // energy: the depth grows with r^2 and gets there from about 68 kHz (76 kHz for SHIMDOWN).
    modulationLimit = modulationTap.length > 0u ? static_cast<float> (modulationTap.length - 1u) : 0.0f;
}


float SkynetTank::diffuseAndTank (int ch, float x, float g, float allPassGain, float crossFeedback) const noexcept
{
    float y = x;
    for (int k = 0; k < 4; ++k)
        y = allPassA (diffuser[k], endFor (diffuser[k], ch, diffuserShort[k].length), ch, y, allPassGain);
    const float s = y;

    const float u1 = s + crossFeedback * readEnd (branch2Long, ch);
    const float w1 = flush (g * allPassB (branch1AllPass, branch1AllPass.end, ch, u1, allPassGain));
    writeStart (branch1Long, ch, w1);

    const float u2 = s + crossFeedback * readEnd (branch1Long, ch);
    const float w2 = flush (g * allPassA (branch2AllPass, branch2AllPass.end, ch, u2, allPassGain));
    writeStart (branch2Long, ch, w2);

    return w1 + w2;
}

bool SkynetTank::writeOutput (float left, float right) const noexcept
{
    auto& s = slot();
    if (isFinite (left) && isFinite (right))
    {
        s.outLeft = left;
        s.outRight = right;
        return true;
    }

    s.clearPool (requiredLength);
    s.outLeft = 0.0f;
    s.outRight = 0.0f;
    return false;
}

void SkynetTank::modulateAndTick() const noexcept
{
    auto& s = slot();
    const float rs = s.rateRatio;
    const uint32_t tap = modulationTap.length;

    // LFO 0 (left) and 2 (right) move D5's read, LFO 1 (left) and 3 (right) D7's.
    const DelaySegment* const longSegment[2] { &branch1Long, &branch2Long };
    for (int b = 0; b < 2; ++b)
    {
        const auto& seg = *longSegment[b];
        for (int ch = 0; ch < 2; ++ch)
        {
            float m = rs * s.lfos[b + 2 * ch].value;
            m = m < modulationLimit ? m : modulationLimit;
            write (seg.start + tap, ch, flush (s.readInterpolated (seg.start, m, ch)));
        }
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
}
