#pragma once

#include <cfloat>
#include <cmath>

namespace corvantis
{

/** True for every float but NaN and the infinities. */
inline bool isFiniteSample (float x) noexcept
{
    return std::abs (x) <= FLT_MAX;
}

/** A value below the normal range becomes 0, so no loop or one-pole state runs in denormal arithmetic. */
inline float flushSubnormal (float v) noexcept
{
    return std::abs (v) < FLT_MIN ? 0.0f : v;
}

/** A stored state keeps a normal finite value; a subnormal, infinite or NaN one becomes 0, so a loop
    never runs in denormal arithmetic and one that overflowed recovers once its input is finite. */
inline float cleanStored (float v) noexcept
{
    const float a = std::abs (v);
    return (a >= FLT_MIN && a <= FLT_MAX) ? v : 0.0f;
}

/** Soft limit for a loop's feedback: exactly the identity up to the knee; above it slope 1 at the
    knee, bending toward knee + range without reaching it, so the loop cannot grow without bound. */
inline float softLimit (float x, float knee, float range) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude <= knee)
        return x;

    const float over = magnitude - knee;
    const float bent = knee + over / (1.0f + over / range);
    return x < 0.0f ? -bent : bent;
}

} // namespace corvantis
