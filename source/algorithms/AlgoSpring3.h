#pragma once

#include "algorithms/RingAlgorithm.h"

namespace corvantis
{

/** One of CAN's own segments: pool positions start..end inclusive, length end - start. */
struct CanSegment
{
    uint32_t start = 0;
    uint32_t end = 0;
};

constexpr int canSegmentCount = 48;
constexpr int canChainStages = 40; // even: the chain runs two stages a turn

/** One chain stage's read (its segment's end) and write (its start), in floats from the chain's first frame. */
struct CanChainStage
{
    uint32_t read = 0;
    uint32_t write = 0;
};

/**
    "CAN": forty short form-A all-passes in series, four diffusers (the right channel's read short
    by a fixed number of frames) and a tank of two cross-coupled branches, each an all-pass and a
    delay whose tail is re-read by an LFO. The loop gain per branch is 0.85 x (0.6375 d + 0.3625) x
    1.157, at most 0.98345, so the tail always decays.

    Lays out its own 48 segments with truncated lengths; registers no DelaySegment.
*/
class AlgoSpring3 final : public RingAlgorithm<AlgoSpring3>
{
public:
    AlgoSpring3() noexcept = default;

    /** Binds, sets up LFOs 0..3, lays out the 48 segments and the chain's offsets. Allocates nothing. */
    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void processRun (const FrameRun& run) noexcept override;
    /** One frame at DECAY decay on a playable slot: the step that process and processRun wrap in the slot guard. */
    void processFrame (float left, float right, float decay) noexcept;

    /** Design lengths of S0..S47 in frames at 48 kHz. */
    static const float designLengths[canSegmentCount];

    /** S0..S47 in pool positions; the base registry of DelaySegments stays empty. */
    CanSegment canSegments[canSegmentCount] {};

    /** The chain S8..S47 in floats from S8's start, and the floats it spans. */
    CanChainStage chainStages[canChainStages] {};
    uint32_t chainSpanFloats = 0;
    /**
        The leading chain stages whose segments are at least two frames long. The next frame reads
        such a segment one frame short of its end, where this frame does not write, so these stages
        run for two frames at once; 0 plays one frame at a time.
    */
    int pairedStages = 0;

    /** Offset in S5 and S7 where the modulated reads are stored: trunc (138 r). */
    uint32_t modulatedStore = 0;
    /** Largest modulated read offset that reads only frames not yet overwritten by a store. */
    float modulatedReadLimit = 0.0f;

private:
    /**
        Chain stages from..to - 1 on u, one frame (StereoLanes) or two consecutive frames
        (FramePairLanes); frameAt (offset) is the lanes' frame at that many floats from the chain's
        first frame. Two stages a turn, so their stores are cleaned in one step; neither stage reads
        where the other writes.
    */
    template <typename Lanes, typename FrameAt>
    Lanes runChain (FrameAt frameAt, Lanes u, int from, int to) const noexcept;
    /** All after the chain: diffusers, tank, output, modulated reads and LFO ticks. feedback is S7's end, read before anything wrote there. */
    void finishCanFrame (AlgoSlot& s, const RingView& ring, StereoLanes x, StereoLanes u, StereoLanes feedback, float g) noexcept;

    /** Two consecutive frames through the chain, waiting for the rest of their step (first frame first). */
    struct ChainedPair
    {
        RingView rings[2];
        StereoLanes x[2];
        StereoLanes u[2];
        StereoLanes feedback[2];
    };
    /** True when both frames of the next pair find the chain in one piece of the ring. */
    bool pairFitsRing() const noexcept;
    /** Turns the ring two frames and runs frames in[0..1] and in[2..3], scaled by a, through the chain. */
    ChainedPair chainPair (const float* in, float a) noexcept;
    /** The rest of both frames' step; their outputs to out[0..3]. */
    void finishPair (const ChainedPair& pair, float g, float* out) noexcept;
};

// Instantiated in AlgoSpring3.cpp, where the frame step is inlined.
extern template class RingAlgorithm<AlgoSpring3>;

} // namespace corvantis
