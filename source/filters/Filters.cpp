#include "filters/Filters.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;

float onePoleCoefficient (float cutoffHz, float sampleRate) noexcept
{
    return 1.0f - std::exp (cutoffHz * -twoPi / sampleRate);
}
} // namespace

void FilterHelper::setup (float, float) noexcept {}
void FilterHelper::prepare (float) noexcept {}

void Lpf1::prepare (float sampleRate) noexcept
{
    coefficient = onePoleCoefficient (cutoff, sampleRate);
    state = {};
}

StereoPair Lpf1::process (float left, float right) noexcept
{
    state.left = (left - state.left) * coefficient + state.left;
    state.right = (right - state.right) * coefficient + state.right;
    return state;
}

void Hpf1::prepare (float sampleRate) noexcept
{
    coefficient = onePoleCoefficient (cutoff, sampleRate);
    coefficientCutoff = cutoff;
    coefficientRate = sampleRate;
    state = {};
}

void Hpf1::updateCoefficient (float cutoffHz, float sampleRate) noexcept
{
    // A settled cutoff gives the same coefficient again: skip the exp.
    if (cutoffHz == coefficientCutoff && sampleRate == coefficientRate)
        return;

    coefficient = onePoleCoefficient (cutoffHz, sampleRate);
    coefficientCutoff = cutoffHz;
    coefficientRate = sampleRate;
}

StereoPair Hpf1::process (float left, float right) noexcept
{
    state.left = (left - state.left) * coefficient + state.left;
    state.right = (right - state.right) * coefficient + state.right;
    lastOutput = { left - state.left, right - state.right };
    return lastOutput;
}

void ResoLpf2v2::setup (float sampleRate, float qFactor) noexcept
{
    q = qFactor;
    omega = cutoff * twoPi / sampleRate;
    coefficientCutoff = std::numeric_limits<float>::quiet_NaN();
}

void ResoLpf2v2::updateCoefficients (float cutoffHz, float sampleRate) noexcept
{
    // A settled cutoff gives the same coefficients again: skip the sin and cos.
    if (cutoffHz == coefficientCutoff && sampleRate == coefficientRate)
        return;

    coefficientCutoff = cutoffHz;
    coefficientRate = sampleRate;
    omega = cutoffHz * twoPi / sampleRate;
    cosOmega = std::cos (omega);
    sinOmega = std::sin (omega);
    alpha = sinOmega * 0.5f / q;
    oneMinusAlpha = 1.0f - alpha;
    onePlusAlpha = alpha + 1.0f;
}

StereoPair ResoLpf2v2::process (float left, float right) noexcept
{
    const float input[2] { left, right };
    float output[2];

    for (int c = 0; c < 2; ++c)
    {
        float& x1 = history[c];
        float& x2 = history[2 + c];
        float& y1 = history[4 + c];
        float& y2 = history[6 + c];
        const float x = input[c];

        const float y = (((x + x2) * 0.5f + x1) * (1.0f - cosOmega) + (2.0f * cosOmega) * y1 - oneMinusAlpha * y2) / onePlusAlpha;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        output[c] = y;
    }

    lastOutput = { output[0], output[1] };
    return lastOutput;
}
