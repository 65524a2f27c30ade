#pragma once

#include "algorithms/RingAlgorithm.h"
#include "algorithms/SkynetTank.h"
#include "filters/Filters.h"

namespace corvantis
{

/**
    "SHIMDOWN": the SKYNET1 reverberator with an octave-down transposer loop in front, whose
    output passes two 5800 Hz one-pole low-passes before it is used. Uses ramp 0 of its slot.
*/
class AlgoShimdown final : public RingAlgorithm<AlgoShimdown, SkynetTank>
{
public:
    AlgoShimdown() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Gain with which each tank branch takes the other branch's long segment. */
    float crossFeedback = 0.85f;
    /** Gain of the four diffusers and both tank all-passes. */
    float allPassGain = 0.6f;
    /** Factor of the tank gain. */
    float decayScale = 1.1686f;
    /** Ramp 0's frequency in Hz: negative, the read head falls behind at half speed, one octave down. */
    float rampFrequency = octaveDownRate;
    /** In series on the transposer's output. */
    Lpf1 transposerLowPass[2] { Lpf1 (5800.0f), Lpf1 (5800.0f) };
};

// Instantiated in AlgoShimdown.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoShimdown, SkynetTank>;

} // namespace corvantis
