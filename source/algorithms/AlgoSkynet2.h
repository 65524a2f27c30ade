#pragma once

#include "algorithms/AbstractAlgo.h"

/**
    "SKYNET2": a large, dark reverberation. Four diffusers feed a ring of four stages; each stage
    is a modulated all-pass, a second all-pass, the DECAY gain, a 2664 Hz low-pass and a low-shelf
    cut, and its result feeds the next stage's delay.
*/
class AlgoSkynet2 : public AbstractAlgo
{
public:
    AlgoSkynet2() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;

    float lowPassState[8] {}; // 2664 Hz low-pass, entry 2k + channel for stage k
    float shelfState[8] {};   // 100 Hz low-pass of the shelf, same order
    float lowPassCoefficient = 0.0f;
    float shelfCoefficient = 0.0f;

    // D0..D3 diffusers, D4..D7 and D12..D15 the modulated all-passes, D8..D11 the second
    // all-passes, D16..D19 the stage delays; T0..T2 output taps, T3..T6 right-channel shortenings.
    DelaySegment d[20];
    DelayTap t[7];

private:
    /** Clears the filter states; the ring is cleared by finishFrame. */
    void clearState() noexcept;
};
