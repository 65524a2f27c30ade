#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvantis
{

namespace testsupport
{
// Seeded noise sources. Each keeps its own sequence: tests were tuned against these exact inputs.

/** Xorshift white noise, uniform in [-amplitude, amplitude). */
struct XorshiftNoise
{
    explicit XorshiftNoise (uint32_t seed) : state (seed) {}

    float next (float amplitude)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return amplitude * (static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }

    uint32_t state;
};

/** Linear-congruential white noise from the state's upper 24 bits, uniform in [-amplitude, amplitude). */
struct LcgNoise
{
    explicit LcgNoise (uint32_t seed) : state (seed) {}

    float next (float amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f) * amplitude;
    }

    uint32_t state;
};

/** Linear-congruential white noise in [-1, 1) from the state read as a signed number, seed 12345. */
struct SignedLcgNoise
{
    uint32_t state = 12345u;
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<int32_t> (state)) * 4.656612873e-10f;
    }
};

/** juce::Random noise, uniform in [-amplitude, amplitude). */
struct RandomNoise
{
    explicit RandomNoise (int64_t seed, float amplitude) : random (seed), amplitude (amplitude) {}
    float next() { return next (amplitude); }
    /** The next value at another amplitude, from the same sequence. */
    float next (float otherAmplitude) { return (random.nextFloat() * 2.0f - 1.0f) * otherAmplitude; }

    juce::Random random;
    float amplitude;
};
} // namespace testsupport

} // namespace corvantis
