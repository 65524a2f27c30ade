#pragma once

// One algorithm instance alone on a slot of its own, driven call by call as the engine drives it,
// and the small measurements the algorithm tests share.
#include "EngineTestSupport.h"
#include "algorithms/AlgoPingpong.h"
#include "algorithms/AlgoPlate.h"
#include "algorithms/AlgoRoom.h"
#include "algorithms/AlgoShim2.h"
#include "algorithms/AlgoShimdown.h"
#include "algorithms/AlgoShimnew.h"
#include "algorithms/AlgoSkynet1.h"
#include "algorithms/AlgoSkynet2.h"
#include "algorithms/AlgoSpring3.h"
#include "algorithms/SimpleAlgorithms.h"
#include "engine/DspEngine.h"
#include "processor/UvoProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/** A new, unbound instance of the algorithm at `row` of the algorithm table (an enginetest::Algo). */
inline std::unique_ptr<AbstractAlgo> makeAlgorithm (int row)
{
    std::unique_ptr<AbstractAlgo> algo;
    forEachAlgorithm ([row, &algo] (auto index, const auto& entry)
    {
        if (index() == row)
            algo = std::make_unique<typename std::decay_t<decltype (entry)>::Type>();
    });
    jassert (algo != nullptr); // a row outside the table
    return algo;
}

/** The phase offsets a prepare gives LFOs 0 to 3. */
constexpr uint32_t lfoPhaseOffsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };

/** The smallest power of two above twice `frames`, as the engine sizes a ring for the largest pool. */
inline uint32_t ringFloatsFor (uint32_t frames)
{
    uint32_t n = 2;
    while (n <= 2u * frames)
        n <<= 1;
    return n;
}

/**
    One instance of Algo alone on slot 0 of four fresh slots: a zeroed ring sized as the engine
    sizes it for this algorithm, LFOs, ramps and noise register as a new slot holds them. A
    processor's engine supplies the sample rate, the rate ratio (computed as the engine does) and
    DECAY, held exactly at the value set; nothing else of the engine runs.
*/
template <typename Algo>
struct Solo
{
    explicit Solo (double sampleRate, float decay = 0.5f) : Solo (std::make_unique<Algo>(), sampleRate, decay) {}

    Solo (std::unique_ptr<Algo> instance, double sampleRate, float decay) : algo (std::move (instance))
    {
        auto& e = engine();
        e.sampleRate = static_cast<float> (sampleRate);
        e.rateRatio = e.sampleRate / referenceSampleRate;
        setDecay (decay);
        slot().rateRatio = e.rateRatio;

        // The first prepare tells the pool's size; the second lays the algorithm out in its ring.
        reprepare();
        const uint32_t n = ringFloatsFor (algo->requiredLength);
        slot().buffer = std::make_unique<float[]> (n);
        slot().bufferLength = n;
        slot().writeIndex = n - 2u;
        reprepare();
    }

    DspEngine& engine() { return processor->engine; }
    AlgoSlot& slot() { return slots[0]; }
    void setDecay (float d) { engine().controls.decay.current = d; }

    /** Prepares the instance again on its slot, as the engine does at a switch or a new rate. */
    void reprepare() { algo->prepare (engine(), slots, 0); }

    /** One call; returns the slot's output pair. */
    std::pair<float, float> process (float left, float right)
    {
        algo->process (left, right);
        return { slot().outLeft, slot().outRight };
    }

    float left() { return slot().outLeft; }
    float right() { return slot().outRight; }

    /** The ring sample of a channel at pool position p now. */
    float& at (uint32_t p, int channel) { return slot().at (p, channel); }

    /** The value that the next call finds at pool position p (the ring turns one frame first). */
    float& nextCall (uint32_t p, int channel) { return slot().at (p - 1u, channel); }

    void fillRing (float value) { std::fill (slot().buffer.get(), slot().buffer.get() + slot().bufferLength, value); }

    /** True when every float of the pool satisfies `predicate`. */
    template <typename Predicate>
    bool poolAll (Predicate predicate)
    {
        for (uint32_t p = 0; p < algo->requiredLength; ++p)
            if (! predicate (at (p, 0)) || ! predicate (at (p, 1)))
                return false;
        return true;
    }

    std::unique_ptr<UvoProcessor> processor = std::make_unique<UvoProcessor>();
    AlgoSlot slots[4];
    std::unique_ptr<Algo> algo;
};

using AnyAlgorithm = Solo<AbstractAlgo>;

/** Pointers to every float of each array, in order. */
template <typename... Arrays>
std::vector<float*> floatsOf (Arrays&... arrays)
{
    std::vector<float*> out;
    auto add = [&out] (auto& values) {
        for (auto& v : values)
            out.push_back (&v);
    };
    (add (arrays), ...);
    return out;
}

inline bool isSubnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

/** Level in dB of each window of a stereo run: the mean energy per sample of both channels. */
struct LevelTrack
{
    explicit LevelTrack (int windowFrames) : window (windowFrames) {}
    LevelTrack (double sampleRate, double seconds) : window (static_cast<int> (sampleRate * seconds)) {}

    void add (float l, float r)
    {
        energy += static_cast<double> (l) * l + static_cast<double> (r) * r;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
        finite = finite && std::isfinite (l) && std::isfinite (r);
        if (++count == window)
        {
            levels.push_back (10.0 * std::log10 (energy / (2.0 * window) + 1.0e-30));
            energy = 0.0;
            count = 0;
        }
    }

    int window;
    int count = 0;
    double energy = 0.0;
    float peak = 0.0f;
    bool finite = true;
    std::vector<double> levels;
};
} // namespace testsupport

} // namespace corvantis
