// SHIMUP1 (AlgoShimnew): required lengths, layout, LFOs, filters and transposer ramps, what a
// prepare keeps, the first sample of an impulse, mono through the transposers, the octave-up
// shimmer, the stage limit and the reach of its modulated reads. Stability, recovery and hygiene:
// StabilityTests.cpp; channels kept apart: EveryAlgorithmTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvantis;

using namespace testsupport;

namespace
{
using Noise = LcgNoise;

/** SHIMUP1's first non-zero output after a unit impulse: the high-passed, diffused impulse from
    the first stage's delay at tap T4, through the output low-pass. */
double firstOutput (double decay, double sampleRate)
{
    // At DECAY 0.5, x is 0.5 × (1 − 0.35) = 0.325; at DECAY 1 it falls to 0.15, and at DECAY 0 it
    // is 0.5.
    const double x = 0.5 * (1.0 - 0.7 * decay);
    // Only the part the 202 Hz one-pole leaves over, 1 − onePole (202, rate), passes into the
    // first sample, which is then divided by 16.
    const double s = x * (1.0 - onePole (202.0, sampleRate)) / 16.0;
    // The same 2.8 × 0.45 product bounds the output in the stage-limit test below.
    return 2.8 * onePole (9241.0, sampleRate) * 0.45 * s;
}

// The 1e-30 keeps a zero power finite: it reads as −300 dB instead of taking log10 of zero.
double decibels (double power) { return 10.0 * std::log10 (power + 1e-30); }
} // namespace

// 0.91875 is 44100 / 48000, so the 44.1 kHz depths are the 48 kHz ones scaled by the rate ratio
// and double at 96 kHz; the first length doubles (30311 to 60604) while the other two halve (39638
// to 19819).
TEST (Shimup1, RequiredLengthsLfosAndFilterCoefficients)
{
    checkLengthsLfosAndOnePoles<AlgoShimnew> ({ { 48000.0f, 30311, 39638, 24633, 41.0f, 67.0f },
                                                { 44100.0f, 27857, 43144, 26811, 0.91875f * 41.0f, 0.91875f * 67.0f },
                                                { 96000.0f, 60604, 19819, 12316, 82.0f, 134.0f } },
                                              { { &AlgoShimnew::outputLowPassCoefficient, 9241.0, 2e-6 }, { &AlgoShimnew::inputHighPassCoefficient, 202.0, 2e-7 } });
}

TEST (Shimup1, SegmentLayoutAndTapsAt48And441kHz)
{
    Solo<AlgoShimnew> rig (48000.0);
    // Bounds are inclusive and each segment starts one past the previous end (449, then 450); D17
    // ends at 30310, one below the required length 30311 at 48 kHz.
    const std::pair<int, std::pair<uint32_t, uint32_t>> bounds[] {
        { 0, { 0, 449 } },         { 1, { 450, 921 } },       { 2, { 922, 1541 } },      { 3, { 1542, 2343 } },
        { 4, { 2344, 3807 } },     { 5, { 3808, 3923 } },     { 12, { 9249, 12048 } },   { 16, { 20069, 25189 } },
        { 17, { 25190, 30310 } },
    };
    for (const auto& [index, range] : bounds)
    {
        EXPECT_EQ (rig.algo->segments[index]->start, range.first) << "D" << index;
        EXPECT_EQ (rig.algo->segments[index]->end, range.second) << "D" << index;
    }
    // The same two coefficients the first test checks against onePole (9241) and onePole (202),
    // here to float precision at 48 kHz.
    EXPECT_FLOAT_EQ (rig.algo->outputLowPassCoefficient, 0.70169657f);
    EXPECT_FLOAT_EQ (rig.algo->inputHighPassCoefficient, 0.026095212f);

    Solo<AlgoShimnew> slow (44100.0);
    // T4 is 1661 here, the number of silent calls the impulse test expects at 44.1 kHz.
    const uint32_t taps[8] { 33, 38, 45, 50, 1661, 1788, 1377, 2558 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (slow.algo->taps[i]->length, taps[i]) << "T" << i;
}

TEST (Shimup1, RampIncrementsPerRateAndOffsets)
{
    // 1048576 is 2^20 at 48 kHz and halves each time the rate doubles; 1141307 is 2^20 × 48000 /
    // 44100, rounded.
    const std::pair<float, uint32_t> rows[] { { 48000.0f, 1048576u }, { 44100.0f, 1141307u }, { 96000.0f, 524288u }, { 192000.0f, 262144u } };
    for (const auto& [rate, increment] : rows)
    {
        SCOPED_TRACE (rate);
        Solo<AlgoShimnew> rig (rate);
        auto& ramps = rig.slot().pitchRamps;
        EXPECT_EQ (ramps[0].increment, increment);
        EXPECT_EQ (ramps[1].increment, increment);
        // 0x80000000 is half of 2^32, which puts the two ramps half a cycle apart.
        EXPECT_EQ (ramps[0].phaseOffset, 0x80000000u);

        // Another prepare writes ramp 0's offset only; ramp 1's offset and both phases stay.
        ramps[0].phaseOffset = 7u;
        ramps[1].phaseOffset = 0x12345678u;
        ramps[0].phase = 0xFFFFFFF0u;
        ramps[1].phase = 123u;
        ramps[1].position = 17.5f;
        rig.reprepare();
        EXPECT_EQ (ramps[0].phaseOffset, 0x80000000u);
        EXPECT_EQ (ramps[1].phaseOffset, 0x12345678u);
        EXPECT_EQ (ramps[0].phase, 0xFFFFFFF0u);
        EXPECT_EQ (ramps[1].phase, 123u);
        EXPECT_EQ (ramps[1].position, 17.5f);
    }
}

TEST (Shimup1, RampsHalfACycleApartAndFallingOneFramePerCallAt48kHz)
{
    Solo<AlgoShimnew> rig (48000.0);
    auto& ramps = rig.slot().pitchRamps;
    // Both positions start at 0, yet after the first call the loop needs them 2048 apart, half of
    // the 4096-frame range.
    EXPECT_EQ (ramps[0].position, 0.0f);
    EXPECT_EQ (ramps[1].position, 0.0f);

    Noise noise (3);
    float previous = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        rig.process (noise.next (0.1f), noise.next (0.1f));
        const float p0 = ramps[0].position, p1 = ramps[1].position;
        // Adding 4096 before fmod wraps a negative difference into [0, 4096); for example p0 = 10
        // and p1 = 2058 gives 2048.
        ASSERT_EQ (std::fmod (p0 - p1 + 4096.0f, 4096.0f), 2048.0f) << i;
        // Ramp 1 falls exactly one frame per call and wraps from 0 to 4095: previous 0 and p1 4095
        // give 0 − 4095 + 4096 = 1.
        ASSERT_EQ (std::fmod (previous - p1 + 4096.0f, 4096.0f), 1.0f) << i;
        ASSERT_TRUE (p0 >= 0.0f && p0 < 4096.0f && p1 >= 0.0f && p1 < 4096.0f);
        previous = p1;
    }
}

TEST (Shimup1, PreparingAgainKeepsRingLfoAndRampPhasesAndClearsFilters)
{
    // The lambda names the two filter states a prepare must zero; everything else in the slot has
    // to survive.
    expectPrepareKeepsTheSlotAndClears<AlgoShimnew> ([] (AlgoShimnew& a) { return floatsOf (a.inputHighPassState, a.outputLowPassState); });
}

TEST (Shimup1, ImpulseSilentForTheFirstT4CallsThenSounds)
{
    // T4 doubles with the rate, from 1807 at 48 kHz to 3614 at 96 kHz.
    const std::pair<float, int> rows[] { { 44100.0f, 1661 }, { 48000.0f, 1807 }, { 96000.0f, 3614 } };
    for (const auto& [rate, t4] : rows)
        for (float decay : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, DECAY " + std::to_string (decay));
            Solo<AlgoShimnew> rig (rate, decay);
            // The loop runs t4 + 1 calls: call 0 carries the impulse, calls 1 to t4 − 1 must be
            // exact zeros, and call t4 must match firstOutput to a relative 2e-6.
            for (int i = 0; i <= t4; ++i)
            {
                const float in = i == 0 ? 1.0f : 0.0f;
                const auto [l, r] = rig.process (in, in);
                if (i < t4)
                {
                    ASSERT_TRUE (l == 0.0f && r == 0.0f) << "call " << i;
                }
                else
                {
                    const double expected = firstOutput (decay, rate);
                    EXPECT_NEAR (l, expected, 2e-6 * expected);
                    EXPECT_NEAR (r, expected, 2e-6 * expected);
                }
            }
        }
}

TEST (Shimup1, MonoStaysMonoThroughTheTransposersOnly)
{
    Solo<AlgoShimnew> rig (48000.0);
    Noise noise (9);
    bool outputsDiffer = false;
    for (int i = 0; i < 24000; ++i)
    {
        const float x = noise.next (0.1f);
        const auto [l, r] = rig.process (x, x);
        // With identical inputs, a single call where the two outputs differ is enough to pass.
        outputsDiffer = outputsDiffer || l != r;
    }
    EXPECT_TRUE (outputsDiffer);

    auto& a = *rig.algo;
    // The loop runs from the start of transposer 0's segment to the end of transposer 1's, and the
    // two channels must match at every position.
    for (uint32_t p = a.transposerInput[0].start; p <= a.transposerInput[1].end; ++p)
        ASSERT_EQ (rig.at (p, 0), rig.at (p, 1)) << p;

    int differing = 0;
    // Diffuser 0 must hold at least one position where the channels differ.
    for (uint32_t p = a.diffuser[0].start; p <= a.diffuser[0].end; ++p)
        differing += rig.at (p, 0) != rig.at (p, 1) ? 1 : 0;
    EXPECT_GT (differing, 0);
}

// The octave-up shimmer against a control bin and against a plain reverb (SKYNET2).
TEST (Shimup1, An800HzSineGainsEnergyAtTheOctavesAbove)
{
    constexpr double rate = 48000.0;
    // Four seconds are rendered, and the first 48000 samples (one second) are passed as settle to
    // every goertzelPower call.
    constexpr size_t frames = 4 * 48000, settle = 48000;

    // The rig is taken by value, so each call owns its own algorithm; both channels get the same
    // sine and only the left output is kept.
    auto render = [&] (auto rig) {
        std::vector<float> out;
        out.reserve (frames);
        for (size_t i = 0; i < frames; ++i)
        {
            const float x = 0.25f * static_cast<float> (std::sin (2.0 * M_PI * 800.0 * static_cast<double> (i) / rate));
            out.push_back (rig->process (x, x).first);
        }
        return out;
    };

    const auto shimmer = render (std::make_unique<Solo<AlgoShimnew>> (rate));
    const auto plain = render (std::make_unique<Solo<AlgoSkynet2>> (rate));

    // 1600 and 3200 Hz lie one and two octaves above the 800 Hz input, and 1200 Hz is the control
    // bin between them.
    const double octave = decibels (goertzelPower (shimmer, settle, 1600.0, rate));
    const double twoOctaves = decibels (goertzelPower (shimmer, settle, 3200.0, rate));
    const double control = decibels (goertzelPower (shimmer, settle, 1200.0, rate));
    const double plainOctave = decibels (goertzelPower (plain, settle, 1600.0, rate));

    // Measured: octave +2 dB, two octaves -2 dB, control -45 dB, plain reverb at 1600 Hz -67 dB.
    EXPECT_GT (octave - control, 30.0);
    EXPECT_GT (twoOctaves - control, 30.0);
    EXPECT_GT (octave - plainOctave, 40.0);
}

TEST (Shimup1, AHeldOffsetAtFullDecayStopsAtTheStageLimit)
{
    // Full-scale DC at DECAY 100: the ring adds it up pass after pass.
    Solo<AlgoShimnew> rig (48000.0, 1.0f);
    float peak = 0.0f, stagePeak = 0.0f;
    // 30 s at 48 kHz is 1,440,000 calls of full-scale DC.
    for (int i = 0; i < 48000 * 30; ++i)
    {
        const auto [l, r] = rig.process (1.0f, 1.0f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    for (const auto& stage : rig.algo->stageDelay)
        for (uint32_t p = stage.start; p <= stage.end; ++p)
            stagePeak = std::max ({ stagePeak, std::abs (rig.at (p, 0)), std::abs (rig.at (p, 1)) });

    // Exact equality: every stage-delay value is held at ±4 and no further, and at least one
    // reaches it.
    EXPECT_EQ (stagePeak, 4.0f); // reached and held
    // 2.8 × 0.45 × 4 × 4 = 20.16.
    EXPECT_LE (peak, 2.8f * 0.45f * 4.0f * 4.0f);
}

// The modulated transfers stay inside their segments at any rate (the limit acts only above about 790 kHz).
TEST (Shimup1, ModulatedReadsAtFullSwing)
{
    checkModulatedReach<AlgoShimnew> (48000.0f, false);
    checkModulatedReach<AlgoShimnew> (192000.0f, false);
    // 1536000 Hz is 32 × 48000, well above the rate where the limit acts, and the expected flag is
    // still false.
    checkModulatedReach<AlgoShimnew> (1536000.0f, false);
}
