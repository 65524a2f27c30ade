// CAN (AlgoSpring3) and REVERDOX (AlgoPingpong): layouts, impulse facts, bit-exact agreement with
// plain reference models, stability, recovery from overflow, denormals and determinism.

#include "processor/UvoProcessor.h"
#include "support/NoiseSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace corvantis;

namespace
{
//==============================================================================
// Fixture

/** A prepared engine at one sample rate; an algorithm plays alone in slot 0, called directly. */
class SlotRig
{
public:
    explicit SlotRig (double sampleRate)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.prepareToPlay (sampleRate, 512);
    }

    /** Prepares the algorithm on slot 0 and gives it a fresh slot: zero ring, LFOs at phase 0. */
    void bindFresh (AbstractAlgo& algo)
    {
        auto& s = slot();
        for (auto& lfo : s.lfos)
            lfo.phase = 0, lfo.value = 0.0f;
        algo.prepare (engine, engine.slots, 0);
        std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, 0.0f);
        s.writeIndex = s.bufferLength - 2u;
        s.outLeft = s.outRight = 0.0f;
    }

    AlgoSlot& slot() { return engine.slots[0]; }
    void setDecay (float d) { engine.controls.decay.current = d; }

    UvoProcessor processor;
    DspEngine& engine = processor.engine;
};

using Noise = testsupport::XorshiftNoise;

bool bitEqual (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

//==============================================================================
// Reference models: the signal flow written plainly from the algorithm's definition, on an
// unbounded tape instead of the ring. Pool position p at call t is tape entry p - t + calls.

class Tape
{
public:
    Tape (size_t calls, size_t poolFrames) : offset (calls), data { std::vector<float> (calls + poolFrames + 4, 0.0f), std::vector<float> (calls + poolFrames + 4, 0.0f) } {}

    void advance() { --offset; }
    float& at (int64_t p, int c) { return data[c][static_cast<size_t> (p + static_cast<int64_t> (offset))]; }

private:
    size_t offset;
    std::vector<float> data[2];
};

struct CanReference
{
    static constexpr float lengths[48] { 80, 40, 20, 10, 3823, 1584, 4731, 1968,
                                         51, 48, 46, 44, 42, 40, 38, 36, 34, 32, 31, 29, 27, 26, 24, 23, 21, 20, 18, 17,
                                         16, 14, 13, 12, 11, 10, 9, 8, 7, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 1 };

    CanReference (float r, float rs, size_t calls) : r (r), rs (rs), tape (calls, 60000)
    {
        int64_t running = 0;
        for (int k = 0; k < 48; ++k)
        {
            start[k] = running;
            end[k] = running + static_cast<int64_t> (r * lengths[k]);
            running = end[k] + 1;
        }
        store = static_cast<int64_t> (138.0f * r);
        const float c[4] { 113279.765625f, 153008.21875f, 113279.765625f, 153008.21875f };
        const float depths[4] { 47.0f, 43.0f, 47.0f, 43.0f };
        for (int k = 0; k < 4; ++k)
        {
            increment[k] = static_cast<uint32_t> (static_cast<int64_t> (c[k] / rs));
            depth[k] = (r * depths[k]) * 1.52587890625e-05f;
        }
    }

    float allpassA (int k, int64_t readAt, int ch, float x, float g)
    {
        const float d = tape.at (readAt, ch);
        const float v = x + g * d;
        tape.at (start[k], ch) = v;
        return d - g * v;
    }

    void process (float d, const float in[2], float out[2])
    {
        const float g = (0.6375f * d + 0.3625f) * 1.157f;
        const float a = 1.0f - 0.92f * d;
        tape.advance();

        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = a * in[ch];
            float u = x;
            for (int k = 8; k < 48; ++k)
                u = allpassA (k, end[k], ch, u, 0.85f);
            float s = u - 0.25f * x;
            const int64_t shortBy[4] { 25, 21, 8, 4 };
            for (int k = 0; k < 4; ++k)
                s = allpassA (k, ch == 0 ? end[k] : end[k] - shortBy[k], ch, s, 0.6f);

            // Branch 1: form B on S4 into S5.
            float u1 = s + 0.85f * tape.at (end[7], ch);
            const float d4 = tape.at (end[4], ch);
            const float v4 = u1 - 0.6f * d4;
            tape.at (start[4], ch) = v4;
            const float w1 = g * (d4 + 0.6f * v4);
            tape.at (start[5], ch) = w1;

            // Branch 2: form A on S6 into S7.
            const float u2 = s + 0.85f * tape.at (end[5], ch);
            const float w2 = g * allpassA (6, end[6], ch, u2, 0.6f);
            tape.at (start[7], ch) = w2;

            out[ch] = 1.75f * (w1 + w2);
        }

        for (int seg = 5; seg <= 7; seg += 2)
            for (int ch = 0; ch < 2; ++ch)
            {
                const int k = (seg == 5 ? 0 : 1) + 2 * ch;
                // Mended: never past the frames below the store position.
                const float m = std::min (rs * value[k], static_cast<float> (store - 1));
                const auto i = static_cast<int32_t> (m);
                const float f = m - static_cast<float> (i);
                tape.at (start[seg] + store, ch) = (1.0f - f) * tape.at (start[seg] + i, ch) + f * tape.at (start[seg] + i + 1, ch);
            }

        const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
        {
            phase[k] += increment[k];
            value[k] = static_cast<float> (sineLookup ((offsets[k] + phase[k]) >> 16)) * depth[k];
        }
    }

    float r, rs;
    Tape tape;
    int64_t start[48] {}, end[48] {};
    int64_t store = 0;
    uint32_t phase[4] {}, increment[4] {};
    float value[4] {}, depth[4] {};
};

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

    void process (float d, const float in[2], float out[2])
    {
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
    }

    float r;
    Tape tape;
    int64_t start[5] {}, end[5] {}, shortBy[4] {};
    float damp = 0.0f, envelope = 0.0f, gate = 0.0f, smoothed = 0.0f, lowestGate = 1.0f;
    float feedback[2] {}, state[2] {};
};

/** Runs algorithm and reference side by side; returns the first call whose output differs, or -1. */
template <typename Reference>
int64_t firstMismatch (SlotRig& rig, AbstractAlgo& algo, Reference& reference, size_t calls,
                       const std::function<float (size_t)>& decayAt, const std::function<float (size_t)>& amplitudeAt)
{
    Noise noise (7);
    for (size_t t = 0; t < calls; ++t)
    {
        const float d = decayAt (t);
        const float amplitude = amplitudeAt (t);
        const float in[2] { noise.next (amplitude), noise.next (amplitude) };
        float expected[2];
        reference.process (d, in, expected);
        rig.setDecay (d);
        algo.process (in[0], in[1]);
        if (! bitEqual (rig.slot().outLeft, expected[0]) || ! bitEqual (rig.slot().outRight, expected[1]))
            return static_cast<int64_t> (t);
    }
    return -1;
}

//==============================================================================
// Stability runs

struct RunStats
{
    bool finite = true;
    float peak = 0.0f;
    std::vector<double> windowDb; // energy of each one-second window, both channels, dB
};

/** burst seconds of noise at amplitude, then quiet seconds of silence (or noise throughout when continuous). */
RunStats runNoise (SlotRig& rig, AbstractAlgo& algo, double sampleRate, float decay, float amplitude, int noisySeconds, int quietSeconds)
{
    rig.setDecay (decay);
    Noise noise (1234);
    RunStats stats;
    const int perSecond = static_cast<int> (sampleRate);
    for (int second = 0; second < noisySeconds + quietSeconds; ++second)
    {
        const float a = second < noisySeconds ? amplitude : 0.0f;
        double energy = 0.0;
        for (int i = 0; i < perSecond; ++i)
        {
            algo.process (noise.next (a), noise.next (a));
            const float l = rig.slot().outLeft;
            const float r = rig.slot().outRight;
            stats.finite = stats.finite && std::isfinite (l) && std::isfinite (r);
            stats.peak = std::max (stats.peak, std::max (std::abs (l), std::abs (r)));
            energy += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        stats.windowDb.push_back (10.0 * std::log10 (energy / perSecond + 1e-300));
    }
    return stats;
}

// REVERDOX's feedback limit: the identity up to +24 dBFS, never above +30 dBFS.
constexpr float feedbackCeiling = 32.0f;

// CAN's tank loses energy on every pass; its peak stays within 20 dB of the input's.
float canPeakBound (float inputPeak) { return 10.0f * inputPeak; }

// Least fall of CAN's tail in dB per second of silence, per DECAY (the tank's loss per pass is
// 0.85 x (0.6375 d + 0.3625) x 1.157: 0.67 at 50, 0.92 at 90, 0.983 at 100; the slowest modes of
// the all-pass loops fall at about 13, 2.9 and 1.2 dB/s).
double canTailFallPerSecond (float decay) { return decay < 0.6f ? 5.0 : decay < 0.95f ? 2.5 : 0.8; }

void checkCanStabilityTable (int burstSeconds, int quietSeconds, int continuousSeconds)
{
    for (double rate : rates)
        for (float decay : { 0.5f, 0.9f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "CAN at " << rate << " Hz, DECAY " << decay * 100.0f);
            SlotRig rig (rate);
            AlgoSpring3 can;

            // A burst at full scale, then silence.
            rig.bindFresh (can);
            const auto burst = runNoise (rig, can, rate, decay, 1.0f, burstSeconds, quietSeconds);
            EXPECT_TRUE (burst.finite);
            EXPECT_LE (burst.peak, canPeakBound (1.0f));

            const auto& w = burst.windowDb;
            const double first = w[static_cast<size_t> (burstSeconds)];
            const double last = w.back();
            EXPECT_GE (first - last, canTailFallPerSecond (decay) * (quietSeconds - 1)) << "first " << first << " dB, last " << last << " dB";

            // Continuous noise at -20 dBFS.
            rig.bindFresh (can);
            const auto steady = runNoise (rig, can, rate, decay, 0.1f, continuousSeconds, 0);
            EXPECT_TRUE (steady.finite);
            EXPECT_LE (steady.peak, canPeakBound (0.1f));
        }
}

/** True when the value is subnormal. */
bool subnormal (float v) { return std::fpclassify (v) == FP_SUBNORMAL; }

size_t countSubnormal (const AlgoSlot& slot)
{
    size_t n = 0;
    for (uint32_t i = 0; i < slot.bufferLength; ++i)
        n += subnormal (slot.buffer[i]) ? 1u : 0u;
    return n + (subnormal (slot.outLeft) ? 1u : 0u) + (subnormal (slot.outRight) ? 1u : 0u);
}
} // namespace

//==============================================================================
// CAN

TEST (CanLayout, SegmentsAndRequiredLengthAtWorkedRates)
{
    struct Row
    {
        double rate;
        uint32_t required, modulatedStore;
    };
    for (const Row row : { Row { 48000.0, 13088, 138 }, Row { 44100.0, 12004, 126 }, Row { 96000.0, 26128, 276 }, Row { 192000.0, 52208, 552 } })
    {
        SCOPED_TRACE (row.rate);
        SlotRig rig (row.rate);
        AlgoSpring3 can;
        rig.bindFresh (can);
        EXPECT_EQ (can.requiredLength, row.required);
        EXPECT_EQ (can.modulatedStore, row.modulatedStore);
        EXPECT_EQ (can.segmentCount, 0u); // no DelaySegment registered
        EXPECT_EQ (can.canSegments[0].start, 0u);
        for (int k = 1; k < canSegmentCount; ++k)
            EXPECT_EQ (can.canSegments[k].start, can.canSegments[k - 1].end + 1u) << k;
    }

    SlotRig at48 (48000.0);
    AlgoSpring3 can48;
    at48.bindFresh (can48);
    const uint32_t expected48[8][2] { { 0, 80 }, { 81, 121 }, { 122, 142 }, { 143, 153 }, { 154, 3977 }, { 3978, 5562 }, { 5563, 10294 }, { 10295, 12263 } };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (can48.canSegments[k].start, expected48[k][0]) << k;
        EXPECT_EQ (can48.canSegments[k].end, expected48[k][1]) << k;
    }
    EXPECT_EQ (can48.canSegments[8].start, 12264u);
    EXPECT_EQ (can48.canSegments[8].end, 12315u);
    EXPECT_EQ (can48.canSegments[47].start, 13086u);
    EXPECT_EQ (can48.canSegments[47].end, 13087u);

    // 44.1 kHz truncates: S46 and S47 have length 0.
    SlotRig at44 (44100.0);
    AlgoSpring3 can44;
    at44.bindFresh (can44);
    const uint32_t lengths44[8] { 73, 36, 18, 9, 3512, 1455, 4346, 1808 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (can44.canSegments[k].end - can44.canSegments[k].start, lengths44[k]) << k;
    EXPECT_EQ (can44.canSegments[46].end, can44.canSegments[46].start);
    EXPECT_EQ (can44.canSegments[47].end, can44.canSegments[47].start);

    // At 96 kHz every length is exactly twice that at 48 kHz.
    SlotRig at96 (96000.0);
    AlgoSpring3 can96;
    at96.bindFresh (can96);
    for (int k = 0; k < canSegmentCount; ++k)
        EXPECT_EQ (can96.canSegments[k].end - can96.canSegments[k].start, 2u * (can48.canSegments[k].end - can48.canSegments[k].start)) << k;
}

TEST (CanLayout, LfoSetUpAndRePrepareKeepsPhases)
{
    SlotRig rig (48000.0);
    AlgoSpring3 can;
    rig.bindFresh (can);
    auto& lfos = rig.slot().lfos;
    const uint32_t increments[4] { 113279, 153008, 113279, 153008 };
    const uint32_t offsets[4] { 0, 0, 0x2AAAAAAA, 0x55555580 };
    const float depths[4] { 47.0f / 65536.0f, 43.0f / 65536.0f, 47.0f / 65536.0f, 43.0f / 65536.0f };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (lfos[k].increment, increments[k]) << k;
        EXPECT_EQ (lfos[k].phaseOffset, offsets[k]) << k;
        EXPECT_EQ (lfos[k].depth, depths[k]) << k;
    }

    Noise noise (3);
    rig.setDecay (0.7f);
    for (int i = 0; i < 5000; ++i)
        can.process (noise.next (0.5f), noise.next (0.5f));

    SlotLfo before[4];
    std::copy (lfos, lfos + 4, before);
    CanSegment layout[canSegmentCount];
    std::copy (std::begin (can.canSegments), std::end (can.canSegments), layout);
    const auto required = can.requiredLength;
    const float ringSample = rig.slot().buffer[12345];

    can.prepare (rig.engine, rig.engine.slots, 0);

    EXPECT_EQ (can.requiredLength, required);
    for (int k = 0; k < canSegmentCount; ++k)
        EXPECT_TRUE (can.canSegments[k].start == layout[k].start && can.canSegments[k].end == layout[k].end) << k;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (lfos[k].phase, before[k].phase) << k;
        EXPECT_TRUE (bitEqual (lfos[k].value, before[k].value)) << k;
        EXPECT_EQ (lfos[k].increment, before[k].increment) << k;
        EXPECT_TRUE (bitEqual (lfos[k].depth, before[k].depth)) << k;
        EXPECT_EQ (lfos[k].phaseOffset, before[k].phaseOffset) << k;
    }
    EXPECT_TRUE (bitEqual (rig.slot().buffer[12345], ringSample)); // prepare leaves the ring alone
}

TEST (CanImpulse, CancelsInTheSameCallAndKeepsChannelsApart)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left impulse" : "right impulse");
        SlotRig rig (48000.0);
        AlgoSpring3 can;
        rig.bindFresh (can);
        rig.setDecay (0.8f);

        int firstNonZero = -1;
        for (int t = 0; t < 30000; ++t)
        {
            const float x = t == 0 ? 1.0f : 0.0f;
            can.process (channel == 0 ? x : 0.0f, channel == 1 ? x : 0.0f);
            const float driven = channel == 0 ? rig.slot().outLeft : rig.slot().outRight;
            const float other = channel == 0 ? rig.slot().outRight : rig.slot().outLeft;
            ASSERT_EQ (other, 0.0f) << "call " << t; // the channels never mix
            if (t == 0)
                EXPECT_EQ (driven, 0.0f); // the branch all-passes' direct paths cancel exactly
            if (driven != 0.0f && firstNonZero < 0)
                firstNonZero = t;
        }

        // S5 returns first. The fresh slot's LFOs have not ticked in the first call (value 0), so
        // that call stores S5[0], just written, at S5[138]; from there it needs 1584 - 138 calls.
        EXPECT_EQ (firstNonZero, 1584 - 138);
    }
}

TEST (CanReference, MatchesPlainModelBitForBit)
{
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        SlotRig rig (rate);
        AlgoSpring3 can;
        rig.bindFresh (can);
        const size_t calls = static_cast<size_t> (rate * 0.8);
        CanReference reference (rig.engine.rateRatio, rig.slot().rateRatio, calls);
        ASSERT_EQ (static_cast<int64_t> (can.requiredLength), reference.end[47] + 1);

        const auto mismatch = firstMismatch (
            rig, can, reference, calls,
            [calls] (size_t t) { return 0.5f + 0.5f * std::sin (6.2831855f * static_cast<float> (t) / static_cast<float> (calls)); },
            [calls] (size_t t) { return t < calls / 3 || t > 2 * calls / 3 ? 0.5f : 0.0f; });
        EXPECT_EQ (mismatch, -1);
    }
}

TEST (CanStability, ModulatedReadStaysBelowItsStoreAtHighRates)
{
    // At 192 kHz LFO 0 reaches r^2 x 47 = 752 frames, past the store at S5[552]; the read is held
    // at 551 so the tank decays as at 48 kHz instead of re-circulating its own stored copies.
    SlotRig rig (192000.0);
    AlgoSpring3 can;
    rig.bindFresh (can);
    EXPECT_EQ (can.modulatedReadLimit, 551.0f);

    const auto stats = runNoise (rig, can, 192000.0, 0.9f, 1.0f, 1, 8);
    EXPECT_GE (stats.windowDb[1] - stats.windowDb.back(), 4.0 * 7) << "the tail at DECAY 90 must fall at least 4 dB/s";

    // Nothing changes at 48 and 44.1 kHz: the excursion stays far below the store.
    for (double rate : { 44100.0, 48000.0 })
    {
        SlotRig low (rate);
        AlgoSpring3 lowCan;
        low.bindFresh (lowCan);
        const float r = low.slot().rateRatio;
        EXPECT_LT (r * (65535.0f * r * 47.0f / 65536.0f) + 1.0f, lowCan.modulatedReadLimit) << rate;
    }
}

//==============================================================================
// REVERDOX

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
        SlotRig rig (row.rate);
        AlgoPingpong algo;
        rig.bindFresh (algo);
        const DelaySegment* segments[5] { &algo.d0, &algo.d1, &algo.d2, &algo.d3, &algo.d4 };
        const DelayTap* taps[4] { &algo.t0, &algo.t1, &algo.t2, &algo.t3 };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (segments[k]->length, row.segments[k]) << k;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (taps[k]->length, row.taps[k]) << k;
        EXPECT_EQ (algo.requiredLength, row.required);
        EXPECT_EQ (algo.d0.start, 0u);
        EXPECT_NEAR (algo.dampCoefficient, row.damp, 1e-4f);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (rig.engine.slots[s].bufferLength, row.ringFloats) << "slot " << s;
    }

    SlotRig rig (48000.0);
    AlgoPingpong algo;
    rig.bindFresh (algo);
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
        SlotRig rig (48000.0);
        AlgoPingpong algo;
        rig.bindFresh (algo);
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
        SlotRig rig (rate);
        AlgoPingpong algo;
        rig.bindFresh (algo);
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
    // The plain model is the loop as first designed, with feedback gain 0.456 DECAY throughout: up
    // to DECAY 75, where that loop is stable, the output must not change by a single bit. Noise, a
    // long silence that lets the gate fall, then noise again, with DECAY sweeping 5..75 and resting
    // at 75.
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        SlotRig rig (rate);
        AlgoPingpong algo;
        rig.bindFresh (algo);
        const size_t calls = static_cast<size_t> (rate * 5.5);
        ReverdoxReference reference (rig.engine.rateRatio, calls);
        ASSERT_EQ (static_cast<int64_t> (algo.requiredLength), reference.end[4] + 1);

        const auto mismatch = firstMismatch (
            rig, algo, reference, calls,
            [calls] (size_t t) { return std::min (0.75f, 0.45f - 0.4f * std::cos (6.2831855f * 2.0f * static_cast<float> (t) / static_cast<float> (calls))); },
            [rate] (size_t t) { return t < static_cast<size_t> (rate) || t > static_cast<size_t> (rate * 4.5) ? 0.5f : 0.0f; });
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
    SlotRig rig (48000.0);
    AlgoPingpong algo;
    rig.bindFresh (algo);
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

    algo.prepare (rig.engine, rig.engine.slots, 0);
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
    SlotRig rig (48000.0);
    AlgoPingpong algo;
    rig.bindFresh (algo);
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

//==============================================================================
// REVERDOX's loop: the damped tap sum, scanned over frequency, against the feedback gain

namespace
{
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
            // Where the gain is still the unmended 0.456 DECAY, the loop was stable already.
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
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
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
        // Even a stable loop rings up a pure tone at its worst frequency: the loop as first designed
        // reaches about +20 dBFS here at DECAY 75 (up to +28 dBFS a fraction of a hertz away) and
        // is kept; above 75, where it would grow without end, the tone must stay below +24 dBFS.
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

//==============================================================================
// Both: overflow recovery, denormals, tail length, determinism, partial clear

TEST (CanReverdoxRecovery, OverflowInsideTheLoopsIsClearedAndOutputStaysFinite)
{
    for (bool isCan : { true, false })
    {
        SCOPED_TRACE (isCan ? "CAN" : "REVERDOX");
        SlotRig rig (48000.0);
        AlgoSpring3 can;
        AlgoPingpong reverdox;
        AbstractAlgo& algo = isCan ? static_cast<AbstractAlgo&> (can) : reverdox;
        rig.bindFresh (algo);
        rig.setDecay (0.5f);

        // Finite input so large that the sums inside overflow.
        Noise noise (11);
        bool finite = true;
        for (int i = 0; i < 20000; ++i)
        {
            const float big = i % 2 == 0 ? FLT_MAX : -FLT_MAX;
            algo.process (big, noise.next (FLT_MAX));
            finite = finite && std::isfinite (rig.slot().outLeft) && std::isfinite (rig.slot().outRight);
        }
        EXPECT_TRUE (finite);
        if (! isCan)
        {
            EXPECT_TRUE (std::isfinite (reverdox.envelope));
            EXPECT_TRUE (std::isfinite (reverdox.feedback[0]) && std::isfinite (reverdox.dampState[1]));
        }

        // The tail of such an input is huge but finite; silence at DECAY 0 lets it die away.
        const auto quiet = runNoise (rig, algo, 48000.0, 0.0f, 0.0f, 0, 40);
        EXPECT_TRUE (quiet.finite);
        size_t nonFinite = 0;
        for (uint32_t i = 0; i < rig.slot().bufferLength; ++i)
            nonFinite += std::isfinite (rig.slot().buffer[i]) ? 0u : 1u;
        EXPECT_EQ (nonFinite, 0u);

        // Normal input plays normally again.
        const auto after = runNoise (rig, algo, 48000.0, 0.5f, 0.5f, 1, 2);
        EXPECT_TRUE (after.finite);
        EXPECT_LT (after.peak, 10.0f);
    }
}

TEST (ReverdoxRecovery, NonFiniteEnvelopeNeitherHoldsTheGateNorFreezesIt)
{
    for (float poisoned : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (poisoned);
        SlotRig rig (48000.0);
        AlgoPingpong algo;
        rig.bindFresh (algo);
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

TEST (CanReverdoxDenormals, ThirtySecondsOfSilenceLeaveNoSubnormalState)
{
    // Runs without flush-to-zero, so the check sees what the algorithms store themselves.
    volatile float tiny = FLT_MIN;
    ASSERT_NE (tiny * 0.5f, 0.0f) << "flush-to-zero is on: the check would prove nothing";

    for (bool isCan : { true, false })
        for (float decay : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << (isCan ? "CAN" : "REVERDOX") << " DECAY " << decay * 100.0f);
            SlotRig rig (48000.0);
            AlgoSpring3 can;
            AlgoPingpong reverdox;
            AbstractAlgo& algo = isCan ? static_cast<AbstractAlgo&> (can) : reverdox;
            rig.bindFresh (algo);
            runNoise (rig, algo, 48000.0, decay, 1.0f, 1, 30);
            EXPECT_EQ (countSubnormal (rig.slot()), 0u);
            if (! isCan)
                for (float v : { reverdox.decaySmoothing, reverdox.feedback[0], reverdox.feedback[1], reverdox.dampState[0],
                                 reverdox.dampState[1], reverdox.envelope, reverdox.gate })
                    EXPECT_FALSE (subnormal (v)) << v;
        }
}

TEST (CanReverdoxTail, EnergyRisesWithDecay)
{
    for (bool isCan : { true, false })
    {
        SCOPED_TRACE (isCan ? "CAN" : "REVERDOX");
        double previous = -1e300;
        for (float decay : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            SlotRig rig (48000.0);
            AlgoSpring3 can;
            AlgoPingpong reverdox;
            AbstractAlgo& algo = isCan ? static_cast<AbstractAlgo&> (can) : reverdox;
            rig.bindFresh (algo);
            const auto stats = runNoise (rig, algo, 48000.0, decay, 0.5f, 1, 4);
            const auto& w = stats.windowDb;
            // What is left of the tail three seconds on, relative to the first second after the burst.
            const double tail = w[4] - w[1];
            EXPECT_GT (tail, previous + 1.0) << "DECAY " << decay * 100.0f;
            previous = tail;
        }
    }
}

TEST (CanReverdoxPool, PartialClearIsExact)
{
    // Above 262144 floats the engine clears only the pool: an algorithm that never reads below
    // pool position 0 and writes position 0 every call must not see what lies outside it.
    for (bool isCan : { true, false })
    {
        SCOPED_TRACE (isCan ? "CAN" : "REVERDOX");
        std::vector<float> outputs[2];
        for (int run = 0; run < 2; ++run)
        {
            SlotRig rig (96000.0);
            ASSERT_GT (rig.slot().bufferLength, 262144u);
            AlgoSpring3 can;
            AlgoPingpong reverdox;
            AbstractAlgo& algo = isCan ? static_cast<AbstractAlgo&> (can) : reverdox;
            rig.bindFresh (algo);
            if (run == 1)
            {
                auto& s = rig.slot();
                std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, std::numeric_limits<float>::quiet_NaN());
                s.clearPool (algo.requiredLength);
            }
            rig.setDecay (0.9f);
            Noise noise (21);
            const uint32_t calls = rig.slot().bufferLength / 2u + 1000u;
            for (uint32_t t = 0; t < calls; ++t)
            {
                algo.process (noise.next (0.5f), noise.next (0.5f));
                outputs[run].push_back (rig.slot().outLeft);
                outputs[run].push_back (rig.slot().outRight);
            }
        }
        ASSERT_EQ (outputs[0].size(), outputs[1].size());
        EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof (float)), 0);
    }
}

TEST (CanReverdoxEngine, TwoFreshEnginesAreBitIdentical)
{
    std::vector<float> outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        UvoProcessor processor;
        const char* selectors[4] { "algoa", "algob", "algoc", "algod" };
        const float choices[4] { 2.0f, 3.0f, 3.0f, 2.0f }; // CAN, REVERDOX, REVERDOX, CAN
        for (int i = 0; i < 4; ++i)
        {
            auto* p = processor.apvts.getParameter (selectors[i]);
            p->setValueNotifyingHost (p->convertTo0to1 (choices[i]));
        }
        auto* decay = processor.apvts.getParameter ("dk");
        decay->setValueNotifyingHost (decay->convertTo0to1 (85.0f));

        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        ASSERT_EQ (processor.engine.slots[0].bufferLength, 262144u); // REVERDOX's 100806 frames decide it

        Noise noise (99);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 300; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, block < 100 ? noise.next (0.5f) : 0.0f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                outputs[run].insert (outputs[run].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
        }
    }
    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof (float)), 0);
    float peak = 0.0f;
    for (float v : outputs[0])
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 0.01f); // the algorithms did play
}

//==============================================================================
// CAN's stability table: 44.1, 48, 96 and 192 kHz x DECAY 50, 90, 100 x (full-scale burst then
// silence; continuous noise at -20 dBFS). The short form runs by default, the minute-long one
// carries the label "long". REVERDOX's table plays it alone through the processor, above.

TEST (CanStability, ShortTable) { checkCanStabilityTable (1, 8, 10); }

TEST (LongCanStability, FullTable) { checkCanStabilityTable (1, 60, 60); }
