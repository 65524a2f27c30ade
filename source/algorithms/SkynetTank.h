#pragma once

#include "algorithms/AbstractAlgo.h"
#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"
#include "dsp/StereoLanes.h"

#include <cfloat>
#include <cmath>

namespace corvantis
{

/** Rates (C = f * 2^32 / 48000) and depths (frames at 48 kHz) of LFOs 0/2 and 1/3. */
struct TankLfoDesign
{
    float c02, depth02, c13, depth13;
};

/**
    The reverberator that SKYNET1, SHIMUP2 and SHIMDOWN share: four form-A diffusers in series,
    then two cross-coupled branches, each an all-pass and a long segment whose read position the
    slot's LFOs modulate. The shimmer variants add a transposer segment (D8) in front.

    Everything here runs on the audio thread except the constructor; nothing allocates or locks.
*/
class SkynetTank : public AbstractAlgo
{
public:
    void update() noexcept override {}

    // Registered in this order: D0..D7, then D8 for the shimmers, then T0..T4.
    DelaySegment diffuser[4];        // D0..D3
    DelaySegment branch1AllPass;     // D4
    DelaySegment branch1Long;        // D5, modulated
    DelaySegment branch2AllPass;     // D6
    DelaySegment branch2Long;        // D7, modulated
    DelaySegment transposerSegment;  // D8, shimmers only
    DelayTap diffuserShort[4];       // T0..T3: the right channel reads short of the diffusers' ends
    DelayTap modulationTap;          // T4: where the modulated reads are stored in D5 and D7

    /** Largest offset of a modulated read: it must stay before the position it overwrites. */
    float modulationLimit = 0.0f;

    /** The shimmers' transposer loop: state of its 1860 Hz one-pole low-pass, left and right. */
    float boostState[2] {};
    float boostCoefficient = 0.0f;

protected:
    /** Registers the delays; rightShort are T0..T3 in frames at 48 kHz. */
    SkynetTank (const float (&rightShort)[4], bool withTransposer) noexcept;

    /** Binding, LFOs 0..3, layout and taps: the prepare steps all three algorithms share. */
    void prepareTank (DspEngine& engine, AlgoSlot* slots, int slotIndex, const TankLfoDesign& lfos) noexcept;

    /** The shimmers' transposer loop: the 1860 Hz low-pass from silence, and ramp 0's increment at
        rampFrequency Hz (only the increment: the ramp runs on from wherever the slot's ramp stands). */
    void prepareTransposerLoop (float rampFrequency) noexcept;

    /** Writes q plus its 1860 Hz low-passed copy into the transposer segment, so lows pass the loop
        with twice the gain of highs. */
    void feedTransposer (StereoLanes q) noexcept
    {
        auto boost = StereoLanes::loadPair (boostState);
        boost = smoothOnePole (boost, q, StereoLanes::both (boostCoefficient)).flushed();
        boost.storePair (boostState);
        (q + boost).flushed().storeFrame (frameAt (transposerSegment.start));
    }

    /** Tank gain for DECAY d (0..1): (0.6375 d + 0.3625) * scale. */
    static float tankGain (float d, float scale) noexcept { return (0.6375f * d + 0.3625f) * scale; }

    /** Diffusers on x, then both branches, both channels at once; returns w1 + w2. */
    forcedinline StereoLanes diffuseAndTank (StereoLanes x, float g, float allPassGain, float crossFeedback) noexcept
    {
        return diffuseAndTank (FrameRings<1> { { slot().view() } }, x, g, allPassGain, crossFeedback);
    }

    /**
        The ring as each frame of a lane type sees it: frames[0] for lanes 0 and 1, frames[1] for
        lanes 2 and 3 (of the frame just above, one turn earlier).
    */
    template <size_t frameCount>
    struct FrameRings
    {
        RingView frames[frameCount];

        /** The lanes' frames at pool position p: frames[0]'s, the others' just above it. */
        float* frame (uint32_t p) const noexcept { return frames[0].frame (p); }
        /** Lane k's sample at pool position p. */
        float sample (uint32_t p, int lane) const noexcept { return *frames[static_cast<size_t> (lane / 2)].sample (p, lane % 2); }
    };

    /** diffuseAndTank on one frame (StereoLanes, FrameRings<1>) or two (FramePairLanes, FrameRings<2>). */
    template <typename Lanes, typename Rings>
    Lanes diffuseAndTank (const Rings& ring, Lanes x, float g, float allPassGain, float crossFeedback) noexcept;

    /** The modulated reads of D5 and D7 stored at T4; values[b] are long segment b's LFO values, each frame's left and right. */
    template <typename Lanes, typename Rings>
    void storeModulatedReads (const Rings& ring, const Lanes (&values)[2]) noexcept;

    /** The ring frame (left, then right) at pool position p. */
    float* frameAt (uint32_t p) noexcept { return &slot().at (p, 0); }

    /** Stores the modulated reads of D5 and D7 at T4 and ticks LFOs 0..3. */
    void modulateAndTick() noexcept;
};

template <typename Lanes, typename Rings>
forcedinline Lanes SkynetTank::diffuseAndTank (const Rings& ring, Lanes x, float g, float allPassGain, float crossFeedback) noexcept
{
    const auto gain = Lanes::both (allPassGain);

    // Form A diffusers; the right channel reads short of each end.
    Lanes y = x;
    for (int k = 0; k < 4; ++k)
    {
        const auto& segment = diffuser[k];
        const auto d = Lanes::pick (Lanes::loadFrame (ring.frame (segment.end)), Lanes::loadFrame (ring.frame (segment.end - diffuserShort[k].length)));
        const auto v = (y + gain * d).flushed();
        v.storeFrame (ring.frame (segment.start));
        y = d - gain * v;
    }
    const Lanes diffused = y;
    const auto feedback = Lanes::both (crossFeedback);
    const auto tankGain = Lanes::both (g);

    // Branch 1: form B all-pass, then the long segment.
    const auto u1 = diffused + feedback * Lanes::loadFrame (ring.frame (branch2Long.end));
    const auto d1 = Lanes::loadFrame (ring.frame (branch1AllPass.end));
    const auto v1 = (u1 - gain * d1).flushed();
    v1.storeFrame (ring.frame (branch1AllPass.start));
    const auto w1 = (tankGain * (d1 + gain * v1)).flushed();
    w1.storeFrame (ring.frame (branch1Long.start));

    // Branch 2: form A all-pass, then the long segment.
    const auto u2 = diffused + feedback * Lanes::loadFrame (ring.frame (branch1Long.end));
    const auto d2 = Lanes::loadFrame (ring.frame (branch2AllPass.end));
    const auto v2 = (u2 + gain * d2).flushed();
    v2.storeFrame (ring.frame (branch2AllPass.start));
    const auto w2 = (tankGain * (d2 - gain * v2)).flushed();
    w2.storeFrame (ring.frame (branch2Long.start));

    return w1 + w2;
}

template <typename Lanes, typename Rings>
forcedinline void SkynetTank::storeModulatedReads (const Rings& ring, const Lanes (&values)[2]) noexcept
{
    const auto rs = Lanes::both (slot().rateRatio);
    const auto limit = Lanes::both (modulationLimit);
    const DelaySegment* const longSegment[2] { &branch1Long, &branch2Long };
    for (int b = 0; b < 2; ++b)
    {
        // The slot's linear interpolation from start + m, one offset m per lane.
        const uint32_t start = longSegment[b]->start;
        const auto m = Lanes::minimum (rs * values[b], limit);
        uint32_t whole[Lanes::laneCount];
        const auto f = m - m.truncated (whole);
        const auto a0 = Lanes::fromEach ([&] (int k) noexcept { return ring.sample (start + whole[k], k); });
        const auto a1 = Lanes::fromEach ([&] (int k) noexcept { return ring.sample (start + whole[k] + 1u, k); });
        ((Lanes::both (1.0f) - f) * a0 + f * a1).flushed().storeFrame (ring.frame (start + modulationTap.length));
    }
}

forcedinline void SkynetTank::modulateAndTick() noexcept
{
    // LFO 0 (left) and 2 (right) move D5's read, LFO 1 (left) and 3 (right) D7's.
    auto& s = slot();
    const StereoLanes values[2] { StereoLanes::of (s.lfos[0].value, s.lfos[2].value), StereoLanes::of (s.lfos[1].value, s.lfos[3].value) };
    storeModulatedReads (FrameRings<1> { { s.view() } }, values);

    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
}

} // namespace corvantis
