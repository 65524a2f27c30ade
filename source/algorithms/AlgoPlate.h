#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/**
    "ROD": a plate. Four all-pass diffusers feed a loop of four stages, each an all-pass and a delay
    band-limited to 155 Hz .. 12295.2 Hz and scaled by a DECAY gain; the fourth stage returns to
    the first at the next call. The channels receive the diffused input at different stages. The
    stage all-passes are swept by very slow LFOs.

    Besides its slot, ROD remembers its filter states and the loop's feedback; prepare clears the
    filter states but keeps the feedback.
*/
class AlgoPlate final : public RingAlgorithm<AlgoPlate>
{
public:
    AlgoPlate() noexcept;

    /** Binds to the slot, sets up LFOs 0..3, lays out the delays, computes the filters; keeps the feedback. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    /** One frame at DECAY decay on a playable slot (the channels never mix): the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Above this magnitude the feedback is softly limited; below it the limit is exactly the identity. */
    static constexpr float feedbackKnee = 4.0f;
    /** The limited feedback never exceeds twice the knee. */
    static float limitFeedback (float x) noexcept;

    /** Largest stage gain that keeps the loop's gain per round trip at or below maxLoopGain at ratio r. */
    static float stageGainLimit (float rateRatio) noexcept;
    /** Peak loop gain per round trip that the stage gain is held to. */
    static constexpr double maxLoopGain = 0.997;

    float lowPassState[8] {};  // 12295.2 Hz low-pass, entry 2k + channel for stage k
    float highPassState[8] {}; // 155 Hz low-pass subtracted for the high-pass, same order
    float lowPassCoefficient = 0.0f;
    float highPassCoefficient = 0.0f;
    float feedback[2] {}; // the fourth stage's output of the previous call, left and right

    DelaySegment diffuser[4];      // D0..D3
    DelaySegment stageDelay[4];    // D4..D7: the delays of loop stages 0..3
    DelaySegment stageAllPass[4];  // D8..D11: the all-passes of loop stages 0..3, all modulated
    DelayTap modulationTap;        // T0: where the modulated reads are stored in D8..D11
    DelayTap outputTap[4];         // T1..T4: on D4..D7
    DelayTap diffuserShort[4];     // T5..T8: the right channel reads short of the diffusers' ends

private:
    void clearState() noexcept;

    float maxStageGain = 0.0f;
    // Largest modulated-read offset, frames: the read stays below the rewrite position T0.
    float maxModulatedOffset = 0.0f;
};

// Instantiated in AlgoPlate.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoPlate>;

} // namespace corvantis
