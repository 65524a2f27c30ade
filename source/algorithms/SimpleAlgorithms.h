#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/** "CLEAN CRUSH": the input delayed by one update; with WARP it becomes a sample-and-hold. */
class AlgoWarp final : public RingAlgorithm<AlgoWarp>
{
public:
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame on a playable slot (DECAY unused): the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;
};

// Instantiated in SimpleAlgorithms.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoWarp>;

constexpr uint32_t noiseTaps = 0xD80000u;
constexpr float gateThreshold = 1.52587890625e-05f; // 2^-16

/** "WHITE NOISE": quiet noise from a 24-bit Galois LFSR, gated on by the input and fading after it. */
class AlgoNoise final : public AbstractAlgo
{
public:
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay: the step process and processRun share. */
    void processFrame (float left, float right, float decay) noexcept;

    /** One step of the noise register. */
    static uint32_t nextNoise (uint32_t s) noexcept
    {
        const uint32_t shifted = (s >> 1) & 0x7FFFFFu;
        return (s & 1u) != 0 ? shifted ^ noiseTaps : shifted;
    }

    float envelope = 0.0f;
    float gate = 0.0f;
};

/** "SILENCE": drops its corner of the X/Y blend. */
class AlgoSilence final : public AbstractAlgo
{
public:
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay: the step process and processRun share. */
    void processFrame (float left, float right, float decay) noexcept;
};

} // namespace corvantis
