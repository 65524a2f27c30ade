#pragma once

#include "algorithms/AbstractAlgo.h"
#include "algorithms/SampleHygiene.h"
#include "algorithms/StereoLanes.h"
#include "engine/OnePoleSmoothing.h"

#include <cfloat>
#include <cmath>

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
    StereoLanes diffuseAndTank (StereoLanes x, float g, float allPassGain, float crossFeedback) noexcept;

    /** The ring frame (left, then right) at pool position p. */
    float* frameAt (uint32_t p) noexcept { return &slot().at (p, 0); }

    /** Stores the modulated reads of D5 and D7 at T4 and ticks LFOs 0..3. */
    void modulateAndTick() noexcept;
};
