#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/**
    "CELL": a dense room. Four short all-pass diffusers feed a ring of four stages (two all-passes
    and a delay each, the last feeding the first); an early-reflection delay taken after the second
    diffuser adds three taps. Seven taps make the output, the same taps for both channels. Two ring
    all-passes are swept by the slot's LFOs. DECAY sets the input level and the ring gain.

    Everything CELL remembers lies in its slot: the ring and the LFOs.
*/
class AlgoRoom final : public RingAlgorithm<AlgoRoom>
{
public:
    AlgoRoom() noexcept;

    /** Binds to the slot, sets up LFOs 0..3 and lays out the delays; touches neither ring nor LFO phases. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame at DECAY decay on a playable slot (the channels never mix): the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    DelaySegment diffuser[4];          // D0..D3
    DelaySegment stageAllPass[4][2];   // D4..D11: the two all-passes of ring stages 1..4; D4 and D8 modulated
    DelaySegment stageDelay[4];        // D12..D15: the delays of ring stages 1..4
    DelaySegment earlyDelay;           // D16: early reflections, written after the second diffuser
    DelayTap diffuserShort[4];         // T0..T3: the right channel reads short of the diffusers' ends
    DelayTap outputTap[7];             // T4..T10: on D12..D15 and three on D16
    DelayTap modulationTap;            // T11: where the modulated reads are stored in D4 and D8

private:
    // Largest modulated-read offset, frames: the read stays below the rewrite position T11.
    float maxModulatedOffset = 0.0f;
};

// Instantiated in AlgoRoom.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoRoom>;

} // namespace corvantis
