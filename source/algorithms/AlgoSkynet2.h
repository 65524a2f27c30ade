#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/**
    "SKYNET2": a large, dark reverberation. Four diffusers feed a ring of four stages; each stage
    is a modulated all-pass, a second all-pass, the DECAY gain, a 2664 Hz low-pass and a low-shelf
    cut, and its result feeds the next stage's delay.
*/
class AlgoSkynet2 final : public RingAlgorithm<AlgoSkynet2>
{
public:
    AlgoSkynet2() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    float lowPassState[8] {}; // 2664 Hz low-pass, entry 2k + channel for stage k
    float shelfState[8] {};   // 100 Hz low-pass of the shelf, same order
    float lowPassCoefficient = 0.0f;
    float shelfCoefficient = 0.0f;

    DelaySegment diffuser[4];       // D0..D3
    DelaySegment modulatedTail[4];  // D4..D7: filled by the modulated copies, read at the end by the first all-passes
    DelaySegment secondAllPass[4];  // D8..D11: the second all-passes of stages 0..3
    DelaySegment modulatedHead[4];  // D12..D15: written by the first all-passes, read by the modulated copies
    DelaySegment loopDelay[4];      // D16..D19: the stage delays, written by stages 3, 0, 1 and 2
    DelayTap outputTap[3];          // T0..T2: on D19, D17 and D16
    DelayTap diffuserShort[4];      // T3..T6: the right channel reads short of the diffusers' ends

private:
    /** Clears the filter states; the ring is cleared by finishFrame. */
    void clearState() noexcept;
};

// Instantiated in AlgoSkynet2.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoSkynet2>;

} // namespace corvantis
