#pragma once

#include "algorithms/AbstractAlgo.h"

/**
    "SHIMUP1": shimmer without transposer feedback. Two octave-up transposers in series add copies
    one and two octaves above the input to the high-passed input; the sum runs through four
    diffusers into a ring of four modulated all-pass stages, tapped and low-passed for the output.
*/
class AlgoShimnew : public AbstractAlgo
{
public:
    AlgoShimnew() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;

    float rampFrequency = octaveUpRate; // Hz, both transposer ramps
    float outputLowPassCoefficient = 0.0f;
    float inputHighPassCoefficient = 0.0f;
    float outputLowPassState[2] {}; // left, right
    float inputHighPassState[2] {};

    // D0..D3 diffusers, D4..D11 the stage all-passes (written at the even one, read at the odd
    // one's end), D12..D15 the stage delays, D16 and D17 the transposer inputs; T0..T3
    // right-channel shortenings, T4..T7 output taps.
    DelaySegment d[18];
    DelayTap t[8];

private:
    /** Clears the filter states; the ring is cleared by finishFrame. */
    void clearState() noexcept;
};
