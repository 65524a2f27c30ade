#pragma once

#include <cstdint>

namespace corvantis
{

constexpr int warpStepsPerOctave = 192;
constexpr int warpSteps = 768;
constexpr float warpSmoothing = 0.000328f;

/** WARP's phase accumulator, its three-stage smoothing and the table of phase increments. */
struct WarpStepTable
{
    WarpStepTable() noexcept;

    uint32_t phase = 0;
    float smoothed[3] {};
    /** steps[k] = 2^(32 - k / 192) rounded; steps[0] stands for the full rate. */
    uint32_t steps[warpSteps + 1] {};
};

} // namespace corvantis
