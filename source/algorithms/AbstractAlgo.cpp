/*
 * Gives each algorithm its binding to an engine slot and the layout of its delays in that slot's
 * ring. The constructor registers segments and taps, then prepare calls bind first and
 * layoutSegments and scaleTaps for the engine's rate ratio. processRun and outputSilence write
 * through the bound slot, and fall back to zeros while none is bound.
 */
#include "algorithms/AbstractAlgo.h"

#include "engine/DspEngine.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace corvantis
{

void AbstractAlgo::bind (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    engine = &e;
    slots = s;
    slotIndex = index;
    rateRatio = e.rateRatio;
    // Points at the engine's smoothed DECAY, so currentDecay reads the live value each frame
    // rather than a copy.
    smoothedDecay = &e.controls.decay.current;
}

void AbstractAlgo::registerSegment (DelaySegment& segment, float designLength) noexcept
{
    // Start, end and length stay zero until layoutSegments runs.
    segment = { designLength, 0, 0, 0 };
    jassert (segmentCount < maxSegments); // an algorithm with more segments needs a larger table
    // Past maxSegments a registration is dropped, so that segment is never laid out.
    if (segmentCount < maxSegments)
        segments[segmentCount++] = &segment;
}

void AbstractAlgo::registerTap (DelayTap& tap, float designLength) noexcept
{
    tap = { designLength, 0 };
    jassert (tapCount < maxSegments); // an algorithm with more taps needs a larger table
    if (tapCount < maxSegments)
        taps[tapCount++] = &tap;
}

void AbstractAlgo::layoutSegments (float r) noexcept
{
    uint32_t running = 0;
    for (uint32_t i = 0; i < segmentCount; ++i)
    {
        auto& s = *segments[i];
        s.start = running;
        // With r = 1, segments of 180 and 328 give [0, 180] and [181, 509], and requiredLength
        // ends at 510.
        s.length = static_cast<uint32_t> (std::ceil (r * s.designLength));
        s.end = s.start + s.length;
        running = s.end + 1u;
    }
    requiredLength = running;
}

void AbstractAlgo::scaleTaps (float r) noexcept
{
    for (uint32_t i = 0; i < tapCount; ++i)
        taps[i]->length = static_cast<uint32_t> (std::ceil (r * taps[i]->designLength));
}

void AbstractAlgo::setupLfos (float c02, float depthFrames02, float c13, float depthFrames13) noexcept
{
    auto& s = slot();
    for (int k = 0; k < 4; ++k)
    {
        const bool even = (k % 2) == 0;
        auto& lfo = s.lfos[k];
        lfo.phaseOffset = lfoPhaseOffsets[k];
        lfo.increment = lfoIncrement (even ? c02 : c13, s.rateRatio);
        // The depth in frames is stretched by the rate ratio, then scaled by 2^-16.
        lfo.depth = (rateRatio * (even ? depthFrames02 : depthFrames13)) * 1.52587890625e-05f; // 2^-16
    }
}

void AbstractAlgo::processRun (const FrameRun& run) noexcept
{
    for (int i = 0; i < run.count; ++i)
    {
        process (run.in[2 * i], run.in[2 * i + 1]);
        // With no slot bound, process cannot produce an output pair, so the run gets zeros.
        run.out[2 * i] = slots != nullptr ? slot().outLeft : 0.0f;
        run.out[2 * i + 1] = slots != nullptr ? slot().outRight : 0.0f;
    }
}

void AbstractAlgo::outputSilence() noexcept
{
    if (slots == nullptr)
        return;

    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}

} // namespace corvantis
