// ROD (AlgoPlate): worked lengths and layout, the first sample of an impulse, a plain reference
// model bit for bit, its loop at the top of DECAY, the feedback limit, and what a prepare keeps.
// Stability, recovery and hygiene: StabilityTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ReferenceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using namespace corvantis;

using namespace testsupport;

namespace
{
/** ROD written plainly from its signal flow: one circular buffer per segment, LFOs that compute their sine. */
struct ReferenceRod : ReferenceNetwork
{
    explicit ReferenceRod (float r)
        : ReferenceNetwork (r, { 180, 328, 799, 1271, 3837, 3795, 3496, 3924, 1905, 2786, 3180, 2052 }, 2084.8486f, 2621.7197f, 53.0f, 47.0f, 60.0f),
          lowPass (1.0f - std::exp (-77253.02f / (r * 48000.0f))),
          highPass (1.0f - std::exp (-973.89374f / (r * 48000.0f)))
    {
    }

    std::pair<float, float> process (float left, float right, float decay)
    {
        turn();
        float y[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            float x = (1.0f - 0.7f * decay) * (ch == 0 ? left : right);
            for (int k = 0; k < 4; ++k)
                x = allpassA (k, ch, shortBy[k], x, 0.65f);
            const float s = x;

            const float gp = (0.85f * decay + 0.15f) * 1.02537f;
            float o[4];
            for (int k = 0; k < 4; ++k)
            {
                float u;
                if (k == 0)
                    u = s + feedback[ch];
                else if (k == 1)
                    u = ch == 0 ? o[0] : o[0] + s;
                else if (k == 2)
                    u = o[1] + s;
                else
                    u = ch == 0 ? o[2] + s : o[2];

                lines[4 + k].at (0, ch) = allpassA (8 + k, ch, 0, u, 0.65f);
                const float e = lines[4 + k].end (ch);
                float& hs = highState[2 * k + ch];
                hs = (e - hs) * highPass + hs;
                const float h = e - hs;
                float& ls = lowState[2 * k + ch];
                ls = (h - ls) * lowPass + ls;
                o[k] = (h - (h - ls)) * gp;
            }
            feedback[ch] = o[3];

            float sum = 0.0f;
            sum = sum + 0.45f * lines[4].at (scaledLength (2778, r), ch);
            sum = sum + 0.45f * lines[5].at (scaledLength (1823, r), ch);
            sum = sum + 0.45f * lines[6].at (scaledLength (713, r), ch);
            sum = sum + 0.35f * lines[7].at (scaledLength (1142, r), ch);
            y[ch] = 1.4f * sum;
        }

        for (int k = 0; k < 4; ++k)
            for (int ch = 0; ch < 2; ++ch)
                rewriteModulated (8 + k, k / 2 + 2 * ch, ch);
        tickLfos();
        return { y[0], y[1] };
    }

    float lowPass, highPass;
    float lowState[8] {}, highState[8] {}, feedback[2] {};
};

// Peak gain of one round trip (four stages of high-pass, low-pass and gain), by a frequency sweep.
double peakRoundTripGain (double rate, float stageGain)
{
    const float r = static_cast<float> (rate / 48000.0);
    const double cl = 1.0f - std::exp (-77253.02f / (r * 48000.0f));
    const double ch = 1.0f - std::exp (-973.89374f / (r * 48000.0f));
    double peak = 0.0;
    for (double f = 20.0; f < 20000.0; f += 0.5)
    {
        const auto z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
        const auto lp = cl / (1.0 - (1.0 - cl) * z1);
        const auto hp = 1.0 - ch / (1.0 - (1.0 - ch) * z1);
        peak = std::max (peak, std::pow (std::abs (static_cast<double> (stageGain) * hp * lp), 4.0));
    }
    return peak;
}

float uncappedStageGain (float decay) { return (0.85f * decay + 0.15f) * 1.02537f; }
} // namespace

TEST (Rod, RequiredLengthsAndDiffuserLayout)
{
    expectRequiredLengths<AlgoPlate> ({ { 48000.0, 27565 }, { 44100.0, 25333 }, { 96000.0, 55118 } });

    Solo<AlgoPlate> rod (48000.0);
    const DelaySegment* diffusers = rod.algo->diffuser;
    const uint32_t starts[] { 0, 181, 510, 1310 };
    const uint32_t ends[] { 180, 509, 1309, 2581 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (diffusers[i].start, starts[i]) << "D" << i;
        EXPECT_EQ (diffusers[i].end, ends[i]) << "D" << i;
    }
}

// An impulse on one input into a fresh slot at DECAY 0.5, then noise on that input only: silence
// until the first tap, the worked first value, and nothing ever on the other output.
TEST (Rod, FirstOutputSampleOfAnImpulseAndSeparateChannels)
{
    // Four form-A diffusers pass -0.65 each, the stage-2 all-pass -0.65, D6 tap T3, weights 0.45 and 1.4.
    float path = 1.0f - 0.7f * 0.5f;
    for (int i = 0; i < 4; ++i)
        path = 0.0f - 0.65f * path;
    path = 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * path));
    checkFirstImpulse<AlgoPlate> (713, -0.047513891f, path);
}

// The whole structure against the plain model, bit for bit, with DECAY moving from call to call.
// At 96 kHz the modulated reads are held below the rewrite position.
TEST (Rod, MatchesThePlainModelBitForBit)
{
    expectMatchesThePlainModel<AlgoPlate, ReferenceRod>();
}

TEST (Rod, RoundTripStaysBelowUnityAtTheTopOfDecay)
{
    // The sweep reproduces the uncapped loop: 1.015 at DECAY 100, 0.98 at 99 (48 kHz).
    EXPECT_NEAR (peakRoundTripGain (48000.0, uncappedStageGain (1.0f)), 1.015, 0.002);
    EXPECT_NEAR (peakRoundTripGain (48000.0, uncappedStageGain (0.99f)), 0.98, 0.002);

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const float limit = AlgoPlate::stageGainLimit (static_cast<float> (rate / 48000.0));
        const float top = std::min (uncappedStageGain (1.0f), limit);
        EXPECT_LT (peakRoundTripGain (rate, top), 0.998);
        EXPECT_GT (peakRoundTripGain (rate, top), 0.99);
    }

    // At 48 kHz only the top half percent of DECAY is affected.
    EXPECT_GT (AlgoPlate::stageGainLimit (1.0f), uncappedStageGain (0.994f));
}

TEST (Rod, FeedbackLimitIsTheIdentityBelowTheKneeAndBoundedAbove)
{
    for (float x : { 0.0f, -0.0f, 1.0e-30f, 0.3f, -1.0f, 2.5f, 3.9999998f, 4.0f, -4.0f })
    {
        const float y = AlgoPlate::limitFeedback (x);
        EXPECT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << x;
    }

    float previous = AlgoPlate::limitFeedback (4.0f);
    for (float x = 4.001f; x < 1.0e30f; x *= 1.5f)
    {
        const float y = AlgoPlate::limitFeedback (x);
        if (x < 1000.0f)
            EXPECT_GT (y, previous) << x;
        EXPECT_GE (y, previous) << x;
        EXPECT_LE (y, 8.0f) << x;
        EXPECT_EQ (AlgoPlate::limitFeedback (-x), -y);
        previous = y;
    }
    // Slope 1 at the knee: no step where the limit starts.
    EXPECT_NEAR (AlgoPlate::limitFeedback (4.01f), 4.01f, 1.0e-4f);
}

// ROD clears its filters but keeps its feedback, which re-enters the loop after a switch: with a
// cleared ring and no input, the kept value appears through stage 0's all-pass at tap T1 of D4.
TEST (Rod, KeepsItsFeedbackAcrossARestart)
{
    Solo<AlgoPlate> rig (48000.0, 0.8f);
    RandomNoise noise (8, 0.5f);
    for (int n = 0; n < 30000; ++n)
        rig.process (noise.next(), noise.next());

    auto& algo = *rig.algo;
    const float kept[2] { algo.feedback[0], algo.feedback[1] };
    ASSERT_NE (kept[0], 0.0f);
    ASSERT_NE (kept[1], 0.0f);
    const auto lfo0 = rig.slot().lfos[0];

    // A switch: the engine clears the ring and prepares the instance again.
    rig.fillRing (0.0f);
    rig.reprepare();

    EXPECT_EQ (algo.feedback[0], kept[0]);
    EXPECT_EQ (algo.feedback[1], kept[1]);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (algo.lowPassState[i] == 0.0f && algo.highPassState[i] == 0.0f);
    EXPECT_EQ (rig.slot().lfos[0].phase, lfo0.phase);
    EXPECT_EQ (rig.slot().lfos[0].value, lfo0.value);

    for (int n = 0; n < 2778; ++n)
    {
        const auto [l, r] = rig.process (0.0f, 0.0f);
        ASSERT_TRUE (l == 0.0f && r == 0.0f) << "call " << n;
    }
    const auto [l, r] = rig.process (0.0f, 0.0f);
    EXPECT_EQ (l, 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * kept[0])));
    EXPECT_EQ (r, 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * kept[1])));
}
