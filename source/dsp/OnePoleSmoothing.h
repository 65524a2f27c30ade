#pragma once

#include "dsp/StereoLanes.h"

#include <cstdint>
#include <cstring>

namespace corvantis
{

/** One step of a one-pole smoother: the value moves the fraction `coefficient` of the way toward the
    target, computed as (target - value) x coefficient + value in this order. */
inline float smoothOnePole (float value, float target, float coefficient) noexcept
{
    return (target - value) * coefficient + value;
}

/** The same step on both channels at once; also the one-pole low-pass of the filters and loops. */
inline StereoLanes smoothOnePole (StereoLanes value, StereoLanes target, StereoLanes coefficient) noexcept
{
    return (target - value) * coefficient + value;
}

/** True when a smoothing step from value toward target gives value again, to the bit: the value then
    holds there for as long as the target does. */
inline bool holdsStill (float value, float target, float coefficient) noexcept
{
    const float next = smoothOnePole (value, target, coefficient);
    uint32_t a, b;
    std::memcpy (&a, &next, sizeof a);
    std::memcpy (&b, &value, sizeof b);
    return a == b;
}

} // namespace corvantis
