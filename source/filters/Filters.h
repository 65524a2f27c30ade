#pragma once

#include "dsp/OnePoleSmoothing.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace corvantis
{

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

    /** Forgets what the filter has heard (state and last output); coefficients are kept. */
    void clearState() noexcept
    {
        lastOutput = {};
        state = {};
    }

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
    StereoPair process (float left, float right) noexcept override { return step (left, right); }
    StereoPair process (const StereoPair& input) noexcept override { return step (input.left, input.right); }

    /** The per-sample step, both channels at once. */
    StereoPair step (float left, float right) noexcept
    {
        const auto s = smoothOnePole (StereoLanes::of (state.left, state.right), StereoLanes::of (left, right), StereoLanes::both (coefficient));
        state = { s.left(), s.right() };
        return state;
    }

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
    void updateCoefficient (float cutoffHz, float sampleRate) noexcept
    {
        // A settled cutoff gives the same coefficient again: skip the exp.
        if (cutoffHz != coefficientCutoff || sampleRate != coefficientRate)
            recomputeCoefficient (cutoffHz, sampleRate);
    }
    StereoPair process (float left, float right) noexcept override { return step (left, right); }
    StereoPair process (const StereoPair& input) noexcept override { return step (input.left, input.right); }

    /** The per-sample step, both channels at once; inline for the engine's per-frame path. */
    StereoLanes step (StereoLanes x) noexcept
    {
        auto s = StereoLanes::of (state.left, state.right);
        const auto y = stepLanes (x, s, StereoLanes::both (coefficient));
        state = { s.left(), s.right() };
        lastOutput = { y.left(), y.right() };
        return y;
    }

    StereoPair step (float left, float right) noexcept
    {
        step (StereoLanes::of (left, right));
        return lastOutput;
    }

    /** The same step on a state held by the caller, for a run of frames: s follows x, the output is x - s. */
    static StereoLanes stepLanes (StereoLanes x, StereoLanes& s, StereoLanes c) noexcept
    {
        s = smoothOnePole (s, x, c);
        return x - s;
    }

    float coefficient = 0.0f;

private:
    void recomputeCoefficient (float cutoffHz, float sampleRate) noexcept;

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
    void updateCoefficients (float cutoffHz, float sampleRate) noexcept
    {
        // A settled cutoff gives the same coefficients again: skip the sin and cos.
        if (cutoffHz != coefficientCutoff || sampleRate != coefficientRate)
            recomputeCoefficients (cutoffHz, sampleRate);
    }
    StereoPair process (float left, float right) noexcept override { return step (left, right); }
    StereoPair process (const StereoPair& input) noexcept override { return step (input.left, input.right); }

    /** The per-sample step, both channels at once; inline for the engine's per-frame path. */
    StereoLanes step (StereoLanes x) noexcept
    {
        auto h = laneHistory();
        const auto y = stepLanes (x, h, laneCoefficients());
        storeHistory (h);
        lastOutput = { y.left(), y.right() };
        return y;
    }

    StereoPair step (float left, float right) noexcept
    {
        step (StereoLanes::of (left, right));
        return lastOutput;
    }

    /** The coefficients as the step uses them. */
    struct LaneCoefficients
    {
        StereoLanes oneMinusCos, twoCos, oneMinusAlpha, onePlusAlpha;
    };

    /** Both channels' input and output history: x[n-1], x[n-2], y[n-1], y[n-2]. */
    struct LaneHistory
    {
        StereoLanes x1, x2, y1, y2;
    };

    LaneCoefficients laneCoefficients() const noexcept
    {
        return { StereoLanes::both (1.0f - cosOmega), StereoLanes::both (2.0f * cosOmega),
                 StereoLanes::both (oneMinusAlpha), StereoLanes::both (onePlusAlpha) };
    }

    LaneHistory laneHistory() const noexcept
    {
        return { StereoLanes::loadPair (history[0], history[1]), StereoLanes::loadPair (history[2], history[3]),
                 StereoLanes::loadPair (history[4], history[5]), StereoLanes::loadPair (history[6], history[7]) };
    }

    void storeHistory (const LaneHistory& h) noexcept
    {
        h.x1.storeFrame (history);
        h.x2.storeFrame (history + 2);
        h.y1.storeFrame (history + 4);
        h.y2.storeFrame (history + 6);
    }

    /** The step on a history held by the caller, for a run of frames. */
    static StereoLanes stepLanes (StereoLanes x, LaneHistory& h, const LaneCoefficients& c) noexcept
    {
        const auto y = (((x + h.x2) * StereoLanes::both (0.5f) + h.x1) * c.oneMinusCos + c.twoCos * h.y1 - c.oneMinusAlpha * h.y2)
                       / c.onePlusAlpha;
        h = { x, h.x1, y, h.y1 };
        return y;
    }

    float q = 0.707f;
    float cosOmega = 0.0f;
    float sinOmega = 0.0f;
    float alpha = 0.0f;
    float oneMinusAlpha = 0.0f;
    float onePlusAlpha = 0.0f;
    /** Forgets the input and output history as well as the last output; coefficients are kept. */
    void clearHistory() noexcept
    {
        clearState();
        std::fill (std::begin (history), std::end (history), 0.0f);
    }

    float history[8] {}; // x1 L, x1 R, x2 L, x2 R, y1 L, y1 R, y2 L, y2 R
    float omega = 0.0f;

private:
    void recomputeCoefficients (float cutoffHz, float sampleRate) noexcept;

    // The cutoff and rate the coefficients were computed for; NaN until then, and again after setup.
    float coefficientCutoff = std::numeric_limits<float>::quiet_NaN();
    float coefficientRate = std::numeric_limits<float>::quiet_NaN();
};

} // namespace corvantis
