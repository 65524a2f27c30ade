#pragma once

#include "algorithms/AbstractAlgo.h"

constexpr int pingpongTapCount = 51;

/**
    "REVERDOX": four A(0.6) diffusers into a two-second segment read by 51 fixed taps whose
    positions stretch with the smoothed DECAY; the tap sum, low-passed at 1440 Hz, is the output
    and the feedback. The feedback is scaled by 0.456 DECAY and by a gate that falls only after a
    long silence.

    The taps' loop gain reaches about 1.28 x DECAY, so the feedback passes a soft limit that is
    exactly the identity up to feedbackKnee and keeps the loop below feedbackCeiling.
*/
class AlgoPingpong : public AbstractAlgo
{
public:
    AlgoPingpong() noexcept;

    /** Binds, computes the damping coefficient, clears the damping state and lays out the delays. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One stereo frame; writes the slot's outLeft and outRight. */
    void process (float left, float right) noexcept override;

    /** The feedback limit: identity up to the knee, then a smooth bend toward the ceiling. */
    static float limitFeedback (float x) noexcept;

    static constexpr float feedbackKnee = 16.0f;    // +24 dBFS
    static constexpr float feedbackCeiling = 32.0f; // +30 dBFS

    float decaySmoothing = 0.0f;
    float feedback[2] {};
    float dampCoefficient = 0.0f;
    float dampState[2] {};
    DelaySegment d0, d1, d2, d3, d4;
    DelayTap t0, t1, t2, t3;
    float envelope = 0.0f;
    float gate = 0.0f;
    float tapPositions[pingpongTapCount] {};
    float tapGains[pingpongTapCount] {};
    float scaledTapPositions[pingpongTapCount] {};
};
