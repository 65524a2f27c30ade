#pragma once

/** One step of a one-pole smoother: the value moves the fraction `coefficient` of the way toward the
    target, computed as (target - value) x coefficient + value in this order. */
inline float smoothOnePole (float value, float target, float coefficient) noexcept
{
    return (target - value) * coefficient + value;
}
