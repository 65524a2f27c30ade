#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/**
    "SHIMUP1": shimmer without transposer feedback. Two octave-up transposers in series add copies
    one and two octaves above the input to the high-passed input; the sum runs through four
    diffusers into a ring of four modulated all-pass stages, tapped and low-passed for the output.
*/
class AlgoShimnew final : public RingAlgorithm<AlgoShimnew>
{
public:
    AlgoShimnew() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    float rampFrequency = octaveUpRate; // Hz, both transposer ramps
    float outputLowPassCoefficient = 0.0f;
    float inputHighPassCoefficient = 0.0f;
    float outputLowPassState[2] {}; // left, right
    float inputHighPassState[2] {};

    DelaySegment diffuser[4];         // D0..D3
    DelaySegment modulatedHead[4];    // D4, D6, D8, D10: written by the stage all-passes, read by the modulated transfers
    DelaySegment modulatedTail[4];    // D5, D7, D9, D11: filled by the transfers, read at the end by the stage all-passes
    DelaySegment stageDelay[4];       // D12..D15: the delays of stages 1..4
    DelaySegment transposerInput[2];  // D16, D17: inputs of the first and the second transposer
    DelayTap diffuserShort[4];        // T0..T3: the right channel reads short of the diffusers' ends
    DelayTap outputTap[4];            // T4..T7: on D12..D15

private:
    /** Clears the filter states; the ring is cleared by finishFrame. */
    void clearState() noexcept;
};

// Instantiated in AlgoShimnew.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoShimnew>;

} // namespace corvantis
