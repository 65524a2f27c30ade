// REVERDOX (AlgoPingpong): layout, impulses, bit-exact agreement with a plain reference model up to
// DECAY 75, the feedback limit and gain, the gate, what a prepare keeps, the loop's gain over
// frequency, and REVERDOX alone through the processor. Stability, recovery and hygiene of the
// algorithm on its own: StabilityTests.cpp.
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ParameterSupport.h"
#include "support/ReferenceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace corvantis;

using namespace testsupport;

namespace
{
using Noise = XorshiftNoise;

const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

// REVERDOX's feedback limit: the identity up to +24 dBFS, never above +30 dBFS.
constexpr float feedbackCeiling = 32.0f;

/** REVERDOX written plainly from its signal flow on an unbounded tape, with feedback gain 0.456 DECAY at every DECAY. */
struct ReverdoxReference
{
    static constexpr float positions[51] { 1, 444, 833, 1334, 1840, 2165, 2663, 3060, 3454, 3970, 4421, 4900, 5225, 5745, 6104, 6624, 6964,
                                           7553, 7825, 8287, 8801, 9204, 9702, 10027, 10575, 10967, 11473, 11814, 12311, 12763, 13135, 13633, 14027,
                                           14537, 15085, 15495, 15872, 16417, 16879, 17234, 17744, 18053, 18655, 19047, 19434, 19937, 20427, 20698,
                                           21313, 21680, 23438 };
    static constexpr float gains[51] { 0.05f, -0.05f, -0.06f, 0.06f, 0.008f, -0.008f, -0.01f, 0.01f, 0.012f, -0.012f, -0.012f, 0.012f,
                                       0.015f, -0.015f, -0.02f, 0.02f, 0.04f, -0.04f, -0.04f, 0.04f, 0.035f, -0.035f, -0.05f, 0.05f, 0.06f,
                                       -0.06f, -0.065f, 0.065f, 0.07f, -0.07f, -0.08f, 0.08f, 0.1f, -0.1f, -0.11f, 0.11f, 0.12f, -0.12f,
                                       -0.16f, 0.16f, 0.15f, -0.15f, -0.19f, 0.19f, 0.14f, -0.14f, -0.2f, 0.2f, 0.25f, -0.25f, 1.0f };

    ReverdoxReference (float r, size_t calls) : r (r), tape (calls, 500000)
    {
        const float segmentLengths[5] { 96000, 1808, 1402, 1121, 470 };
        const float tapLengths[4] { 235, 231, 128, 124 };
        int64_t running = 0;
        for (int k = 0; k < 5; ++k)
        {
            start[k] = running;
            end[k] = running + static_cast<int64_t> (std::ceil (r * segmentLengths[k]));
            running = end[k] + 1;
        }
        for (int k = 0; k < 4; ++k)
            shortBy[k] = static_cast<int64_t> (std::ceil (r * tapLengths[k]));
        damp = 1.0f - std::exp (-9047.787f / (r * 48000.0f));
    }

    std::pair<float, float> process (float left, float right, float d)
    {
        const float in[2] { left, right };
        float out[2];
        const float e = 0.456f * d;
        tape.advance();
        const float mono = (in[0] + in[1]) * 0.5f;
        envelope = std::max (std::abs (mono), envelope * 0.9999f);
        gate = envelope > 1.5258789e-5f ? 1.0f : gate * 0.99999988f;
        lowestGate = std::min (lowestGate, gate);
        smoothed += (d - smoothed) * 0.000328f;
        const float spread = (2.0f * smoothed) * 48000.0f / 23438.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            float x = (1.0f - 0.6f * d) * in[ch];
            for (int k = 1; k <= 4; ++k)
            {
                const float dd = tape.at (ch == 0 ? end[k] : end[k] - shortBy[k - 1], ch);
                const float v = x + 0.6f * dd;
                tape.at (start[k], ch) = v;
                x = dd - 0.6f * v;
            }
            tape.at (start[0], ch) = x + (feedback[ch] * gate) * e;

            float sum = 0.0f;
            for (int k = 0; k < 51; ++k)
                sum += tape.at (start[0] + static_cast<int32_t> (spread * r * positions[k]), ch) * gains[k];

            state[ch] = (sum - state[ch]) * damp + state[ch];
            feedback[ch] = state[ch];
            out[ch] = 1.25f * state[ch];
        }
        return { out[0], out[1] };
    }

    float r;
    Tape tape;
    int64_t start[5] {}, end[5] {}, shortBy[4] {};
    float damp = 0.0f, envelope = 0.0f, gate = 0.0f, smoothed = 0.0f, lowestGate = 1.0f;
    float feedback[2] {}, state[2] {};
};

/** One second windows of a run: finite, peak, and the level of each window in dB. */
struct RunStats
{
    bool finite = true;
    float peak = 0.0f;
    std::vector<double> windowDb;
};

/** Largest gain over 20 Hz .. 4 kHz of the 51 taps at their truncated positions for the smoothed
    DECAY ds, followed by the 1440 Hz one-pole, and the frequency where it lies. */
struct LoopPeak
{
    double gain = 0.0, hz = 0.0;
};

LoopPeak dampedTapPeak (double rate, float ds)
{
    using Complex = std::complex<double>;
    const float r = static_cast<float> (rate / 48000.0);
    const float spread = (2.0f * ds) * 48000.0f / 23438.0f;
    double positions[51];
    for (int k = 0; k < 51; ++k)
        positions[k] = static_cast<double> (static_cast<int32_t> (spread * r * ReverdoxReference::positions[k]));
    const double c = 1.0 - std::exp (-2.0 * M_PI * 1440.0 / rate);

    const auto gainAt = [&] (double w)
    {
        Complex taps = 0.0;
        for (int k = 0; k < 51; ++k)
            taps += static_cast<double> (ReverdoxReference::gains[k]) * std::polar (1.0, -w * positions[k]);
        return std::abs (taps) * c / std::abs (1.0 - (1.0 - c) * std::polar (1.0, -w));
    };

    // Eight points per cycle of the longest tap's phase, then a finer look around the best one.
    const double low = 2.0 * M_PI * 20.0 / rate, high = 2.0 * M_PI * 4000.0 / rate;
    const double step = 2.0 * M_PI / (8.0 * std::max (positions[50], 1000.0));
    LoopPeak best;
    double bestW = low;
    for (double w = low; w < high; w += step)
        if (const double g = gainAt (w); g > best.gain)
            best.gain = g, bestW = w;
    for (double fine = step / 16.0; fine > step / 1000.0; fine /= 16.0)
        for (double w = std::max (low, bestW - 16.0 * fine); w <= std::min (high, bestW + 16.0 * fine); w += fine)
            if (const double g = gainAt (w); g > best.gain)
                best.gain = g, bestW = w;
    best.hz = bestW * rate / (2.0 * M_PI);
    return best;
}
} // namespace

TEST (ReverdoxLayout, SegmentsTapsRequiredLengthAndRing)
{
    struct Row
    {
        double rate;
        uint32_t segments[5], taps[4], required, ringFloats;
        float damp;
    };
    const Row rows[] {
        { 48000.0, { 96000, 1808, 1402, 1121, 470 }, { 235, 231, 128, 124 }, 100806, 262144, 0.17180f },
        { 44100.0, { 88200, 1662, 1289, 1030, 432 }, { 216, 213, 118, 114 }, 92618, 262144, 0.18549f },
        { 96000.0, { 192000, 3616, 2804, 2242, 940 }, { 470, 462, 256, 248 }, 201607, 524288, 0.0900f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        Solo<AlgoPingpong> rig (row.rate);
        auto& algo = *rig.algo;
        const DelaySegment* segments[5] { &algo.d0, &algo.d1, &algo.d2, &algo.d3, &algo.d4 };
        const DelayTap* taps[4] { &algo.t0, &algo.t1, &algo.t2, &algo.t3 };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (segments[k]->length, row.segments[k]) << k;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (taps[k]->length, row.taps[k]) << k;
        EXPECT_EQ (algo.requiredLength, row.required);
        EXPECT_EQ (algo.d0.start, 0u);
        EXPECT_NEAR (algo.dampCoefficient, row.damp, 1e-4f);

        // REVERDOX's pool decides the length of every slot's ring.
        UvoProcessor processor;
        processor.setRateAndBufferSizeDetails (row.rate, 512);
        processor.prepareToPlay (row.rate, 512);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (processor.engine.slots[s].bufferLength, row.ringFloats) << "slot " << s;
    }

    Solo<AlgoPingpong> rig (48000.0);
    auto& algo = *rig.algo;
    const uint32_t bounds[5][2] { { 0, 96000 }, { 96001, 97809 }, { 97810, 99212 }, { 99213, 100334 }, { 100335, 100805 } };
    const DelaySegment* segments[5] { &algo.d0, &algo.d1, &algo.d2, &algo.d3, &algo.d4 };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (segments[k]->start, bounds[k][0]) << k;
        EXPECT_EQ (segments[k]->end, bounds[k][1]) << k;
    }
    EXPECT_NEAR (algo.dampCoefficient, 1.0 - std::exp (-2.0 * M_PI * 1440.0 / 48000.0), 1e-6);

    // The 51 gains cancel in pairs and sum to exactly 1.
    float sum = 0.0f;
    for (float g : algo.tapGains)
        sum += g;
    EXPECT_NEAR (sum, 1.0f, 1e-6f);
}

TEST (ReverdoxImpulse, DecayZeroIsTheDampedDiffusedInputAndChannelsStayApart)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left impulse" : "right impulse");
        Solo<AlgoPingpong> rig (48000.0);
        auto& algo = *rig.algo;
        rig.setDecay (0.0f);

        for (int t = 0; t < 20000; ++t)
        {
            const float x = t == 0 ? 1.0f : 0.0f;
            algo.process (channel == 0 ? x : 0.0f, channel == 1 ? x : 0.0f);
            const float driven = channel == 0 ? rig.slot().outLeft : rig.slot().outRight;
            const float other = channel == 0 ? rig.slot().outRight : rig.slot().outLeft;
            ASSERT_EQ (other, 0.0f) << "call " << t;
            if (t == 0)
            {
                // Four direct paths of -0.6 each, every tap at D0[0] (sum of gains 1), one damping step.
                const double c = 1.0 - std::exp (-2.0 * M_PI * 1440.0 / 48000.0);
                EXPECT_NEAR (driven, 1.25 * std::pow (0.6, 4.0) * c, 1e-6);
                EXPECT_NE (driven, 0.0f);
            }
        }
    }
}

TEST (ReverdoxImpulse, FullDecayEchoesJustUnderTwoSecondsLater)
{
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        Solo<AlgoPingpong> rig (rate);
        auto& algo = *rig.algo;
        algo.decaySmoothing = 1.0f; // settled at DECAY 100
        rig.setDecay (1.0f);
        algo.process (0.0f, 0.0f);

        const auto last = static_cast<uint32_t> (algo.scaledTapPositions[50]);
        const auto fullSpan = static_cast<uint32_t> (std::lround (96000.0 * rate / 48000.0));
        EXPECT_GE (last + 1u, fullSpan); // the last tap sits at 96000 r frames, to within the truncation
        EXPECT_LE (last, algo.d0.length); // and never past D0's end
    }
}

TEST (ReverdoxReference, MatchesPlainModelBitForBitUpToDecay75)
{
    // The plain model has feedback gain 0.456 DECAY throughout, which is REVERDOX's own gain up to
    // DECAY 75, where that loop is stable: there the output matches it bit for bit. Noise, a
    // long silence that lets the gate fall, then noise again, with DECAY sweeping 5..75 and resting
    // at 75.
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        Solo<AlgoPingpong> rig (rate);
        auto& algo = *rig.algo;
        const size_t calls = static_cast<size_t> (rate * 5.5);
        ReverdoxReference reference (rig.engine().rateRatio, calls);
        ASSERT_EQ (static_cast<int64_t> (algo.requiredLength), reference.end[4] + 1);

        Noise noise (7);
        const auto mismatch = firstMismatch (
            rig, reference, calls,
            [calls] (size_t t) { return std::min (0.75f, 0.45f - 0.4f * std::cos (6.2831855f * 2.0f * static_cast<float> (t) / static_cast<float> (calls))); },
            [rate, &noise] (size_t t) {
                const float amplitude = t < static_cast<size_t> (rate) || t > static_cast<size_t> (rate * 4.5) ? 0.5f : 0.0f;
                const float l = noise.next (amplitude);
                return std::pair { l, noise.next (amplitude) };
            });
        EXPECT_EQ (mismatch, -1);
        EXPECT_LT (reference.lowestGate, 0.999f); // the silence was long enough for the gate to fall
    }
}

TEST (ReverdoxStability, FeedbackLimitIsTheIdentityBelowItsKnee)
{
    for (float x : { 0.0f, 1e-30f, 0.3f, -1.0f, 7.5f, -15.999f, 16.0f, -16.0f })
        EXPECT_TRUE (bitEqual (AlgoPingpong::limitFeedback (x), x)) << x;

    float previous = 16.0f; // the knee, +24 dBFS
    for (float x : { 16.5f, 20.0f, 40.0f, 1e3f, 1e10f, FLT_MAX })
    {
        const float y = AlgoPingpong::limitFeedback (x);
        EXPECT_GE (y, previous) << x;
        EXPECT_LE (y, feedbackCeiling) << x;
        EXPECT_EQ (AlgoPingpong::limitFeedback (-x), -y) << x;
        previous = y;
    }
    // Slope 1 at the knee: no kink.
    EXPECT_NEAR (AlgoPingpong::limitFeedback (16.01f) - 16.0f, 0.01f, 1e-4f);
}

TEST (ReverdoxState, RePrepareClearsOnlyTheDamping)
{
    Solo<AlgoPingpong> rig (48000.0);
    auto& algo = *rig.algo;
    rig.setDecay (0.6f);
    Noise noise (5);
    for (int i = 0; i < 20000; ++i)
        algo.process (noise.next (0.5f), noise.next (0.5f));

    const float smoothed = algo.decaySmoothing;
    const float fb[2] { algo.feedback[0], algo.feedback[1] };
    const float envelope = algo.envelope;
    const float gate = algo.gate;
    const uint32_t required = algo.requiredLength;
    ASSERT_NE (algo.dampState[0], 0.0f);

    rig.reprepare();
    EXPECT_EQ (algo.dampState[0], 0.0f);
    EXPECT_EQ (algo.dampState[1], 0.0f);
    EXPECT_TRUE (bitEqual (algo.decaySmoothing, smoothed));
    EXPECT_TRUE (bitEqual (algo.feedback[0], fb[0]) && bitEqual (algo.feedback[1], fb[1]));
    EXPECT_TRUE (bitEqual (algo.envelope, envelope));
    EXPECT_TRUE (bitEqual (algo.gate, gate));
    EXPECT_EQ (algo.requiredLength, required);
}

TEST (ReverdoxState, GateOpensOnInputAndFallsAfterSilence)
{
    Solo<AlgoPingpong> rig (48000.0);
    auto& algo = *rig.algo;
    rig.setDecay (0.5f);
    algo.process (0.0f, 0.0f);
    EXPECT_EQ (algo.gate, 0.0f);
    algo.process (0.0f, 4e-5f); // |mono| = 2e-5 > 2^-16
    EXPECT_EQ (algo.gate, 1.0f);
    algo.process (0.0f, 0.0f);
    EXPECT_EQ (algo.gate, 1.0f); // the envelope holds it open
    for (int i = 0; i < 5000; ++i)
        algo.process (0.0f, 0.0f);
    EXPECT_LT (algo.gate, 1.0f);
    EXPECT_GT (algo.gate, 0.999f); // and it falls slowly
}

TEST (ReverdoxLoop, GainStaysBelowUnityAtEverySpreadAndRate)
{
    // The loop is the feedback gain times the damped tap sum; the gain follows DECAY within a few
    // samples, the taps' spread within about 64 ms, so every pairing of the two must stay stable.
    const double topGain = AlgoPingpong::feedbackGain (1.0f);
    for (double rate : rates)
        for (float ds : { 0.1f, 0.3f, 0.5f, 0.6f, 0.7f, 0.75f, 0.78f, 0.8f, 0.85f, 0.9f, 0.949f, 0.95f, 0.991f, 0.997f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, smoothed DECAY " << ds);
            const auto peak = dampedTapPeak (rate, ds);
            EXPECT_LE (peak.gain, AlgoPingpong::tapLoopPeak);
            EXPECT_LE (topGain * peak.gain, 0.9975) << "at " << peak.hz << " Hz";
            // Up to DECAY 75, where the gain is 0.456 DECAY, the loop is stable with that gain.
            EXPECT_LT (0.456 * 0.75 * peak.gain, 0.97);
        }

    // The worst frequency moves down as the taps spread: near 150 Hz at DECAY 100.
    EXPECT_NEAR (dampedTapPeak (48000.0, 1.0f).hz, 149.5, 1.0);
}

TEST (ReverdoxLoop, FeedbackGainIsUnchangedUpToDecay75AndKeepsRising)
{
    for (int percent = 0; percent <= 75; ++percent)
    {
        const float d = static_cast<float> (percent) / 100.0f;
        EXPECT_TRUE (bitEqual (AlgoPingpong::feedbackGain (d), 0.456f * d)) << percent;
    }
    float previous = AlgoPingpong::feedbackGain (0.75f);
    for (int percent = 76; percent <= 100; ++percent)
    {
        const float e = AlgoPingpong::feedbackGain (static_cast<float> (percent) / 100.0f);
        EXPECT_GT (e, previous) << percent; // DECAY keeps lengthening the tail
        EXPECT_LT (e, 0.456f * static_cast<float> (percent) / 100.0f) << percent;
        previous = e;
    }
    EXPECT_NEAR (AlgoPingpong::feedbackGain (1.0f), AlgoPingpong::maxLoopGain / AlgoPingpong::tapLoopPeak, 1e-6f);
}

//==============================================================================
// REVERDOX alone through the processor: selector A owns the X = 0, Y = 100 corner; the other three
// play SILENCE; X-MIX 100, LEVEL 0 dB, HPF at 20 Hz and LPF at 20 kHz (both open).

namespace
{
class ReverdoxAlone
{
public:
    ReverdoxAlone (double sampleRate, float decayPercent) : rate (sampleRate), block (static_cast<int> (sampleRate) / 100)
    {
        const std::pair<const char*, float> plain[] {
            { "algoa", 3.0f }, { "algob", 11.0f }, { "algoc", 11.0f }, { "algod", 11.0f }, { "blendx", 0.0f }, { "blendy", 100.0f },
            { "mix", 100.0f }, { "vol", 1.0f }, { "hpf", 20.0f }, { "lpf", 20000.0f }, { "dk", decayPercent },
        };
        for (const auto& [id, value] : plain)
            setPlain (processor, id, value);
        processor.setPlayConfigDetails (2, 2, rate, block);
        processor.prepareToPlay (rate, block);

        // Past the start-up glides (WARP reaches full rate over about a second), so that what is
        // measured is the algorithm's own behaviour.
        play (2, [] (double) { return std::pair { 0.0f, 0.0f }; });
        frame = 0;
    }

    /** Plays `seconds` of input; input (t) gives the frame at t seconds. Windows of 1 / windowsPerSecond s. */
    RunStats play (int seconds, const std::function<std::pair<float, float> (double)>& input, int windowsPerSecond = 1)
    {
        RunStats stats;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const int blocksPerWindow = static_cast<int> (rate) / block / windowsPerSecond;
        for (int window = 0; window < seconds * windowsPerSecond; ++window)
        {
            double energy = 0.0;
            for (int b = 0; b < blocksPerWindow; ++b)
            {
                for (int i = 0; i < block; ++i)
                {
                    const auto [l, r] = input (static_cast<double> (frame++) / rate);
                    buffer.setSample (0, i, l);
                    buffer.setSample (1, i, r);
                }
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const float v = buffer.getSample (ch, i);
                        stats.finite = stats.finite && std::isfinite (v);
                        stats.peak = std::max (stats.peak, std::abs (v));
                        energy += static_cast<double> (v) * v;
                    }
            }
            stats.windowDb.push_back (10.0 * std::log10 (energy / (blocksPerWindow * block) + 1e-300));
        }
        return stats;
    }

    double rate;
    int block;
    int64_t frame = 0;
    UvoProcessor processor;
};

std::function<std::pair<float, float> (double)> noiseInput (float amplitude, double untilSeconds, uint32_t seed = 1234)
{
    return [noise = Noise (seed), amplitude, untilSeconds] (double t) mutable
    {
        const float a = t < untilSeconds ? amplitude : 0.0f;
        const float l = noise.next (a);
        return std::pair { l, noise.next (a) };
    };
}

constexpr float sixDbfs = 1.9952623f;

struct AloneCase
{
    double rate;
    float decay;
    int quietSeconds, sustainedSeconds;
};

std::vector<AloneCase> aloneCases (int quietSeconds, int sustainedSeconds)
{
    std::vector<AloneCase> cases;
    for (double rate : rates)
        for (float decay : { 0.0f, 50.0f, 75.0f, 78.0f, 80.0f, 90.0f, 100.0f })
            cases.push_back ({ rate, decay, quietSeconds, sustainedSeconds });
    return cases;
}

std::string aloneName (const testing::TestParamInfo<AloneCase>& info)
{
    return "Hz" + std::to_string (static_cast<int> (info.param.rate)) + "_Decay" + std::to_string (static_cast<int> (info.param.decay));
}
} // namespace

/** A 1 s full-scale burst, then silence; and sustained -20 dBFS noise, full-scale noise and a
    full-scale sine at the loop's worst frequency. */
class ReverdoxAloneStability : public testing::TestWithParam<AloneCase> {};

TEST_P (ReverdoxAloneStability, TailNeverRisesAndSustainedInputStaysBounded)
{
    const auto [rate, decay, quietSeconds, sustainedSeconds] = GetParam();
    {
        ReverdoxAlone rig (rate, decay);
        const auto burst = rig.play (1 + quietSeconds, noiseInput (1.0f, 1.0));
        EXPECT_TRUE (burst.finite);
        // From 3 s after the stop on the tail never swells; below -150 dB only rounding is left.
        const auto& w = burst.windowDb;
        for (size_t k = 4; k + 1 < w.size(); ++k)
            if (w[k + 1] > -150.0)
                EXPECT_LE (w[k + 1] - w[k], 0.5) << "the second from " << k << " s after the stop: " << w[k] << " dB, then " << w[k + 1] << " dB";
    }

    for (float amplitude : { 0.1f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "noise peaking at " << 20.0f * std::log10 (amplitude) << " dBFS");
        ReverdoxAlone rig (rate, decay);
        const auto steady = rig.play (sustainedSeconds, noiseInput (amplitude, 1e9));
        EXPECT_TRUE (steady.finite);
        EXPECT_LE (steady.peak, sixDbfs);
    }

    {
        // Even a stable loop rings up a pure tone at its worst frequency: with gain 0.456 DECAY the
        // loop reaches about +20 dBFS here at DECAY 75 (up to +28 dBFS a fraction of a hertz away);
        // above 75, where that gain would grow the tone without end, it stays below +24 dBFS.
        const double hz = dampedTapPeak (rate, decay / 100.0f).hz;
        SCOPED_TRACE (testing::Message() << "sine at " << hz << " Hz");
        ReverdoxAlone rig (rate, decay);
        const auto sine = rig.play (sustainedSeconds, [hz] (double t)
        {
            const auto x = static_cast<float> (std::sin (2.0 * M_PI * hz * t));
            return std::pair { x, x };
        });
        EXPECT_TRUE (sine.finite);
        EXPECT_LE (sine.peak, decay <= 75.0f ? 31.62f : 15.85f); // +30 dBFS, +24 dBFS
    }
}

INSTANTIATE_TEST_SUITE_P (Short, ReverdoxAloneStability, testing::ValuesIn (aloneCases (20, 8)), aloneName);
INSTANTIATE_TEST_SUITE_P (Long, ReverdoxAloneStability, testing::ValuesIn (aloneCases (300, 300)), aloneName);

namespace
{
/** Seconds from the end of a 1 s burst until the level in 100 ms windows, summed over four noise
    seeds, last lies within 30 dB of its loudest window. */
double reverdoxFallTime (double rate, float decay, int seconds)
{
    std::vector<double> energy;
    for (uint32_t seed : { 11u, 22u, 33u, 44u })
    {
        ReverdoxAlone rig (rate, decay);
        const auto stats = rig.play (seconds, noiseInput (0.5f, 1.0, seed), 10);
        energy.resize (stats.windowDb.size());
        for (size_t k = 0; k < energy.size(); ++k)
            energy[k] += std::pow (10.0, stats.windowDb[k] / 10.0);
    }
    const double loudest = *std::max_element (energy.begin(), energy.end());
    double last = 0.0;
    for (size_t k = 10; k < energy.size(); ++k)
        if (energy[k] > loudest * 1e-3)
            last = static_cast<double> (k + 1 - 10) / 10.0;
    return last;
}
} // namespace

TEST (ReverdoxAloneDecay, FallTimeGrowsWithDecay)
{
    double previous = 0.0;
    for (float decay : { 50.0f, 70.0f, 80.0f, 90.0f, 100.0f })
    {
        const double t = reverdoxFallTime (48000.0, decay, 30);
        EXPECT_GT (t, previous) << "DECAY " << decay;
        previous = t;
    }
}

TEST (ReverdoxRecovery, NonFiniteEnvelopeNeitherHoldsTheGateNorFreezesIt)
{
    for (float poisoned : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (poisoned);
        Solo<AlgoPingpong> rig (48000.0);
        auto& algo = *rig.algo;
        rig.setDecay (0.5f);
        algo.envelope = poisoned;
        algo.feedback[0] = poisoned;
        algo.dampState[1] = poisoned;
        algo.process (0.0f, 0.0f);
        EXPECT_TRUE (std::isfinite (algo.envelope));
        EXPECT_TRUE (std::isfinite (rig.slot().outLeft) && std::isfinite (rig.slot().outRight));
        EXPECT_TRUE (std::isfinite (algo.feedback[0]) && std::isfinite (algo.feedback[1]));

        // Even from the largest envelope the gate starts to fall within about 21 s of silence.
        for (int i = 0; i < 48000 * 22; ++i)
            algo.process (0.0f, 0.0f);
        EXPECT_LT (algo.gate, 1.0f);
    }
}

