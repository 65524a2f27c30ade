#pragma once

// Rigs for the CELL and ROD tests: a real processor prepared at a sample rate, and one algorithm
// instance driven alone on a slot of that processor's engine, call by call as the engine does.
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/NoiseSupport.h"
#include "support/ParameterSupport.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace corvantis
{

namespace cellrodtest
{
constexpr int cellIndex = 0;
constexpr int rodIndex = 1;

using testsupport::setPlain;

/** A processor prepared at `sampleRate`; optionally every selector set to one algorithm first. */
struct PreparedProcessor
{
    explicit PreparedProcessor (double sampleRate, int algorithm = -1, int blockSize = 512)
    {
        processor = std::make_unique<UvoProcessor>();
        if (algorithm >= 0)
            for (const auto& id : algorithmIds)
                setPlain (*processor, id, static_cast<float> (algorithm));
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    DspEngine& engine() { return processor->engine; }

    std::unique_ptr<UvoProcessor> processor;
};

/**
    One instance of Algo alone on slot 0 of a prepared engine. The engine itself never runs: the
    rig clears the ring, prepares the instance and calls process directly with DECAY held exactly.
*/
template <typename Algo>
struct SoloAlgorithm
{
    explicit SoloAlgorithm (double sampleRate, float decay = 0.5f) : host (sampleRate)
    {
        auto& s = slot();
        std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, 0.0f);
        s.writeIndex = s.bufferLength - 2u;
        for (auto& lfo : s.lfos)
            lfo = {};
        algo = std::make_unique<Algo>();
        algo->prepare (host.engine(), host.engine().slots, 0);
        setDecay (decay);
    }

    AlgoSlot& slot() { return host.engine().slots[0]; }
    void setDecay (float d) { host.engine().controls.decay.current = d; }

    /** One call; returns the slot's output pair. */
    std::pair<float, float> process (float left, float right)
    {
        algo->process (left, right);
        return { slot().outLeft, slot().outRight };
    }

    PreparedProcessor host;
    std::unique_ptr<Algo> algo;
};

using Noise = testsupport::RandomNoise;
} // namespace cellrodtest

} // namespace corvantis
