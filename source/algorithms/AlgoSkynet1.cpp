#include "algorithms/AlgoSkynet1.h"

namespace corvantis
{

namespace
{
constexpr float rightShort[4] { 25.0f, 31.0f, 38.0f, 44.0f }; // frames at 48 kHz
// LFOs 0/2 at 1.99 Hz, 83 frames deep; 1/3 at 1.59 Hz, 98 frames deep.
constexpr TankLfoDesign lfoDesign { 178062.1875f, 83.0f, 142270.796875f, 98.0f };
constexpr float decayScale = 1.157f;
constexpr float allPassGain = 0.6f;
constexpr float crossFeedback = 0.85f;
constexpr float outputGain = 2.0f;
} // namespace

AlgoSkynet1::AlgoSkynet1() noexcept : SkynetTank (rightShort, false) {}

void AlgoSkynet1::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    prepareTank (e, s, index, lfoDesign);
}

forcedinline void AlgoSkynet1::processFrame (float left, float right, float d) noexcept
{
    slot().advance();
    const float a = 1.0f - 0.92f * d;
    const float g = tankGain (d, decayScale);

    const auto in = StereoLanes::both (a) * StereoLanes::of (left, right);
    const auto out = StereoLanes::both (outputGain) * diffuseAndTank (in, g, allPassGain, crossFeedback);

    finishFrame (out.left(), out.right());
    modulateAndTick();
}

void AlgoSkynet1::process (float left, float right) noexcept
{
    processGuarded (*this, left, right);
}

void AlgoSkynet1::processRun (const FrameRun& run) noexcept
{
    runGuarded (*this, run);
}

} // namespace corvantis
