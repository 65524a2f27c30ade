#pragma once

#include "algorithms/Modulation.h"
#include "dsp/StereoLanes.h"

#include <cstdint>
#include <memory>

namespace corvantis
{

constexpr uint32_t noiseSeed = 0x20021967u;

/** A view of a slot's ring as it stands between two turns: pool positions to float addresses. */
struct RingView
{
    float* buffer;
    uint32_t mask;
    uint32_t writeIndex;

    /** The frame (left, then right) at pool position p. */
    float* frame (uint32_t p) const noexcept { return buffer + ((writeIndex + 2u * p) & mask); }
    /** The sample of channel 0 (left) or 1 (right) at pool position p. */
    float* sample (uint32_t p, int channel) const noexcept { return buffer + ((writeIndex + 2u * p + static_cast<uint32_t> (channel)) & mask); }
};

/**
    The working record of one of the four slots, shared by whichever algorithm plays there.

    The ring holds interleaved stereo frames; its length in floats is a power of two. Pool
    position p of the playing algorithm is the frame at float (writeIndex + 2p) mod length, and
    the ring turns one frame per process call, so a value written at p is found at p + k after k
    calls. All of it belongs to the audio thread once processing runs.
*/
struct AlgoSlot
{
    std::unique_ptr<float[]> buffer;
    uint32_t bufferLength = 0;
    float rateRatio = 0.0f;
    float scratch[6] {};
    float outLeft = 0.0f;
    float outRight = 0.0f;
    uint32_t writeIndex = 0;
    SlotLfo lfos[10];
    PitchRamp pitchRamps[2];
    uint32_t noiseState = noiseSeed;

    /** The ring as it stands now; valid until the next advance. */
    RingView view() noexcept { return { buffer.get(), bufferLength - 1u, writeIndex }; }

    /** Turns the ring one frame: the write index moves one frame back, wrapping to the top. */
    void advance() noexcept
    {
        writeIndex -= 2u;
        if (writeIndex > bufferLength)
            writeIndex = bufferLength - 2u;
    }

    /** The sample of channel 0 (left) or 1 (right) at pool position p. */
    float& at (uint32_t p, int channel) noexcept
    {
        return buffer[(writeIndex + 2u * p + static_cast<uint32_t> (channel)) & (bufferLength - 1u)];
    }

    float at (uint32_t p, int channel) const noexcept
    {
        return buffer[(writeIndex + 2u * p + static_cast<uint32_t> (channel)) & (bufferLength - 1u)];
    }

    /** Linear interpolation between pool positions start + trunc(m) and the next one (m >= 0). */
    float readInterpolated (uint32_t start, float m, int channel) noexcept
    {
        const auto i = static_cast<uint32_t> (static_cast<int32_t> (m));
        const float f = m - static_cast<float> (i);
        return (1.0f - f) * at (start + i, channel) + f * at (start + i + 1u, channel);
    }

    /** Advances LFO k and stores its new unipolar value. */
    void tickLfo (int k) noexcept
    {
        auto& lfo = lfos[k];
        lfo.phase += lfo.increment;
        const uint32_t index = (lfo.phaseOffset + lfo.phase) >> 16;
        lfo.value = static_cast<float> (sineLookup (index)) * lfo.depth;
    }

    /** Advances transposer ramp k and recomputes its read position. */
    void updateRamp (int k) noexcept;

    /** Two-head crossfading read from a segment start, both channels. */
    StereoLanes transposed (uint32_t segmentStart, float position) noexcept;
    /** transposed() into scratch[0] (left) and scratch[3] (right). */
    void readTransposed (uint32_t segmentStart, float position) noexcept;

    /** Clears the ring floats that pool positions 0 .. frames - 1 occupy now. */
    void clearPool (uint32_t frames) noexcept;
};

inline void AlgoSlot::updateRamp (int k) noexcept
{
    auto& ramp = pitchRamps[k];
    ramp.phase -= ramp.increment;
    ramp.position = static_cast<float> (ramp.phaseOffset + ramp.phase) * 9.5367431640625e-07f; // 2^-20

    // A phase just below 2^32 rounds up to 4096.0 in float, which is the wrapped position 0.
    if (ramp.position >= 4096.0f)
        ramp.position = 0.0f;
}

inline StereoLanes AlgoSlot::transposed (uint32_t segmentStart, float position) noexcept
{
    // An unprepared slot has no window to read from.
    if (rateRatio <= 0.0f || bufferLength == 0)
        return StereoLanes::both (0.0f);

    const float p = position * rateRatio;
    const float window = pitchWindow * rateRatio;
    const float fade = pitchFade * rateRatio;

    const auto n = static_cast<uint32_t> (static_cast<int32_t> (p));
    const float fraction = p - static_cast<float> (n);
    const uint32_t mainHead = segmentStart + static_cast<uint32_t> (static_cast<int32_t> (fade)) + n;
    const auto ring = view();

    auto a0 = StereoLanes::loadFrame (ring.frame (mainHead));
    auto a1 = StereoLanes::loadFrame (ring.frame (mainHead + 1u));

    if (p >= window)
    {
        const auto g = StereoLanes::both ((p - window) / fade);
        const auto rest = StereoLanes::both (1.0f - (p - window) / fade);
        const uint32_t fadingHead = segmentStart + static_cast<uint32_t> (static_cast<int32_t> (p - window));
        a0 = g * StereoLanes::loadFrame (ring.frame (fadingHead)) + rest * a0;
        a1 = g * StereoLanes::loadFrame (ring.frame (fadingHead + 1u)) + rest * a1;
    }

    return StereoLanes::both (fraction) * a1 + StereoLanes::both (1.0f - fraction) * a0;
}

inline void AlgoSlot::readTransposed (uint32_t segmentStart, float position) noexcept
{
    const auto result = transposed (segmentStart, position);
    scratch[0] = result.left();
    scratch[3] = result.right();
}

} // namespace corvantis
