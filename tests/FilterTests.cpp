/*
 * Tests the stereo output filters, first one by one and then inside the whole processor. Lpf1
 * passes DC and Hpf1 blocks it, and both use a one-pole coefficient. ResoLpf2v2 is a resonant
 * low-pass whose gain is q at its cutoff. The single-filter tests pin exact coefficients, settled
 * outputs, resonance gain, the separation of the two channels, and which state prepare or setup
 * clears. The processor tests check two things: the output low-pass cutoff is limited below half
 * the sample rate while the crossfade still reads the setting, and the output stays bounded at
 * every rate.
 */
#include "EngineTestSupport.h"
#include "filters/Filters.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvantis;

using namespace enginetest;

// Each expected value is 1 − exp(−2π·fc/fs). For 20 Hz at 48 kHz, 2π·20/48000 = 0.0026180 and 1 −
// e^−0.0026180 = 0.0026146. For 5800 Hz, 0.75922 gives 0.53197. Low-pass and high-pass share the
// same coefficient.
TEST (Filters, OnePoleCoefficientsAtTheWorkedValues)
{
    struct Case
    {
        float cutoff, sampleRate, coefficient;
    };
    const Case cases[] {
        { 20.0f, 48000.0f, 0.0026145577f },
        { 20.0f, 44100.0f, 0.0028454661f },
        { 5800.0f, 48000.0f, 0.5319679f },
        { 5800.0f, 44100.0f, 0.5623606f },
    };
    for (const auto& c : cases)
    {
        Lpf1 low (c.cutoff);
        Hpf1 high (c.cutoff);
        low.prepare (c.sampleRate);
        high.prepare (c.sampleRate);
        EXPECT_FLOAT_EQ (low.coefficient, c.coefficient) << c.cutoff << " Hz at " << c.sampleRate;
        EXPECT_FLOAT_EQ (high.coefficient, c.coefficient) << c.cutoff << " Hz at " << c.sampleRate;

        // The filter is built at 1 Hz, so a cutoff stored by updateCoefficient would show up as a
        // change; only the coefficient may move.
        Hpf1 updated (1.0f);
        updated.updateCoefficient (c.cutoff, c.sampleRate);
        EXPECT_FLOAT_EQ (updated.coefficient, c.coefficient);
        EXPECT_EQ (updated.cutoff, 1.0f) << "updateCoefficient does not store the cutoff";
    }
}

// At 1000 Hz and 48 kHz, omega is 2π·1000/48000 = 0.1309. Alpha is sin(omega)/(2q) =
// 0.1305262/2.82 = 0.0462859, so the expected values prove that the q of 1.41 from setup reaches
// alpha.
TEST (Filters, ResonantLowPassCoefficientsAtTheWorkedValues)
{
    ResoLpf2v2 filter (20.0f);
    // The constructor's default q is 0.707, and setup replaces it.
    EXPECT_EQ (filter.q, 0.707f);
    filter.setup (48000.0f, 1.41f);
    EXPECT_EQ (filter.q, 1.41f);

    filter.updateCoefficients (1000.0f, 48000.0f);
    EXPECT_FLOAT_EQ (filter.omega, 0.1308997f);
    EXPECT_FLOAT_EQ (filter.cosOmega, 0.9914449f);
    EXPECT_FLOAT_EQ (filter.sinOmega, 0.1305262f);
    EXPECT_FLOAT_EQ (filter.alpha, 0.0462859f);
    EXPECT_FLOAT_EQ (filter.oneMinusAlpha, 1.0f - 0.0462859f);
    EXPECT_FLOAT_EQ (filter.onePlusAlpha, 1.0f + 0.0462859f);
    EXPECT_EQ (filter.cutoff, 20.0f) << "updateCoefficients does not store the cutoff";

    // setup recomputes omega from the stored cutoff only; the coefficients stay.
    filter.setup (48000.0f, 1.41f);
    // The new omega is 2π·20/48000 = 0.0026180, from the constructor's 20 Hz, while cosOmega and
    // alpha still hold the 1000 Hz values. After setup at a new rate, updateCoefficients has to
    // run again.
    EXPECT_FLOAT_EQ (filter.omega, 0.0026179941f);
    EXPECT_FLOAT_EQ (filter.cosOmega, 0.9914449f);
    EXPECT_FLOAT_EQ (filter.alpha, 0.0462859f);
}

// Each channel gets one second of constant input, with opposite signs on the two channels. The
// low-pass filters have unity gain at DC and settle on ±0.75, while the high-pass settles on zero.
// The resonant filter is held to the looser 1e-4 tolerance.
TEST (Filters, ConstantInputSettles)
{
    constexpr float level = 0.75f;
    Lpf1 low (100.0f);
    Hpf1 high (100.0f);
    ResoLpf2v2 reso (20.0f);
    low.prepare (48000.0f);
    high.prepare (48000.0f);
    reso.setup (48000.0f, 1.41f);
    reso.updateCoefficients (1000.0f, 48000.0f);

    StereoPair lp, hp, rp;
    for (int i = 0; i < 48000; ++i)
    {
        lp = low.process (level, -level);
        hp = high.process (level, -level);
        rp = reso.process (level, -level);
    }
    EXPECT_NEAR (lp.left, level, 1.0e-5f);
    EXPECT_NEAR (lp.right, -level, 1.0e-5f);
    EXPECT_NEAR (hp.left, 0.0f, 1.0e-5f);
    EXPECT_NEAR (hp.right, 0.0f, 1.0e-5f);
    EXPECT_NEAR (rp.left, level, 1.0e-4f);
    EXPECT_NEAR (rp.right, -level, 1.0e-4f);

    // The results are kept where the owners read them.
    EXPECT_EQ (hp.left, high.lastOutput.left);
    EXPECT_EQ (rp.right, reso.lastOutput.right);
    EXPECT_EQ (lp.left, low.state.left);
    // Lpf1 leaves lastOutput at its initial zero, so a caller of the low-pass must read its state
    // instead, unlike Hpf1 and ResoLpf2v2.
    EXPECT_EQ (low.lastOutput.left, 0.0f) << "the one-pole low-pass keeps its result only in its state";
}

// Each probe builds a fresh filter with q 1.41 at 1000 Hz and runs two seconds of sine. The peak
// is taken only from the second second, so the start-up transient is left out. A biquad with alpha
// = sin(omega)/(2q) has gain q at its cutoff and unity far below it.
TEST (Filters, ResonantLowPassGainIsQAtItsCutoff)
{
    auto peakAt = [] (float frequency)
    {
        ResoLpf2v2 filter (20.0f);
        filter.setup (48000.0f, 1.41f);
        filter.updateCoefficients (1000.0f, 48000.0f);
        float peak = 0.0f;
        for (int i = 0; i < 96000; ++i)
        {
            const float x = static_cast<float> (std::sin (2.0 * M_PI * frequency * i / 48000.0));
            const float y = filter.process (x, x).left;
            if (i > 48000)
                peak = std::max (peak, std::abs (y));
        }
        return peak;
    };

    EXPECT_NEAR (peakAt (1000.0f), 1.41f, 0.02f);
    EXPECT_NEAR (peakAt (20.0f), 1.0f, 0.01f);
    // Two octaves above the cutoff: about 24 dB down.
    EXPECT_NEAR (20.0f * std::log10 (peakAt (4000.0f)), -24.0f, 1.5f);
}

// The right input is zero on every frame, so any nonzero right output means the channels leaked
// into each other. Each filter has a twin fed the same input: one is called through process
// (StereoPair), the other through process (left, right), both via a FilterHelper pointer. Their
// outputs must match bit for bit on every frame.
TEST (Filters, ChannelsNeverMixAndBothFormsAgree)
{
    TestNoise noise;
    Lpf1 lowA (2000.0f), lowB (2000.0f);
    Hpf1 highA (2000.0f), highB (2000.0f);
    ResoLpf2v2 resoA (20.0f), resoB (20.0f);
    lowA.prepare (48000.0f);
    lowB.prepare (48000.0f);
    highA.prepare (48000.0f);
    highB.prepare (48000.0f);
    for (auto* r : { &resoA, &resoB })
    {
        r->setup (48000.0f, 1.41f);
        r->updateCoefficients (3000.0f, 48000.0f);
    }

    for (int i = 0; i < 2000; ++i)
    {
        const StereoPair in { noise.next(), 0.0f };
        FilterHelper* pairForm[] { &lowA, &highA, &resoA };
        FilterHelper* twoFloatForm[] { &lowB, &highB, &resoB };
        for (int f = 0; f < 3; ++f)
        {
            const StereoPair a = pairForm[f]->process (in);
            const StereoPair b = twoFloatForm[f]->process (in.left, in.right);
            ASSERT_EQ (a.left, b.left) << "filter " << f << " frame " << i;
            ASSERT_EQ (a.right, b.right) << "filter " << f << " frame " << i;
            ASSERT_EQ (a.right, 0.0f) << "a left signal reached the right output, filter " << f;
        }
    }
}

TEST (Filters, PrepareClearsTheStateButKeepsTheLastOutput)
{
    Hpf1 high (20.0f);
    high.prepare (48000.0f);
    for (int i = 0; i < 100; ++i)
        high.process (0.5f, -0.25f);
    const StereoPair last = high.lastOutput;
    // This makes sure there is state to clear; without it the checks after prepare would pass
    // trivially.
    ASSERT_NE (high.state.left, 0.0f);

    // Hpf1 zeroes its state on prepare, even at a new rate, but keeps lastOutput, so lastOutput
    // still holds the frame from before the reset.
    high.prepare (44100.0f);
    EXPECT_EQ (high.state.left, 0.0f);
    EXPECT_EQ (high.state.right, 0.0f);
    EXPECT_EQ (high.lastOutput.left, last.left);
    EXPECT_EQ (high.lastOutput.right, last.right);

    Lpf1 low (20.0f);
    low.prepare (48000.0f);
    low.process (1.0f, 1.0f);
    low.prepare (48000.0f);
    EXPECT_EQ (low.state.left, 0.0f);

    // The resonant low-pass keeps its history over setup.
    ResoLpf2v2 reso (20.0f);
    reso.setup (48000.0f, 1.41f);
    reso.updateCoefficients (1000.0f, 48000.0f);
    reso.process (1.0f, 1.0f);
    reso.setup (96000.0f, 1.41f);
    // After one frame of 1.0, the first history entry still holds 1.0 after setup at another rate:
    // setup does not clear the resonant filter's history.
    EXPECT_EQ (reso.history[0], 1.0f);
}

TEST (Filters, ZeroCoefficientsPassOrSilence)
{
    Hpf1 high (20.0f);
    // With coefficient 0, the high-pass output must equal its input exactly, on both channels, for
    // a tiny value like 1e-20 as well as a large one like 5.0.
    high.updateCoefficient (0.0f, 48000.0f);
    EXPECT_EQ (high.coefficient, 0.0f);
    for (float x : { 0.3f, -0.7f, 1.0e-20f, 5.0f })
    {
        const auto y = high.process (x, -x);
        EXPECT_EQ (y.left, x);
        EXPECT_EQ (y.right, -x);
    }

    // Unprepared: the high-pass passes, the low-pass puts out zeros.
    Hpf1 freshHigh (20.0f);
    Lpf1 freshLow (20.0f);
    EXPECT_EQ (freshHigh.process (0.4f, 0.2f).left, 0.4f);
    EXPECT_EQ (freshLow.process (0.4f, 0.2f).left, 0.0f);
}

// The cutoff used inside the filter is min(20000, 0.49 × rate). At 8000 this gives 3920 and at
// 32000 it gives 15680. At 44.1 and 48 kHz, 0.49 × rate (21609 and 23520) is above 20000, so the
// setting passes unchanged. engine.lowPassCutoff keeps the unlimited 20000, which is what the
// crossfade reads.
TEST (Filters, OutputLowPassIsLimitedBelowHalfTheRateWhileTheCrossfadeUsesTheSetting)
{
    struct Case
    {
        double rate;
        float lowPassedCutoff;
    };
    const Case cases[] {
        { 8000.0, 8000.0f * 0.49f },
        { 32000.0, 32000.0f * 0.49f },
        { 44100.0, 20000.0f },
        { 48000.0, 20000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto processor = makeProcessor (c.rate);
        setSelectors (*processor, cleanCrush);
        setPlain (*processor, mixId, 100.0f);
        prepare (*processor, c.rate);
        EngineDriver driver (*processor);
        driver.settle();

        auto& engine = processor->engine;
        // Settled controls, exactly: the smoothing itself may stop an ulp short of its target.
        engine.controls.lowPass.current = engine.controls.lowPass.target;
        engine.controls.mix.current = engine.controls.mix.target;
        ASSERT_EQ (engine.controls.lowPass.target, 20000.0f);
        ASSERT_EQ (engine.controls.mix.target, 1.0f);

        TestNoise noise;
        for (int i = 0; i < 64; ++i)
        {
            const float out = driver.step (noise.next());
            // LPF at 20000 Hz: the output is the high-passed signal alone.
            ASSERT_EQ (out, engine.outputHighPass.lastOutput.left);
        }
        EXPECT_EQ (engine.lowPassCutoff, 20000.0f);
        // Omega is cutoff × 2π / rate; at 8 kHz that is 3920 × 6.2831855 / 8000 = 3.0788.
        EXPECT_FLOAT_EQ (engine.outputLowPass.omega, c.lowPassedCutoff * 6.2831855f / static_cast<float> (c.rate));
    }
}

// Each rate gets forty blocks of 512 noise frames, with every output sample checked below 100 in
// magnitude. Then the history of the crossfaded-out low-pass is checked finite. Then twenty more
// blocks run with the LPF at 2000 Hz, so whatever the low-pass has built up reaches the output.
// The rates include 8 and 32 kHz, where the 0.49 × rate limit applies.
TEST (Filters, WholeProcessorStaysFiniteAtEveryRateWithTheDefaultLowPass)
{
    for (double rate : { 8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto processor = makeProcessor (rate);
        prepare (*processor, rate);
        TestNoise noise;

        auto runBlocks = [&] (int blocks)
        {
            testsupport::renderBlocks (
                *processor, blocks * 512, { 512 }, [&noise] (const testsupport::RenderBlock& block) { block.fillChannels ([&noise] { return noise.next(); }); },
                [] (const testsupport::RenderBlock& block)
                {
                    block.forEachSample ([&block] (int, int i, float y) { ASSERT_TRUE (std::abs (y) < 100.0f) << "block " << block.index << " frame " << i; });
                });
        };

        // The default LPF (20000 Hz) is crossfaded out, but the low-pass runs and keeps its history.
        runBlocks (40);
        for (float h : processor->engine.outputLowPass.history)
            ASSERT_TRUE (std::isfinite (h));

        // The history is heard as soon as the LPF comes down.
        setPlain (*processor, lowPassId, 2000.0f);
        runBlocks (20);
    }
}
