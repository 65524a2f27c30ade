#pragma once

#include "algorithms/RingAlgorithm.h"
#include "algorithms/SkynetTank.h"

namespace corvantis
{

/**
    "SKYNET1": a stereo reverberator. Four short all-pass diffusers, then two cross-coupled
    branches (all-pass and long modulated segment) whose loop gain follows DECAY. All audio state
    lives in the bound slot.
*/
class AlgoSkynet1 final : public RingAlgorithm<AlgoSkynet1, SkynetTank>
{
public:
    AlgoSkynet1() noexcept;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /**
        True when every segment is long enough for two consecutive frames to run their diffusers and
        branches side by side: the second frame then reads only values written at least two frames
        before, and writes only where the first frame has already read. Set by prepare.
    */
    bool pairsFit = false;

    /** The pool positions (of the second frame of a pair) where a pair moves both frames with one four-float access. */
    static constexpr int pairedAccessCount = 24; // 22, the rest repeats the first
    alignas (16) uint32_t pairedAccesses[pairedAccessCount] {};

private:
    /** True when none of the next pair's four-float accesses runs past the ring's end. */
    bool pairFitsRing() const noexcept;
    /** Frames in[0..1] and in[2..3] at DECAY d, their outputs to out[0..3]. */
    void processPair (const float* in, float* out, float d) noexcept;
    /** Both frames' modulated reads and LFO ticks, on the rings of the pair's second and first frame. */
    void modulatePair (const FrameRings<2>& rings) noexcept;
};

// Instantiated in AlgoSkynet1.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoSkynet1, SkynetTank>;

} // namespace corvantis
