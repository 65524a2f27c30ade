/*
 * Computes the coefficients of the one-pole and biquad filters. prepare also clears a filter's
 * state, while the update paths recompute coefficients and keep the state.
 */
#include "filters/Filters.h"

#include <cmath>

namespace corvantis
{

namespace
{
constexpr float twoPi = 6.2831855f;

float onePoleCoefficientForCutoff (float cutoffHz, float sampleRate) noexcept
{
    // The coefficient is 1 - e^(-2π fc / fs). For 1000 Hz at 48000 Hz it is about 0.1227: the
    // fraction of the gap the smoother closes per sample.
    return 1.0f - std::exp (cutoffHz * -twoPi / sampleRate);
}
} // namespace

void FilterHelper::setup (float, float) noexcept {}
void FilterHelper::prepare (float) noexcept {}

void Lpf1::prepare (float sampleRate) noexcept
{
    coefficient = onePoleCoefficientForCutoff (cutoff, sampleRate);
    state = {};
}

void Hpf1::prepare (float sampleRate) noexcept
{
    coefficient = onePoleCoefficientForCutoff (cutoff, sampleRate);
    // Recording the cutoff and rate lets a later updateCoefficient with the same values skip the
    // exp.
    coefficientCutoff = cutoff;
    coefficientRate = sampleRate;
    state = {};
}

void Hpf1::recomputeCoefficient (float cutoffHz, float sampleRate) noexcept
{
    coefficient = onePoleCoefficientForCutoff (cutoffHz, sampleRate);
    coefficientCutoff = cutoffHz;
    coefficientRate = sampleRate;
}

void ResoLpf2v2::setup (float sampleRate, float qFactor) noexcept
{
    q = qFactor;
    omega = cutoff * twoPi / sampleRate;
    // q may have changed, but the update guard compares only cutoff and rate, so NaN makes the
    // next updateCoefficients recompute.
    coefficientCutoff = std::numeric_limits<float>::quiet_NaN();
}

void ResoLpf2v2::recomputeCoefficients (float cutoffHz, float sampleRate) noexcept
{
    coefficientCutoff = cutoffHz;
    coefficientRate = sampleRate;
    omega = cutoffHz * twoPi / sampleRate;
    cosOmega = std::cos (omega);
    sinOmega = std::sin (omega);
    alpha = sinOmega * 0.5f / q;
    oneMinusAlpha = 1.0f - alpha;
    onePlusAlpha = alpha + 1.0f;
}

} // namespace corvantis
