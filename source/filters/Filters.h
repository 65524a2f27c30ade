#pragma once

#include <limits>

/** A left/right pair of samples. */
struct StereoPair
{
    float left = 0.0f;
    float right = 0.0f;
};

/** Stereo filter interface: each channel keeps its own state, both share the coefficients. */
class FilterHelper
{
public:
    explicit FilterHelper (float cutoffHz) noexcept : cutoff (cutoffHz) {}
    virtual ~FilterHelper() = default;

    virtual void setup (float sampleRate, float q) noexcept;
    virtual void prepare (float sampleRate) noexcept;
    virtual StereoPair process (float left, float right) noexcept = 0;
    virtual StereoPair process (const StereoPair& input) noexcept = 0;

    StereoPair lastOutput;
    StereoPair state;
    float cutoff;
};

/** One-pole low-pass. */
class Lpf1 : public FilterHelper
{
public:
    explicit Lpf1 (float cutoffHz) noexcept : FilterHelper (cutoffHz) {}

    /** Sets the coefficient from the stored cutoff and clears the state. */
    void prepare (float sampleRate) noexcept override;
    StereoPair process (float left, float right) noexcept override;
    StereoPair process (const StereoPair& input) noexcept override { return process (input.left, input.right); }

    float coefficient = 0.0f;
};

/** One-pole high-pass (input minus a one-pole low-pass). */
class Hpf1 : public FilterHelper
{
public:
    explicit Hpf1 (float cutoffHz) noexcept : FilterHelper (cutoffHz) {}

    /** Sets the coefficient from the stored cutoff and clears the state. */
    void prepare (float sampleRate) noexcept override;
    /** Recomputes the coefficient for a new cutoff or rate (nothing to do for the same ones); the state is kept. */
    void updateCoefficient (float cutoffHz, float sampleRate) noexcept;
    StereoPair process (float left, float right) noexcept override;
    StereoPair process (const StereoPair& input) noexcept override { return process (input.left, input.right); }

    float coefficient = 0.0f;

private:
    // The cutoff and rate the coefficient was computed for; NaN compares unequal, so the first update computes.
    float coefficientCutoff = std::numeric_limits<float>::quiet_NaN();
    float coefficientRate = std::numeric_limits<float>::quiet_NaN();
};

/** Resonant two-pole low-pass (cookbook biquad, direct form I). Stable only below half the sample rate. */
class ResoLpf2v2 : public FilterHelper
{
public:
    explicit ResoLpf2v2 (float cutoffHz) noexcept : FilterHelper (cutoffHz) {}

    /** Stores q and omega from the stored cutoff; coefficients and history are kept. */
    void setup (float sampleRate, float qFactor) noexcept override;
    /** Recomputes the coefficients for a new cutoff or rate (nothing to do for the same ones); the history is kept. */
    void updateCoefficients (float cutoffHz, float sampleRate) noexcept;
    StereoPair process (float left, float right) noexcept override;
    StereoPair process (const StereoPair& input) noexcept override { return process (input.left, input.right); }

    float q = 0.707f;
    float cosOmega = 0.0f;
    float sinOmega = 0.0f;
    float alpha = 0.0f;
    float oneMinusAlpha = 0.0f;
    float onePlusAlpha = 0.0f;
    float history[8] {}; // x1 L, x1 R, x2 L, x2 R, y1 L, y1 R, y2 L, y2 R
    float omega = 0.0f;

private:
    // The cutoff and rate the coefficients were computed for; NaN until then, and again after setup.
    float coefficientCutoff = std::numeric_limits<float>::quiet_NaN();
    float coefficientRate = std::numeric_limits<float>::quiet_NaN();
};
