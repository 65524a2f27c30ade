#pragma once

#include "algorithms/RingAlgorithm.h"
#include "algorithms/SkynetTank.h"

namespace corvantis
{

/**
    "SHIMUP2": the SKYNET1 reverberator with an octave-up transposer loop in front. The
    transposer reads its own segment (D8), whose input is the dry signal plus the transposed
    output, so every pass adds one more octave. Uses ramp 0 of its slot.
*/
class AlgoShim2 final : public RingAlgorithm<AlgoShim2, SkynetTank>
{
public:
    AlgoShim2() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Ramp 0's frequency in Hz: one frame per call gained on the ring, one octave up. */
    float rampFrequency = octaveUpRate;
};

// Instantiated in AlgoShim2.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoShim2, SkynetTank>;

} // namespace corvantis
