#pragma once

#include "algorithms/RingAlgorithm.h"

#include <limits>

namespace corvantis
{

constexpr int pingpongTapCount = 51;

/**
    "REVERDOX": four A(0.6) diffusers into a two-second segment read by 51 fixed taps whose
    positions stretch with the smoothed DECAY; the tap sum, low-passed at 1440 Hz, is the output
    and the feedback. The feedback is scaled by a DECAY gain and by a gate that falls only after a
    long silence.

    The damped tap sum gains up to tapLoopPeak, so a gain of 0.456 DECAY would take the loop past
    unity above DECAY 78 and a tail would swell after its input stopped. The gain therefore bends
    above DECAY 75 (feedbackGain) and holds the loop at or below maxLoopGain per round trip. The
    feedback also passes a soft limit, exactly the identity up to feedbackKnee, below feedbackCeiling.
*/
class AlgoPingpong final : public RingAlgorithm<AlgoPingpong>
{
public:
    AlgoPingpong() noexcept;

    /** Binds, computes the damping coefficient, clears the damping state and lays out the delays. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Feedback gain for the smoothed DECAY d (0..1): 0.456 d up to DECAY 75, then a smaller slope up
        to maxLoopGain / tapLoopPeak at DECAY 100. */
    static float feedbackGain (float d) noexcept;

    /** Largest loop gain per round trip, at DECAY 100 with the gate open. */
    static constexpr float maxLoopGain = 0.997f;
    /** Largest gain of the tap sum after the 1440 Hz damping, over frequency, at every spread and at
        44.1 to 192 kHz: 2.818 (the worst frequency lies near 150 Hz / smoothed DECAY). */
    static constexpr float tapLoopPeak = 2.82f;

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
    /** Each tap's float offset from the write index: twice its pool position in the long segment. */
    uint32_t tapOffsets[pingpongTapCount] {};
    /** The stretch scaledTapPositions and tapOffsets were computed for; NaN until the first call after a prepare. */
    float scaledStretch = std::numeric_limits<float>::quiet_NaN();
};

// Instantiated in AlgoPingpong.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoPingpong>;

} // namespace corvantis
