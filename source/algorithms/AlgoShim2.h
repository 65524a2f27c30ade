#pragma once

#include "algorithms/SkynetTank.h"

namespace corvantis
{

/**
    "SHIMUP2": the SKYNET1 reverberator with an octave-up transposer loop in front. The
    transposer reads its own segment (D8), whose input is the dry signal plus the transposed
    output, so every pass adds one more octave. Uses ramp 0 of its slot.
*/
class AlgoShim2 final : public SkynetTank
{
public:
    AlgoShim2() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void process (float left, float right) noexcept override;
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Ramp 0's frequency in Hz: one frame per call gained on the ring, one octave up. */
    float rampFrequency = octaveUpRate;
};

} // namespace corvantis
