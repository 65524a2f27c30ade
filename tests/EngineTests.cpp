/*
 * Exercises the DSP engine held by a processor from makeProcessor, driving it one sample at a time
 * through EngineDriver after parameters are set with setPlain or setSelectors and the processor is
 * prepared. Most checks read engine fields right after a step, such as outLeft, bypassGain, slot
 * rings or the switch state, and compare them bit for bit. They therefore pin exact arithmetic,
 * not tolerances. Several tests put a SizedTestAlgo into engine.algorithms to force a ring size or
 * to count prepare calls. Each of them puts the real instance back while the local is still alive.
 */
#include "EngineTestSupport.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvantis;

using namespace enginetest;

// Checks fixed rows of the step table and that it falls strictly from entry 1 to entry warpSteps.
// The rows at 192, 384, 576 and 768 halve, from 0x80000000 down to 0x10000000. Entry 0 is zero, so
// the ordering loop leaves it out.
TEST (Engine, WarpStepTableTellingRows)
{
    // A default-constructed table must already hold its steps, with the phase and the first
    // smoothing stage at zero.
    const WarpStepTable table;
    const std::pair<int, uint32_t> rows[] {
        { 0, 0u },           { 1, 4279489811u },  { 96, 3037000500u }, { 192, 0x80000000u }, { 384, 0x40000000u },
        { 576, 0x20000000u }, { 767, 269406297u }, { 768, 0x10000000u },
    };
    for (const auto& [k, step] : rows)
        EXPECT_EQ (table.steps[k], step) << "k = " << k;

    // Starts at 2 because entry 0 is zero; the bound is inclusive, so the table holds warpSteps +
    // 1 entries.
    for (int k = 2; k <= warpSteps; ++k)
        ASSERT_LT (table.steps[k], table.steps[k - 1]) << "k = " << k;
    EXPECT_EQ (table.phase, 0u);
    EXPECT_EQ (table.smoothed[0], 0.0f);
}

TEST (Engine, FirstOutputSampleOfANewEngine)
{
    struct Case
    {
        bool bypass;
        float input, expected;
    };
    // With bypass off, the very first output is exactly 0.999 times the input; with bypass on, it
    // is the input unchanged. The right channel gets the negated input, so a swapped or shared
    // channel would fail.
    const Case cases[] {
        { false, 0.5f, 0.999f * 0.5f },
        { false, -0.8f, 0.999f * -0.8f },
        { true, 0.5f, 0.5f },
        { true, -0.8f, -0.8f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypass ? "bypass on" : "bypass off");
        auto processor = makeProcessor();
        // Bypass is set before prepare, and the bypassed case expects the plain input on sample
        // one, so the engine starts in that state instead of fading into it.
        setPlain (*processor, bypassId, c.bypass ? 1.0f : 0.0f);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        driver.step (c.input, -c.input);
        EXPECT_FLOAT_EQ (processor->engine.outLeft, c.expected);
        EXPECT_FLOAT_EQ (processor->engine.outRight, -c.expected);
    }
}

TEST (Engine, BypassReachesTheUntouchedInputAfter1001SamplesAndComesBack)
{
    auto processor = makeProcessor();
    setSelectors (*processor, whiteNoise);
    prepare (*processor, 48000.0);
    EngineDriver driver (*processor);
    auto& engine = processor->engine;
    // After settling with bypass off, bypassGain is exactly 1, which is where the fade below
    // starts.
    driver.settle();
    ASSERT_EQ (engine.bypassGain, 1.0f);

    TestNoise noise;
    setPlain (*processor, bypassId, 1.0f);
    // After the change a new block begins; the gain then falls over exactly 1001 samples, staying
    // above zero on samples 1 to 1000 and reaching exactly zero on sample 1001.
    driver.nextBlock();
    for (int n = 1; n <= 1001; ++n)
    {
        const float x = noise.next();
        driver.step (x, -x);
        if (n < 1001)
            ASSERT_GT (engine.bypassGain, 0.0f) << "sample " << n;
    }
    EXPECT_EQ (engine.bypassGain, 0.0f);
    // At gain zero the output equals the input bit for bit on both channels; the right input is
    // half the left so the channels are told apart.
    for (int n = 0; n < 500; ++n)
    {
        const float x = noise.next();
        driver.step (x, 0.5f * x);
        ASSERT_EQ (engine.outLeft, x);
        ASSERT_EQ (engine.outRight, 0.5f * x);
    }

    // Turning bypass off fades back over the same 1001 samples. differs records that at least one
    // sample during the return was not the plain input, which shows the processed signal is heard
    // again.
    setPlain (*processor, bypassId, 0.0f);
    driver.nextBlock();
    bool differs = false;
    for (int n = 1; n <= 1001; ++n)
    {
        const float x = noise.next();
        driver.step (x, x);
        differs = differs || engine.outLeft != x;
        if (n < 1001)
            ASSERT_LT (engine.bypassGain, 1.0f) << "sample " << n;
    }
    EXPECT_EQ (engine.bypassGain, 1.0f);
    EXPECT_TRUE (differs) << "the processed signal never came back";
}

TEST (Engine, XYCornersSelectOneSlotEach)
{
    struct Corner
    {
        float x, y;
        int selector; // the selector that owns the corner
        float weights[4];
    };
    const Corner corners[] {
        { 0.0f, 100.0f, 0, { 1, 0, 0, 0 } }, // A, slot 0
        { 100.0f, 100.0f, 1, { 0, 1, 0, 0 } }, // B, slot 1
        { 100.0f, 0.0f, 2, { 0, 0, 0, 1 } }, // C, slot 3
        { 0.0f, 0.0f, 3, { 0, 0, 1, 0 } }, // D, slot 2
    };

    for (const auto& corner : corners)
    {
        // CLEAN CRUSH on one selector, SILENCE on the others: only the owner's corner is heard.
        for (int playing = 0; playing < numSelectors; ++playing)
        {
            SCOPED_TRACE ("corner " + juce::String (corner.x) + "/" + juce::String (corner.y) + ", CLEAN CRUSH on selector " + juce::String (playing));
            auto processor = makeProcessor();
            int rows[4] { silence, silence, silence, silence };
            rows[playing] = cleanCrush;
            setSelectors (*processor, rows[0], rows[1], rows[2], rows[3]);
            setPlain (*processor, blendXId, corner.x);
            setPlain (*processor, blendYId, corner.y);
            setPlain (*processor, mixId, 100.0f);
            prepare (*processor, 48000.0);
            EngineDriver driver (*processor);

            // Targets are read right after prepare, before any sample, and must be exactly 0 or 1
            // at a corner.
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ (processor->engine.controls.targetWeights[s], corner.weights[s]) << "slot " << s;

            driver.settle();
            // No dry leak: the smoothed X-MIX may stop an ulp short of 1.
            processor->engine.controls.mix.current = 1.0f;
            TestNoise noise;
            double energy = 0.0;
            // Mean square over 1000 noise samples must exceed 0.01 when the selector playing CLEAN
            // CRUSH owns the corner. Otherwise it must be exactly zero, which holds only if that
            // slot's weight at this corner is exactly zero and no dry input passes.
            for (int i = 0; i < 1000; ++i)
            {
                const float out = driver.step (noise.next());
                energy += static_cast<double> (out) * out;
            }
            if (playing == corner.selector)
                EXPECT_GT (energy / 1000.0, 0.01);
            else
                EXPECT_EQ (energy, 0.0);
        }
    }
}

namespace
{
/** A parameter whose normalised value can be anything, to feed the engine targets outside 0..1. */
struct UnlimitedParameter : juce::AudioParameterFloat
{
    UnlimitedParameter() : juce::AudioParameterFloat ("unlimited", "unlimited", 0.0f, 1.0f, 0.0f) {}
    // Returns forced as it stands, so the engine reads values outside the 0..1 range given to the
    // base constructor.
    float getValue() const override { return forced; }
    // Set before each call to updateBlendWeights and read by the engine as a normalised value.
    float forced = 0.0f;
};
} // namespace

TEST (Engine, BlendWeightsAtTheCentreAndWithTargetsOutsideTheSquare)
{
    struct Case
    {
        float x, y, weights[4];
    };
    // The expected weights are those of the target clamped to the unit square, then weighted
    // bilinearly. For example, (1.5, 2.0) lands on corner (1, 1), which is slot 1 only. (0.25,
    // 7.0) becomes (0.25, 1), giving 0.75 to slot 0 and 0.25 to slot 1. At the centre every slot
    // gets 0.25.
    const Case cases[] {
        { 0.5f, 0.5f, { 0.25f, 0.25f, 0.25f, 0.25f } },
        { 1.5f, 2.0f, { 0, 1, 0, 0 } },
        { -0.5f, 1.0f, { 1, 0, 0, 0 } },
        { 1.25f, -3.0f, { 0, 0, 0, 1 } },
        { -1.0f, -1.0f, { 0, 0, 1, 0 } },
        { 0.25f, 7.0f, { 0.75f, 0.25f, 0, 0 } },
    };

    auto processor = makeProcessor();
    auto& controls = processor->engine.controls;
    // The controls are pointed at the local parameters, so updateBlendWeights reads the forced
    // values directly without any prepare.
    UnlimitedParameter x, y;
    controls.blendX.parameter = &x;
    controls.blendY.parameter = &y;

    for (const auto& c : cases)
    {
        x.forced = c.x;
        y.forced = c.y;
        processor->engine.updateBlendWeights();
        float sum = 0.0f;
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (controls.targetWeights[s], c.weights[s]) << c.x << ", " << c.y << ", slot " << s;
            sum += controls.targetWeights[s];
        }
        // The four weights must sum to exactly 1, not just to within rounding.
        EXPECT_EQ (sum, 1.0f);
    }
    // Rebinds the controls' parameters, which otherwise would still point at the locals x and y
    // once they go out of scope.
    controls.bindParameters();
}

TEST (Engine, WarpHoldsTheAlgorithmsForAnOctaveOfSamplesPerQuarter)
{
    struct Case
    {
        float warp;
        int hold;
    };
    // Each quarter of WARP halves the hold: 100 updates the algorithms every sample, and 0 updates
    // them every 16 samples, four octaves across the range.
    const Case cases[] { { 100.0f, 1 }, { 75.0f, 2 }, { 50.0f, 4 }, { 25.0f, 8 }, { 0.0f, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.warp);
        auto processor = makeProcessor();
        setSelectors (*processor, cleanCrush);
        setPlain (*processor, warpId, c.warp);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        // Three smoothing stages of about 3048 samples each: settled well within 80000 samples.
        driver.run (80000);

        // Every input differs from the one before, so a slot output changes at every update.
        auto& slot = processor->engine.slots[0];
        std::vector<int> changes;
        float last = slot.outLeft;
        for (int i = 0; i < 4096; ++i)
        {
            // Inputs run from 0.001 to 1.0 in steps of 0.001 and then wrap, so consecutive inputs
            // always differ.
            driver.step (static_cast<float> (i % 1000 + 1) * 0.001f);
            if (slot.outLeft != last)
                changes.push_back (i);
            last = slot.outLeft;
        }
        // More than 200 changes in 4096 samples rules out a slot that barely updates; at hold 16
        // there are about 256. The gap between consecutive changes must then equal the hold
        // exactly.
        ASSERT_GT (changes.size(), 200u);
        for (size_t i = 1; i < changes.size(); ++i)
            ASSERT_EQ (changes[i] - changes[i - 1], c.hold) << "change " << i;
    }
}

TEST (Engine, WarpChangeGlidesThroughTheSmoothing)
{
    auto processor = makeProcessor();
    setSelectors (*processor, cleanCrush);
    setPlain (*processor, warpId, 0.0f);
    prepare (*processor, 48000.0);
    EngineDriver driver (*processor);
    driver.run (1000);
    // With WARP held at 0 from prepare, the last smoothing stage is still exactly zero.
    EXPECT_EQ (processor->engine.warp.smoothed[2], 0.0f);

    setPlain (*processor, warpId, 100.0f);
    driver.nextBlock();
    // One time constant later the last stage has barely moved: the rate does not jump.
    driver.run (3048);
    const float early = processor->engine.warp.smoothed[2];
    EXPECT_GT (early, 0.0f);
    EXPECT_LT (early, 0.15f);
    // After 60000 more samples the last stage is above 0.99.
    driver.run (60000);
    EXPECT_GT (processor->engine.warp.smoothed[2], 0.99f);
}

TEST (Engine, LowPassCrossfadeNear20kHz)
{
    struct Case
    {
        float cutoff, highPassedShare;
    };
    // The high-pass share rises linearly from 0 at 19000 Hz to 1 at 20000 Hz, so 19500 gives 0.5
    // and 19750 gives 0.75. Below 19000 only the low-pass output is heard.
    const Case cases[] { { 18000.0f, 0.0f }, { 19000.0f, 0.0f }, { 19500.0f, 0.5f }, { 19750.0f, 0.75f }, { 20000.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cutoff);
        auto processor = makeProcessor();
        setSelectors (*processor, cleanCrush);
        setPlain (*processor, mixId, 100.0f);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        driver.settle();

        auto& engine = processor->engine;
        // Setting current and target together bypasses the cutoff smoothing, so the share is fixed
        // from the first frame. The mix is snapped to its target as well, so no dry signal enters
        // the sum.
        engine.controls.lowPass.target = engine.controls.lowPass.current = c.cutoff;
        engine.controls.mix.current = engine.controls.mix.target;
        ASSERT_EQ (engine.controls.mix.current, 1.0f);

        TestNoise noise;
        float largestDifference = 0.0f;
        for (int i = 0; i < 256; ++i)
        {
            const float out = driver.step (noise.next());
            const auto lp = engine.outputLowPass.lastOutput.left;
            const auto hp = engine.outputHighPass.lastOutput.left;
            // Each output must match that frame's weighted sum of the two filter outputs to within
            // 1e-6.
            ASSERT_NEAR (out, (1.0f - c.highPassedShare) * lp + c.highPassedShare * hp, 1.0e-6f) << "frame " << i;
            largestDifference = std::max (largestDifference, std::abs (lp - hp));
        }
        // The cutoff the engine used must equal the one set, exactly.
        EXPECT_EQ (engine.lowPassCutoff, c.cutoff);
        EXPECT_GT (largestDifference, 0.01f) << "the two filter outputs must differ for the test to tell them apart";
    }
}

TEST (Engine, MixZeroGivesTheInputAndMixFullNoDrySignal)
{
    TestNoise noise;
    {
        auto processor = makeProcessor();
        setSelectors (*processor, whiteNoise);
        // Mix 0 passes the input bit for bit on both channels after settling, even with WHITE
        // NOISE playing in every slot.
        setPlain (*processor, mixId, 0.0f);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        driver.settle();
        for (int i = 0; i < 1000; ++i)
        {
            const float l = noise.next(), r = noise.next();
            driver.step (l, r);
            ASSERT_EQ (processor->engine.outLeft, l);
            ASSERT_EQ (processor->engine.outRight, r);
        }
    }
    {
        auto processor = makeProcessor();
        setSelectors (*processor, silence);
        // Mix 100 with SILENCE everywhere must give exactly zero.
        setPlain (*processor, mixId, 100.0f);
        prepare (*processor, 48000.0);
        EngineDriver driver (*processor);
        driver.settle();
        // The smoothed mix is forced the last ulp to 1, as in the corner test.
        processor->engine.controls.mix.current = 1.0f;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (driver.step (noise.next()), 0.0f);
    }
}

TEST (Engine, TwoEnginesInTheSameStateGiveIdenticalOutput)
{
    // Two processors set up the same way at 44.1 kHz, with mixed selectors, WARP 60 and a 3 kHz
    // low pass, must give identical bits for 20000 samples. Output therefore depends only on
    // parameters and input.
    auto a = makeProcessor();
    auto b = makeProcessor();
    for (auto* p : { a.get(), b.get() })
    {
        setSelectors (*p, whiteNoise, cleanCrush, silence, whiteNoise);
        setPlain (*p, warpId, 60.0f);
        setPlain (*p, lowPassId, 3000.0f);
        prepare (*p, 44100.0);
    }
    EngineDriver da (*a), db (*b);
    TestNoise noise;
    for (int i = 0; i < 20000; ++i)
    {
        const float l = noise.next(), r = noise.next();
        da.step (l, r);
        db.step (l, r);
        ASSERT_EQ (a->engine.outLeft, b->engine.outLeft) << i;
        ASSERT_EQ (a->engine.outRight, b->engine.outRight) << i;
    }
}

TEST (Engine, NonFiniteInputIsTreatedAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    auto a = makeProcessor();
    auto b = makeProcessor();
    for (auto* p : { a.get(), b.get() })
    {
        setSelectors (*p, whiteNoise, cleanCrush, cleanCrush, whiteNoise);
        setPlain (*p, lowPassId, 5000.0f);
        prepare (*p, 48000.0);
    }
    EngineDriver da (*a), db (*b);
    da.settle();
    db.settle();

    TestNoise noise;
    // Left and right take different bad values on the same sample, bad[i % 4] and bad[(i + 1) %
    // 4], covering NaN, both infinities and negated NaN.
    const float bad[] { nan, inf, -inf, -nan };
    for (int i = 0; i < 4000; ++i)
    {
        const float l = noise.next(), r = noise.next();
        // Samples 1000 to 1099 are non-finite for a and zero for b. Outputs must match bit for bit
        // at every sample, during that stretch and after it, so a non-finite input leaves the same
        // trace as silence.
        const bool hostile = i >= 1000 && i < 1100;
        da.step (hostile ? bad[i % 4] : l, hostile ? bad[(i + 1) % 4] : r);
        db.step (hostile ? 0.0f : l, hostile ? 0.0f : r);
        ASSERT_TRUE (std::isfinite (a->engine.outLeft) && std::isfinite (a->engine.outRight)) << i;
        ASSERT_EQ (a->engine.outLeft, b->engine.outLeft) << i;
        ASSERT_EQ (a->engine.outRight, b->engine.outRight) << i;
    }
}

TEST (Engine, AnOverflowingWetSumDoesNotLeaveTheOutputNaN)
{
    // Near the largest float, the default patch at full LEVEL overflows its wet sum: the output may
    // fall silent for that moment, but must be finite again as soon as the input is ordinary.
    auto p = makeProcessor();
    setPlain (*p, levelId, 1.413f);
    prepare (*p, 48000.0);
    EngineDriver d (*p);
    d.settle();

    TestNoise noise;
    // 200 samples near the float maximum overflow the wet sum. The 48000 ordinary samples that
    // follow must leave the outputs and the last values of both output filters finite.
    for (int i = 0; i < 200; ++i)
        d.step (3.0e38f, -3.0e38f);
    for (int i = 0; i < 48000; ++i)
        d.step (noise.next() * 0.1f, noise.next() * 0.1f);

    EXPECT_TRUE (std::isfinite (p->engine.outLeft) && std::isfinite (p->engine.outRight));
    EXPECT_TRUE (std::isfinite (p->engine.outputHighPass.lastOutput.left) && std::isfinite (p->engine.outputLowPass.lastOutput.left));
}

TEST (Engine, ProcessSampleBeforePrepareOrAfterAFailedPreparePassesTheInput)
{
    auto processor = makeProcessor();
    auto& engine = processor->engine;
    const float inputs[] { 0.25f, -1.5f, std::numeric_limits<float>::quiet_NaN() };

    auto expectPassThrough = [&]
    {
        engine.updateBlendWeights();
        for (float x : inputs)
        {
            // An unprepared engine copies each input straight to the output, and a NaN input comes
            // out as NaN. The non-finite handling of the prepared engine does not apply here.
            engine.processSample (x, -x);
            if (std::isnan (x))
                EXPECT_TRUE (std::isnan (engine.outLeft));
            else
            {
                EXPECT_EQ (engine.outLeft, x);
                EXPECT_EQ (engine.outRight, -x);
            }
        }
    };

    EXPECT_FALSE (engine.isPrepared());
    expectPassThrough();

    // A ring that cannot be had (here: too large) leaves the engine unprepared and the slots as they were.
    prepare (*processor, 48000.0);
    ASSERT_TRUE (engine.isPrepared());
    const float* ringsBefore[4];
    for (int s = 0; s < 4; ++s)
        ringsBefore[s] = engine.slots[s].buffer.get();
    const uint32_t lengthBefore = engine.slots[0].bufferLength;

    // Stands in column 1 of REVERDOX only for the next prepare; the pointer goes back right after,
    // before huge leaves scope.
    SizedTestAlgo huge (uint32_t { 1 } << 28);
    AbstractAlgo* const original = engine.algorithms[reverdox][1];
    engine.algorithms[reverdox][1] = &huge;
    prepare (*processor, 48000.0);
    engine.algorithms[reverdox][1] = original;

    // The failed prepare turns isPrepared off and leaves every slot's buffer pointer and length as
    // they were, and input is again passed through.
    EXPECT_FALSE (engine.isPrepared());
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (engine.slots[s].buffer.get(), ringsBefore[s]);
        EXPECT_EQ (engine.slots[s].bufferLength, lengthBefore);
    }
    expectPassThrough();

    // With the real instance back, prepare succeeds again.
    prepare (*processor, 48000.0);
    EXPECT_TRUE (engine.isPrepared());
}

// ---------------------------------------------------------------------------------------------
// Ring sizing and the preparation of the slots

TEST (Engine, RingLengthIsTheSmallestPowerOfTwoAboveTwiceTheLargestPool)
{
    // At each rate, every slot's ring is sized from the largest requiredLength among the column-1
    // instances. Its write index starts two floats before the end, and its rateRatio is rate /
    // 48000, compared exactly as a float.
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto processor = makeProcessor (rate);
        prepare (*processor, rate);
        auto& engine = processor->engine;

        uint32_t largest = 0;
        for (int r = 0; r < numAlgorithms; ++r)
            largest = std::max (largest, engine.algorithms[r][1]->requiredLength);
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (engine.slots[s].bufferLength, ringLengthFor (largest));
            EXPECT_EQ (engine.slots[s].writeIndex, engine.slots[s].bufferLength - 2u);
            EXPECT_EQ (engine.slots[s].rateRatio, static_cast<float> (rate) / 48000.0f);
        }

        // Exact sizes once the largest algorithm, REVERDOX (100806 frames at 48 kHz), is built.
        const float ratio = static_cast<float> (rate) / 48000.0f;
        // The expected lengths follow from 100806 frames scaled by the ratio. At 44.1 kHz that is
        // about 92615 frames, doubled to 185230, giving 262144. At 96 kHz it is 201612, doubled to
        // 403224, giving 524288. At 192 kHz it is 806448 doubled, giving 1048576. The check runs
        // only if REVERDOX is at least that large.
        if (engine.algorithms[reverdox][1]->requiredLength >= static_cast<uint32_t> (100806.0f * ratio))
        {
            const uint32_t expected = rate < 50000.0 ? 262144u : (rate < 100000.0 ? 524288u : 1048576u);
            EXPECT_EQ (engine.slots[0].bufferLength, expected);
        }
    }
}

TEST (Engine, RingLengthTable)
{
    // (largest pool in frames at 48 kHz -> ring length in floats), through an algorithm of that size.
    const std::pair<uint32_t, uint32_t> rows[] {
        { 2, 8 },          // 2M = 4, a power of two: the next one up
        { 3, 8 },          // 2M = 6
        { 4, 16 },         // 2M = 8
        { 5, 16 },
        { 2582, 8192 },    // ROD's first four segments
        { 65536, 262144 }, // 2M = 131072
        { 100806, 262144 },
        { 131072, 524288 },
    };
    auto processor = makeProcessor();
    auto& engine = processor->engine;

    // Each row puts a SizedTestAlgo of that size in REVERDOX's column-1 place, prepares and
    // restores it. The ring is the smallest power of two strictly above twice the frames; for
    // example, 100806 frames double to 201612, which gives 262144.
    for (const auto& [frames, floats] : rows)
    {
        SizedTestAlgo sized (frames);
        AbstractAlgo* const original = engine.algorithms[reverdox][1];
        engine.algorithms[reverdox][1] = &sized;
        prepare (*processor, 48000.0);
        engine.algorithms[reverdox][1] = original;

        // The other algorithms keep their real sizes, so a row is checked only when none of them
        // is larger than it.
        uint32_t largestOther = 0;
        for (int r = 0; r < numAlgorithms; ++r)
            if (r != reverdox)
                largestOther = std::max (largestOther, engine.algorithms[r][1]->requiredLength);
        if (largestOther > frames)
            continue; // a built algorithm is larger than this row
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (engine.slots[s].bufferLength, floats) << frames << " frames";
    }
}

TEST (Engine, SecondPrepareAtAnotherRateResizesAndReLaysEverySlot)
{
    auto processor = makeProcessor();
    auto& engine = processor->engine;
    SizedTestAlgo sized (2582);
    AbstractAlgo* const original = engine.algorithms[reverdox][1];
    engine.algorithms[reverdox][1] = &sized;

    struct Step
    {
        double rate;
        uint32_t floatsAtLeast;
    };
    // The floor follows the rate: 2582 frames become 5164 at 96 kHz, doubled to 10328, so at least
    // 16384; at 192 kHz the floor is 32768. Only a lower bound is checked, since a real algorithm
    // may be larger.
    for (const Step& step : { Step { 48000.0, 8192 }, Step { 96000.0, 16384 }, Step { 44100.0, 8192 }, Step { 192000.0, 32768 } })
    {
        SCOPED_TRACE (step.rate);
        prepare (*processor, step.rate);
        const float ratio = static_cast<float> (step.rate) / 48000.0f;
        EXPECT_EQ (engine.sampleRate, static_cast<float> (step.rate));
        EXPECT_EQ (engine.rateRatio, ratio);

        for (int s = 0; s < 4; ++s)
        {
            EXPECT_GE (engine.slots[s].bufferLength, step.floatsAtLeast);
            EXPECT_EQ (engine.slots[s].writeIndex, engine.slots[s].bufferLength - 2u);
            EXPECT_EQ (engine.slots[s].rateRatio, ratio);
            // The new prepare resets each slot's output to zero.
            EXPECT_EQ (engine.slots[s].outLeft, 0.0f);
        }

        // Every playing instance is bound to its own slot and laid out for the new rate, at once.
        for (int i = 0; i < numSelectors; ++i)
        {
            EXPECT_EQ (engine.engineState.activeAlgorithm[i].load(), engine.engineState.pendingAlgorithm[i].load());
            auto* playing = engine.algorithms[engine.engineState.activeAlgorithm[i].load()][selectorSlot[i]];
            EXPECT_EQ (playing->slotIndex, selectorSlot[i]) << "selector " << i;
            EXPECT_EQ (playing->slots, engine.slots);
            EXPECT_EQ (playing->engine, &engine);
            EXPECT_EQ (playing->rateRatio, ratio);
        }

        // The first sample completes the switch again and starts the fade-in from silence.
        EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingOut);
        EXPECT_EQ (engine.engineState.switchFade, 0.0f);
        EXPECT_EQ (engine.engineState.switchRequested.load(), 1);
        EngineDriver driver (*processor);
        driver.run (1);
        EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn);
        driver.run (3000);
        EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    }
    // Restored after the loop while sized is still alive.
    engine.algorithms[reverdox][1] = original;
}

TEST (Engine, PrepareKeepsTheControlsBypassAndWarpState)
{
    auto processor = makeProcessor();
    setPlain (*processor, warpId, 40.0f);
    prepare (*processor, 48000.0);
    EngineDriver driver (*processor);
    // 5000 samples at 0.1 move the smoothed controls, bypass fade, warp phase and low-pass history
    // away from their start, so there are values worth comparing.
    driver.run (5000, 0.1f, 0.1f);

    auto& engine = processor->engine;
    const float bypass = engine.bypassGain;
    const float decay = engine.controls.decay.current;
    const float weight = engine.controls.weights[0];
    const float warpStage = engine.warp.smoothed[2];
    const uint32_t phase = engine.warp.phase;
    const float history = engine.outputLowPass.history[0];

    // A prepare at a new rate keeps all of these values. It resets the high-pass state to zero and
    // leaves the low-pass q at 1.41.
    prepare (*processor, 96000.0);
    EXPECT_EQ (engine.bypassGain, bypass);
    EXPECT_EQ (engine.controls.decay.current, decay);
    EXPECT_EQ (engine.controls.weights[0], weight);
    EXPECT_EQ (engine.warp.smoothed[2], warpStage);
    EXPECT_EQ (engine.warp.phase, phase);
    EXPECT_EQ (engine.outputLowPass.history[0], history);
    EXPECT_EQ (engine.outputHighPass.state.left, 0.0f);
    EXPECT_EQ (engine.outputLowPass.q, 1.41f);
}

TEST (Engine, WholeRingsAreClearedUpTo262144FloatsAndOnlyThePoolAbove)
{
    struct Case
    {
        uint32_t frames;     // the largest pool, which sets the ring length
        uint32_t ringFloats; // the resulting ring length
        bool wholeRingCleared;
    };
    const Case cases[] { { 100806, 262144, true }, { 131072, 524288, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        auto processor = makeProcessor();
        auto& engine = processor->engine;
        setSelectors (*processor, cleanCrush);

        // The large algorithm sets the ring length; CLEAN CRUSH (2 frames) plays in every slot.
        SizedTestAlgo sized (c.frames);
        AbstractAlgo* const original = engine.algorithms[reverdox][1];
        engine.algorithms[reverdox][1] = &sized;
        prepare (*processor, 48000.0);
        engine.algorithms[reverdox][1] = original;
        if (engine.slots[0].bufferLength != c.ringFloats)
            GTEST_SKIP() << "the real REVERDOX sets a larger ring";

        // Fills every float with 1, so the floats that prepareSlots clears can be counted.
        for (int s = 0; s < 4; ++s)
            std::fill (engine.slots[s].buffer.get(), engine.slots[s].buffer.get() + c.ringFloats, 1.0f);
        engine.prepareSlots();

        for (int s = 0; s < 4; ++s)
        {
            auto& slot = engine.slots[s];
            uint32_t zeros = 0;
            for (uint32_t i = 0; i < c.ringFloats; ++i)
                zeros += slot.buffer[i] == 0.0f ? 1u : 0u;
            // Rings up to 262144 floats are zeroed whole. The 524288-float ring has only 4 zeros:
            // the two pool positions of CLEAN CRUSH in both channels, read through slot.at.
            EXPECT_EQ (zeros, c.wholeRingCleared ? c.ringFloats : 4u) << "slot " << s;
            for (uint32_t p = 0; p < 2; ++p)
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (slot.at (p, ch), 0.0f) << "slot " << s << ", pool position " << p;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The switch state machine, sample by sample

namespace
{
// Snapshot of the switch after one sample, so a whole run can be logged first and checked
// afterwards.
struct SwitchRecord
{
    SwitchState state;
    float fade;
    int active[4];
    uint16_t requested;
};

// Copies the state, the fade, all four active algorithms and the request flag by value.
SwitchRecord record (const DspEngine& engine)
{
    const auto& s = engine.engineState;
    return { s.getSwitchState(), s.switchFade, { s.activeAlgorithm[0].load(), s.activeAlgorithm[1].load(), s.activeAlgorithm[2].load(), s.activeAlgorithm[3].load() }, s.switchRequested.load() };
}

/** A processor settled at rest (idle, fade 1) with CLEAN CRUSH everywhere, its algorithms running every sample. */
std::unique_ptr<UvoProcessor> processorAtRest()
{
    auto processor = makeProcessor();
    setSelectors (*processor, cleanCrush);
    prepare (*processor, 48000.0);
    // WARP 100 as if its slow smoothing (which starts at the lowest rate) had settled.
    for (auto& stage : processor->engine.warp.smoothed)
        stage = 1.0f;
    EngineDriver driver (*processor);
    // 3000 samples finish the switch that prepare starts, leaving the engine idle with fade 1.
    driver.run (3000, 0.3f, -0.3f);
    return processor;
}
} // namespace

TEST (EngineSwitch, FromRestFadeOutSwapFadeInFadedInIdle)
{
    auto processor = processorAtRest();
    auto& engine = processor->engine;
    EngineDriver driver (*processor);
    ASSERT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    ASSERT_EQ (engine.engineState.switchFade, 1.0f);
    ASSERT_EQ (engine.engineState.switchRequested.load(), 0);

    // Setting a selector raises switchRequested at once, before any sample runs.
    setPlain (*processor, "algob", static_cast<float> (whiteNoise));
    ASSERT_EQ (engine.engineState.switchRequested.load(), 1);

    // log[0] holds the state before the first step, so log[n] is the state after sample n.
    std::vector<SwitchRecord> log { record (engine) };
    bool ringsCleared = false;
    for (int n = 1; n <= 2010; ++n)
    {
        driver.step (0.3f, -0.3f);
        log.push_back (record (engine));
        if (n == 1001)
        {
            // The swap sample: rings cleared before the algorithms ran on an input scaled by 0.
            ringsCleared = true;
            for (int s = 0; s < 4; ++s)
                for (uint32_t i = 0; i < engine.slots[s].bufferLength; ++i)
                    ringsCleared = ringsCleared && engine.slots[s].buffer[i] == 0.0f;
        }
    }
    EXPECT_TRUE (ringsCleared);

    const int before[] { cleanCrush, cleanCrush, cleanCrush, cleanCrush };
    const int after[] { cleanCrush, whiteNoise, cleanCrush, cleanCrush };
    // Samples 1 to 1000 fade out by 0.001 each, ending just above 0. Sample 1001 swaps at fade 0
    // and starts the fade-in, which reaches just under 1 at sample 2001. Sample 2002 is fadedIn
    // with fade 1, and from sample 2003 the engine is idle with the request cleared.
    for (int n = 1; n <= 2010; ++n)
    {
        const auto& r = log[static_cast<size_t> (n)];
        SCOPED_TRACE ("sample " + juce::String (n));
        SwitchState expected = SwitchState::idle;
        if (n <= 1000)
            expected = SwitchState::fadingOut;
        else if (n <= 2001)
            expected = SwitchState::fadingIn;
        else if (n == 2002)
            expected = SwitchState::fadedIn;
        ASSERT_EQ (r.state, expected);
        ASSERT_EQ (r.requested, n <= 2002 ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (r.active[i], n <= 1000 ? before[i] : after[i]) << "selector " << i;
        if (n <= 1000)
            ASSERT_NEAR (r.fade, 1.0f - 0.001f * static_cast<float> (n), 1.0e-4f);
        else if (n <= 2001)
            ASSERT_NEAR (r.fade, 0.001f * static_cast<float> (n - 1001), 1.0e-4f);
        else
            ASSERT_EQ (r.fade, 1.0f);
    }
    EXPECT_EQ (log[1001].fade, 0.0f);
    EXPECT_GT (log[1000].fade, 0.0f);
    EXPECT_LT (log[2001].fade, 1.0f);

    // The newly played instance is bound to selector B's slot.
    EXPECT_EQ (engine.algorithms[whiteNoise][1]->slotIndex, 1);
}

TEST (EngineSwitch, ChangeDuringTheFadeOutJoinsTheRunningSwitch)
{
    auto processor = processorAtRest();
    auto& engine = processor->engine;
    EngineDriver driver (*processor);

    // This first request starts the fade-out; the changes after sample 400 arrive while it runs.
    setPlain (*processor, "algoa", static_cast<float> (silence));
    driver.nextBlock();
    driver.run (400);
    setPlain (*processor, "algoc", static_cast<float> (whiteNoise));
    setPlain (*processor, "algoa", static_cast<float> (whiteNoise)); // changed again: the last value plays
    driver.nextBlock();
    driver.run (600);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingOut);
    driver.run (1);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn) << "swapped at sample 1001 of the first request";
    EXPECT_EQ (engine.engineState.activeAlgorithm[0].load(), whiteNoise);
    EXPECT_EQ (engine.engineState.activeAlgorithm[2].load(), whiteNoise);

    // One switch serves both: after it the engine stays at rest.
    driver.run (1002);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    driver.run (3000);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    EXPECT_EQ (engine.engineState.switchFade, 1.0f);
}

TEST (EngineSwitch, ChangeDuringTheFadeInStartsTheNextSwitch)
{
    auto processor = processorAtRest();
    auto& engine = processor->engine;
    EngineDriver driver (*processor);

    setPlain (*processor, "algod", static_cast<float> (silence));
    driver.run (1500); // swapped at 1001, fading in
    ASSERT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn);
    // A request made during the fade-in is not served by the running switch. The old value stays
    // active through fadedIn, and the request is raised again once the state turns idle.
    setPlain (*processor, "algod", static_cast<float> (whiteNoise));

    driver.run (502); // sample 2002: faded in
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadedIn);
    EXPECT_EQ (engine.engineState.activeAlgorithm[3].load(), silence);
    driver.run (1); // 2003: idle, and the late request raised again
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    EXPECT_EQ (engine.engineState.switchRequested.load(), 1);
    driver.run (1); // 2004: the next fade-out starts
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingOut);
    driver.run (1000);
    EXPECT_EQ (engine.engineState.activeAlgorithm[3].load(), whiteNoise);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn);

    // A change during the fade-in that is changed back before it ends starts nothing more.
    setPlain (*processor, "algod", static_cast<float> (cleanCrush));
    setPlain (*processor, "algod", static_cast<float> (whiteNoise));
    // After 1003 samples the fade-in has ended and no request remains, since the selector again
    // matches what is active.
    driver.run (1003);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    EXPECT_EQ (engine.engineState.switchRequested.load(), 0);
}

TEST (EngineSwitch, ChangingBackBeforeTheFadeOutEndsStillCompletesTheSwitch)
{
    auto processor = processorAtRest();
    auto& engine = processor->engine;
    EngineDriver driver (*processor);

    // Spies of 2 frames replace CLEAN CRUSH in all four columns and count prepare calls.
    SizedTestAlgo spy[4] { SizedTestAlgo (2), SizedTestAlgo (2), SizedTestAlgo (2), SizedTestAlgo (2) };
    AbstractAlgo* originals[4];
    for (int c = 0; c < 4; ++c)
    {
        originals[c] = engine.algorithms[cleanCrush][c];
        engine.algorithms[cleanCrush][c] = &spy[c];
        // Playing from now on: bound to its own slot as the switch would have left it.
        spy[c].prepare (engine, engine.slots, c);
        // Reset so that only prepares made by the switch are counted.
        spy[c].prepareCount = 0;
    }

    setPlain (*processor, "algob", static_cast<float> (rod));
    driver.run (500, 0.3f, 0.3f);
    // Reverting at sample 500 does not cancel the switch. The swap still happens at sample 1001
    // and prepares every column once, each on its own slot, including columns whose selector never
    // changed.
    setPlain (*processor, "algob", static_cast<float> (cleanCrush));
    driver.run (501, 0.3f, 0.3f);

    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ (spy[c].prepareCount, 1) << "column " << c;
        EXPECT_EQ (spy[c].slotIndex, c);
    }
    // All four rings were cleared; since then the spies only wrote inputs scaled by the fade.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (engine.slots[s].outLeft, 0.0f);

    // The fade-in then runs out and the engine comes to rest; the real instances go back while the
    // spies are still alive.
    driver.run (1002);
    EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::idle);
    for (int c = 0; c < 4; ++c)
        engine.algorithms[cleanCrush][c] = originals[c];
}

TEST (EngineSwitch, ANewProcessorPlaysTheTreesAlgorithmsFromTheFirstSample)
{
    {
        auto processor = makeProcessor();
        prepare (*processor, 48000.0);
        // The default selectors, skynet1, skynet2, shimdown and cleanCrush, are active right after
        // prepare, and the first sample keeps them.
        const int expected[] { skynet1, skynet2, shimdown, cleanCrush };
        auto& state = processor->engine.engineState;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (state.activeAlgorithm[i].load(), expected[i]) << "after prepare, selector " << i;
        EngineDriver driver (*processor);
        driver.run (1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (state.activeAlgorithm[i].load(), expected[i]) << "first sample, selector " << i;
    }
    {
        // A selector set between prepare and the first sample plays from that sample.
        auto processor = makeProcessor();
        setSelectors (*processor, cleanCrush, whiteNoise, silence, rod);
        prepare (*processor, 48000.0);
        // Set after prepare but before any sample, yet played from the first sample, with the
        // fade-in starting at 0.
        setPlain (*processor, "algod", static_cast<float> (can));
        EngineDriver driver (*processor);
        driver.run (1);
        const int expected[] { cleanCrush, whiteNoise, silence, can };
        auto& engine = processor->engine;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (engine.engineState.activeAlgorithm[i].load(), expected[i]) << "selector " << i;
            EXPECT_EQ (engine.algorithms[expected[i]][selectorSlot[i]]->slotIndex, selectorSlot[i]);
        }
        EXPECT_EQ (engine.engineState.getSwitchState(), SwitchState::fadingIn);
        EXPECT_EQ (engine.engineState.switchFade, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Every rate, every algorithm, random switching

TEST (Engine, RandomSwitchingAtEveryRateStaysFiniteAndBounded)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        auto processor = makeProcessor (rate);
        setPlain (*processor, decayId, 100.0f);
        prepare (*processor, rate);

        // Seeded from the rate, so each rate's run repeats exactly.
        juce::Random random (static_cast<int64_t> (rate));
        TestNoise noise;
        float peak = 0.0f;

        const auto switchAndFill = [&] (const testsupport::RenderBlock& block)
        {
            // Every fifth block sets a random selector to a random algorithm. Every seventeenth
            // block also moves WARP, the low pass and both blend axes.
            if (block.index % 5 == 0)
                setPlain (*processor, algorithmIds[random.nextInt (4)], static_cast<float> (random.nextInt (numAlgorithms)));
            if (block.index % 17 == 0)
            {
                setPlain (*processor, warpId, random.nextFloat() * 100.0f);
                setPlain (*processor, lowPassId, 200.0f + random.nextFloat() * 19800.0f);
                setPlain (*processor, blendXId, random.nextFloat() * 100.0f);
                setPlain (*processor, blendYId, random.nextFloat() * 100.0f);
            }
            block.fillChannels ([&noise] { return noise.next(); });
        };
        // 120 blocks of 512 samples, with every output sample checked as finite and folded into
        // the peak.
        testsupport::renderBlocks (*processor, 120 * 512, { 512 }, switchAndFill, [&peak] (const testsupport::RenderBlock& block)
        {
            block.forEachSample ([&] (int, int, float y)
            {
                ASSERT_TRUE (std::isfinite (y)) << "block " << block.index;
                peak = std::max (peak, std::abs (y));
            });
        });
        // ASSERT_TRUE inside the lambda returns only from the lambda, so a fatal failure is
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // With DECAY at 100 the peak must stay below 50, and each slot's write index must end on
        // an even value.
        EXPECT_LT (peak, 50.0f);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (processor->engine.slots[s].writeIndex % 2u, 0u);
    }
}
