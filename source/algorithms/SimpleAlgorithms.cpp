/*
 * Implements three plain algorithms. Warp plays the input one update late from its slot ring.
 * Noise plays LFSR noise through an envelope gate driven by the input. Silence writes zeros. Each
 * prepare binds to the slot and sets the ring length the algorithm needs before any frame runs.
 */
#include "algorithms/SimpleAlgorithms.h"

#include <cmath>

namespace corvantis
{

void AlgoWarp::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    // Two frames are needed: the one just written and the one from the previous update.
    requiredLength = 2;
}

forcedinline void AlgoWarp::processFrame (float left, float right, float) noexcept
{
    auto& ring = slot();
    // Advancing before the write leaves the previous update's input at index 1.
    ring.advance();
    ring.at (0, 0) = left;
    ring.at (0, 1) = right;
    ring.outLeft = ring.at (1, 0);
    ring.outRight = ring.at (1, 1);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoWarp>;

void AlgoNoise::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    // Noise keeps its state in the slot's noiseState and never touches the ring.
    requiredLength = 0;
}

forcedinline void AlgoNoise::processFrame (float left, float right, float) noexcept
{
    auto& ring = slot();
    // There are two register steps per frame, a for the left channel and b for the right, and b is
    // stored so the next frame continues from it.
    const uint32_t a = nextNoise (ring.noiseState);
    const uint32_t b = nextNoise (a);
    ring.noiseState = b;

    // Scales v by 2^-29 and then subtracts 2^-7: v = 2^22 gives 0.
    auto noise = [] (uint32_t v) { return static_cast<float> (v) * 1.1920929e-07f * 0.015625f - 0.0078125f; };

    const float m = (left + right) * 0.5f;
    // A NaN input must not hold the gate open or shut for ever: it counts as silence.
    const float magnitude = isFiniteSample (m) ? std::abs (m) : 0.0f;
    // Peak follower that jumps up to the input and decays by 0.9999 per frame.
    envelope = std::max (magnitude, envelope * 0.9999f);

    // The gate opens fully above 2^-16 and otherwise fades by 0.99999 per frame.
    if (envelope > gateThreshold)
        gate = 1.0f;
    else
        gate = gate * 0.99999f;

    ring.outLeft = gate * noise (a) + 0.0f * left;
    ring.outRight = gate * noise (b) + 0.0f * right;
}

void AlgoNoise::process (float left, float right) noexcept
{
    processFrame (left, right, 0.0f);
}

void AlgoNoise::processRun (const FrameRun& run) noexcept
{
    runEachFrame (*this, run);
}

void AlgoSilence::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

forcedinline void AlgoSilence::processFrame (float left, float right, float) noexcept
{
    slot().outLeft = left * 0.0f;
    slot().outRight = right * 0.0f;
}

void AlgoSilence::process (float left, float right) noexcept
{
    processFrame (left, right, 0.0f);
}

void AlgoSilence::processRun (const FrameRun& run) noexcept
{
    const int floats = 2 * run.count;
    for (int i = 0; i < floats; ++i)
        run.out[i] = run.in[i] * 0.0f;

    // Before a prepare there is no slot to write to, and with no frames there is no last frame to
    // copy.
    if (slots != nullptr && run.count > 0)
    {
        slot().outLeft = run.out[floats - 2];
        slot().outRight = run.out[floats - 1];
    }
}

} // namespace corvantis
