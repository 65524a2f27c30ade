#pragma once

#include "dsp/SampleHygiene.h"
#include "dsp/StereoLanes.h"
#include "engine/AlgoSlot.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

namespace corvantis
{

class DspEngine;

/** A delay piece of an algorithm, designed in frames at 48 kHz and laid out in the slot's ring. */
struct DelaySegment
{
    float designLength = 0.0f;
    uint32_t start = 0;
    uint32_t end = 0;    // start + length: the read at the segment's end
    uint32_t length = 0; // ceil (r * designLength)
};

/** A read offset, designed in frames at 48 kHz. */
struct DelayTap
{
    float designLength = 0.0f;
    uint32_t length = 0; // ceil (r * designLength)
};

constexpr uint32_t maxSegments = 100;

/** A run of stereo frames at one DECAY: the input frames (left, right interleaved), and where the
    slot's output after each frame goes (interleaved the same way). */
struct FrameRun
{
    const float* in;
    float* out;
    int count;
    float decay;
};

/**
    Base of the twelve algorithms. An instance owns no delay memory: prepare binds it to one of
    the engine's slots and lays its segments out in that slot's ring; process reads and writes the
    ring and writes the slot's output pair. Neither allocates.
*/
class AbstractAlgo
{
public:
    AbstractAlgo() = default;
    virtual ~AbstractAlgo() = default;

    /** Binds the instance to slots[slotIndex] and lays out its delays for the engine's rate ratio. */
    virtual void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept = 0;
    /** Unused by the engine. */
    virtual void update() noexcept = 0;
    /** Consumes one stereo frame; the result is the slot's outLeft and outRight. */
    virtual void process (float left, float right) noexcept = 0;
    /**
        Consumes a run of frames while DECAY holds still at run.decay, as the same number of
        process calls would; the slot's output after each frame is also written to the run.
    */
    virtual void processRun (const FrameRun& run) noexcept;

    /** Lays the registered segments end to end, one frame apart, and sets requiredLength. */
    void layoutSegments (float r) noexcept;
    /** Scales every registered tap to ceil (r * designLength). */
    void scaleTaps (float r) noexcept;

    DspEngine* engine = nullptr;
    AlgoSlot* slots = nullptr;
    int slotIndex = 0;
    float rateRatio = 1.0f;
    uint32_t requiredLength = 0;
    DelaySegment* segments[maxSegments] {};
    uint32_t segmentCount = 0;
    DelayTap* taps[maxSegments] {};
    uint32_t tapCount = 0;

protected:
    /** The engine's smoothed DECAY, bound with the slot. */
    const float* smoothedDecay = nullptr;

    AbstractAlgo (const AbstractAlgo&) = delete;
    AbstractAlgo& operator= (const AbstractAlgo&) = delete;

    /** Step 1 of every prepare: stores the binding and copies the engine's rate ratio. */
    void bind (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept;

    void registerSegment (DelaySegment& segment, float designLength) noexcept;
    void registerTap (DelayTap& tap, float designLength) noexcept;

    /** Sets up LFOs 0 to 3 of the bound slot: 0 and 2 from (c02, depth02), 1 and 3 from (c13, depth13). */
    void setupLfos (float c02, float depthFrames02, float c13, float depthFrames13) noexcept;

    /** Smoothed DECAY, 0..1. Inline, so a frame step that ignores DECAY does not read it. */
    float currentDecay() const noexcept { return *smoothedDecay; }

    AlgoSlot& slot() noexcept { return slots[slotIndex]; }
    const AlgoSlot& slot() const noexcept { return slots[slotIndex]; }

    /** False while the bound slot cannot be played (no rate ratio, or a ring smaller than the pool). */
    bool slotIsPlayable() const noexcept
    {
        if (slots == nullptr)
            return false;

        const auto& s = slot();
        return s.rateRatio > 0.0f && s.bufferLength > 0u && s.bufferLength / 2u >= requiredLength;
    }

    /**
        The body of processRun for an algorithm whose frame step is processFrame (left, right, decay).
        Each algorithm defines its frame step forcedinline in the same file, so the step is inlined
        here and what depends only on DECAY is computed once for the run.
    */
    template <typename Algo>
    static void runEachFrame (Algo& algo, const FrameRun& run) noexcept
    {
        if (algo.slots == nullptr)
        {
            std::fill (run.out, run.out + 2 * run.count, 0.0f);
            return;
        }

        for (int i = 0; i < run.count; ++i)
            runFrame (algo, run, i);
    }

    /** Frame i of a run through the frame step, its output written to the run. */
    template <typename Algo>
    forcedinline static void runFrame (Algo& algo, const FrameRun& run, int i) noexcept
    {
        algo.processFrame (run.in[2 * i], run.in[2 * i + 1], run.decay);
        run.out[2 * i] = algo.slot().outLeft;
        run.out[2 * i + 1] = algo.slot().outRight;
    }

    /** Silence out of an unplayable slot. */
    void outputSilence() noexcept;

    /**
        The last step of every process: a finite pair becomes the slot's output. A NaN or infinity
        (an overflow inside the algorithm) clears the pool instead and outputs silence, so the
        algorithm recovers once its input is finite; returns false then, and the algorithm clears
        whatever state it keeps outside the ring.
    */
    bool finishFrame (float left, float right) noexcept
    {
        auto& s = slot();
        if (isFiniteSample (left) && isFiniteSample (right))
        {
            s.outLeft = left;
            s.outRight = right;
            return true;
        }

        s.clearPool (requiredLength);
        s.outLeft = s.outRight = 0.0f;
        return false;
    }

    // Ring access for one channel (0 left, 1 right) of the bound slot.
    float read (uint32_t p, int channel) const noexcept { return slot().at (p, channel); }
    void write (uint32_t p, int channel, float v) noexcept { slot().at (p, channel) = v; }

    // Both channels at once, on a view of the bound slot's ring; the same arithmetic as the one-channel forms.

    /** A segment's end frame; the right channel reads `rightShortBy` frames short. */
    static StereoLanes readEnd (const RingView& ring, const DelaySegment& s, uint32_t rightShortBy) noexcept
    {
        return StereoLanes::loadPair (ring.sample (s.end, 0), ring.sample (s.end - rightShortBy, 1));
    }

    /** Form A all-pass with d already read: v = x + g d; write v; y = d - g v. */
    static StereoLanes allpassA (const RingView& ring, const DelaySegment& s, StereoLanes d, StereoLanes x, StereoLanes g) noexcept
    {
        const auto v = x + g * d;
        v.storeFrame (ring.frame (s.start));
        return d - g * v;
    }

    /** Form B all-pass with d already read: v = x - g d; write v; y = d + g v. */
    static StereoLanes allpassB (const RingView& ring, const DelaySegment& s, StereoLanes d, StereoLanes x, StereoLanes g) noexcept
    {
        const auto v = x - g * d;
        v.storeFrame (ring.frame (s.start));
        return d + g * v;
    }

    /** The slot's linear interpolation from start + m, one offset m per channel (m >= 0). */
    static StereoLanes readInterpolated (const RingView& ring, uint32_t start, StereoLanes m) noexcept
    {
        const auto il = static_cast<uint32_t> (static_cast<int32_t> (m.left()));
        const auto ir = static_cast<uint32_t> (static_cast<int32_t> (m.right()));
        const auto f = m - StereoLanes::of (static_cast<float> (il), static_cast<float> (ir));
        const auto a0 = StereoLanes::loadPair (ring.sample (start + il, 0), ring.sample (start + ir, 1));
        const auto a1 = StereoLanes::loadPair (ring.sample (start + il + 1u, 0), ring.sample (start + ir + 1u, 1));
        return (StereoLanes::both (1.0f) - f) * a0 + f * a1;
    }
};

} // namespace corvantis
