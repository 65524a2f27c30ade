#pragma once

// Shared helpers of the engine, processor, controls, filter and algorithm tests.

#include "engine/DspEngine.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/NoiseSupport.h"
#include "support/ParameterSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvantis
{

namespace enginetest
{
/** Algorithm indices (rows of the algorithm table, choice indices of the selectors). */
enum Algo : int
{
    cell = algorithmIndex<AlgoRoom>,
    rod = algorithmIndex<AlgoPlate>,
    can = algorithmIndex<AlgoSpring3>,
    reverdox = algorithmIndex<AlgoPingpong>,
    skynet1 = algorithmIndex<AlgoSkynet1>,
    skynet2 = algorithmIndex<AlgoSkynet2>,
    shimup1 = algorithmIndex<AlgoShimnew>,
    shimup2 = algorithmIndex<AlgoShim2>,
    shimdown = algorithmIndex<AlgoShimdown>,
    cleanCrush = algorithmIndex<AlgoWarp>,
    whiteNoise = algorithmIndex<AlgoNoise>,
    silence = algorithmIndex<AlgoSilence>
};

/** Sets a parameter to a plain value (gain, Hz, percent or choice index) the way the host or editor does. */
using testsupport::setPlain;

inline void setSelectors (UvoProcessor& processor, int a, int b, int c, int d)
{
    const int rows[] { a, b, c, d };
    for (int i = 0; i < numSelectors; ++i)
        setPlain (processor, algorithmIds[i], static_cast<float> (rows[i]));
}

inline void setSelectors (UvoProcessor& processor, int all)
{
    setSelectors (processor, all, all, all, all);
}

/**
    A processor with a sample rate and block size set, as a host sets them before prepareToPlay.
    Its preset folders go under the temporary HOME that the test program's main sets up.
*/
inline std::unique_ptr<UvoProcessor> makeProcessor (double sampleRate = 48000.0, int ins = 2, int outs = 2)
{
    auto processor = std::make_unique<UvoProcessor>();
    processor->setPlayConfigDetails (ins, outs, sampleRate, 512);
    return processor;
}

inline void prepare (UvoProcessor& processor, double sampleRate)
{
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
}

/** Drives the engine frame by frame, as processBlock does, with the block step taken once up front. */
struct EngineDriver
{
    explicit EngineDriver (UvoProcessor& p) : processor (p), engine (p.engine) { engine.updateBlendWeights(); }

    /** Takes up parameter changes, as the next block would. */
    void nextBlock() { engine.updateBlendWeights(); }

    float step (float left, float right)
    {
        engine.processSample (left, right);
        return engine.outLeft;
    }

    float step (float mono) { return step (mono, mono); }

    void run (int frames, float left = 0.0f, float right = 0.0f)
    {
        for (int i = 0; i < frames; ++i)
            engine.processSample (left, right);
    }

    /** Runs a new engine past its first fade-in and the bypass ramp: switch idle, both gains 1. */
    void settle() { run (2100); }

    UvoProcessor& processor;
    DspEngine& engine;
};

/** Deterministic noise in [-0.5, 0.5), or at another amplitude per call. */
struct TestNoise : testsupport::RandomNoise
{
    explicit TestNoise (int64_t seed = 1234) : RandomNoise (seed, 0.5f) {}
};

/** The smallest power of two above 2M, computed independently of the engine. */
inline uint64_t ringLengthFor (uint64_t largestRequired)
{
    uint64_t length = 1;
    while (length <= 2 * largestRequired)
        length *= 2;
    return length;
}

/**
    An algorithm whose pool size is set by the test. It writes pool position 0 and reads the last
    position of its pool every call, so it exercises the whole pool it claims.
*/
class SizedTestAlgo : public AbstractAlgo
{
public:
    explicit SizedTestAlgo (uint32_t frames) : framesAt48k (frames) {}

    void prepare (DspEngine& e, AlgoSlot* s, int index) noexcept override
    {
        bind (e, s, index);
        ++prepareCount;
        requiredLength = static_cast<uint32_t> (std::ceil (rateRatio * static_cast<float> (framesAt48k)));
    }
    void update() noexcept override {}
    void process (float left, float right) noexcept override
    {
        auto& ring = slot();
        ring.advance();
        ring.at (0, 0) = left;
        ring.at (0, 1) = right;
        ring.outLeft = ring.at (requiredLength - 1, 0);
        ring.outRight = ring.at (requiredLength - 1, 1);
    }

    uint32_t framesAt48k;
    int prepareCount = 0;
};
} // namespace enginetest

} // namespace corvantis
