#include "algorithms/SkynetTank.h"

#include "engine/DspEngine.h"

namespace
{
constexpr float diffuserLengths[4] { 179.0f, 443.0f, 810.0f, 1351.0f };
constexpr float transposerLength = 5120.0f; // covers the transposer's 4096-frame window and its 256-frame fade
constexpr float modulationTapLength = 138.0f;
constexpr float boostK = 11686.725f; // 2 pi 1860 Hz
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

void SkynetTank::prepareTransposerLoop (float rampFrequency) noexcept
{
    boostCoefficient = onePoleCoefficient (boostK, rateRatio);
    boostState[0] = boostState[1] = 0.0f;
    slot().pitchRamps[0].increment = rampIncrement (rampFrequency, slot().rateRatio);
}

StereoLanes SkynetTank::diffuseAndTank (StereoLanes x, float g, float allPassGain, float crossFeedback) noexcept
{
    const auto ring = slot().view();
    const auto gain = StereoLanes::both (allPassGain);

    // Form A diffusers; the right channel reads short of each end.
    StereoLanes y = x;
    for (int k = 0; k < 4; ++k)
    {
        const auto& segment = diffuser[k];
        const auto d = StereoLanes::loadPair (ring.sample (segment.end, 0), ring.sample (segment.end - diffuserShort[k].length, 1));
        const auto v = (y + gain * d).flushed();
        v.storeFrame (ring.frame (segment.start));
        y = d - gain * v;
    }
    const StereoLanes diffused = y;
    const auto feedback = StereoLanes::both (crossFeedback);
    const auto tankGain = StereoLanes::both (g);

    // Branch 1: form B all-pass, then the long segment.
    const auto u1 = diffused + feedback * StereoLanes::loadFrame (ring.frame (branch2Long.end));
    const auto d1 = StereoLanes::loadFrame (ring.frame (branch1AllPass.end));
    const auto v1 = (u1 - gain * d1).flushed();
    v1.storeFrame (ring.frame (branch1AllPass.start));
    const auto w1 = (tankGain * (d1 + gain * v1)).flushed();
    w1.storeFrame (ring.frame (branch1Long.start));

    // Branch 2: form A all-pass, then the long segment.
    const auto u2 = diffused + feedback * StereoLanes::loadFrame (ring.frame (branch1Long.end));
    const auto d2 = StereoLanes::loadFrame (ring.frame (branch2AllPass.end));
    const auto v2 = (u2 + gain * d2).flushed();
    v2.storeFrame (ring.frame (branch2AllPass.start));
    const auto w2 = (tankGain * (d2 - gain * v2)).flushed();
    w2.storeFrame (ring.frame (branch2Long.start));

    return w1 + w2;
}

void SkynetTank::modulateAndTick() noexcept
{
    auto& s = slot();
    const auto ring = s.view();
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto limit = StereoLanes::both (modulationLimit);
    const uint32_t tap = modulationTap.length;

    // LFO 0 (left) and 2 (right) move D5's read, LFO 1 (left) and 3 (right) D7's.
    const DelaySegment* const longSegment[2] { &branch1Long, &branch2Long };
    for (int b = 0; b < 2; ++b)
    {
        const auto& seg = *longSegment[b];
        const auto m = StereoLanes::minimum (rs * StereoLanes::of (s.lfos[b].value, s.lfos[b + 2].value), limit);
        readInterpolated (ring, seg.start, m).flushed().storeFrame (ring.frame (seg.start + tap));
    }

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
}
