#include "engine/AlgoSlot.h"

#include <algorithm>
#include <cstring>

namespace corvantis
{

void AlgoSlot::updateRamp (int k) noexcept
{
    auto& ramp = pitchRamps[k];
    ramp.phase -= ramp.increment;
    ramp.position = static_cast<float> (ramp.phaseOffset + ramp.phase) * 9.5367431640625e-07f; // 2^-20

    // A phase just below 2^32 rounds up to 4096.0 in float, which is the wrapped position 0.
    if (ramp.position >= 4096.0f)
        ramp.position = 0.0f;
}

StereoLanes AlgoSlot::transposed (uint32_t segmentStart, float position) noexcept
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

void AlgoSlot::readTransposed (uint32_t segmentStart, float position) noexcept
{
    const auto result = transposed (segmentStart, position);
    scratch[0] = result.left();
    scratch[3] = result.right();
}

void AlgoSlot::clearPool (uint32_t frames) noexcept
{
    if (bufferLength == 0)
        return;

    const uint64_t floats = std::min<uint64_t> (static_cast<uint64_t> (frames) * 2u, bufferLength);
    const uint32_t first = writeIndex & (bufferLength - 1u);
    const uint64_t untilEnd = std::min<uint64_t> (floats, bufferLength - first);

    std::memset (buffer.get() + first, 0, static_cast<size_t> (untilEnd) * sizeof (float));
    std::memset (buffer.get(), 0, static_cast<size_t> (floats - untilEnd) * sizeof (float));
}

} // namespace corvantis
