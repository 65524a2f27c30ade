#pragma once

#include "algorithms/SkynetTank.h"

namespace corvantis
{

/**
    "SKYNET1": a stereo reverberator. Four short all-pass diffusers, then two cross-coupled
    branches (all-pass and long modulated segment) whose loop gain follows DECAY. All audio state
    lives in the bound slot.
*/
class AlgoSkynet1 final : public SkynetTank
{
public:
    AlgoSkynet1() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void process (float left, float right) noexcept override;
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;
};

} // namespace corvantis
