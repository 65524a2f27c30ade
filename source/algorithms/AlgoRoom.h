#pragma once

#include "algorithms/AbstractAlgo.h"

/**
    "CELL": a dense room. Four short all-pass diffusers feed a ring of four stages (two all-passes
    and a delay each, the last feeding the first); an early-reflection delay taken after the second
    diffuser adds three taps. Seven taps make the output, the same taps for both channels. Two ring
    all-passes are swept by the slot's LFOs. DECAY sets the input level and the ring gain.

    Everything CELL remembers lies in its slot: the ring and the LFOs.
*/
class AlgoRoom : public AbstractAlgo
{
public:
    AlgoRoom() noexcept;

    /** Binds to the slot, sets up LFOs 0..3 and lays out the delays; touches neither ring nor LFO phases. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One stereo frame; the channels never mix. */
    void process (float left, float right) noexcept override;

    // D0..D3 diffusers, D4..D11 the all-pass pairs of ring stages 1..4, D12..D15 the stage delays,
    // D16 the early-reflection delay.
    DelaySegment d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16;
    // T0..T3 right-channel shortenings of the diffusers, T4..T10 output taps, T11 the rewrite position.
    DelayTap t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11;

private:
    // Largest modulated-read offset, frames: the read stays below the rewrite position T11.
    float maxModulatedOffset = 0.0f;
};
