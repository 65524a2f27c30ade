#pragma once

#include <cfloat>
#include <cmath>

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
