// CAN (AlgoSpring3): layout, LFOs and what a prepare keeps, impulse facts, bit-exact agreement with
// a plain reference model, and the limit of its modulated read. Stability, recovery and hygiene:
// StabilityTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ReferenceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvantis;

using namespace testsupport;

namespace
{
using Noise = XorshiftNoise;

/** CAN written plainly from its signal flow on an unbounded tape. */
struct CanReference
{
    // Segment lengths in frames before scaling by r: 0 to 3 are the input all-passes, 4 to 7 the
    // tank segments S4 to S7, and 8 to 47 the diffusion chain, as process uses them.
    static constexpr float lengths[48] { 80, 40, 20, 10, 3823, 1584, 4731, 1968,
                                         51, 48, 46, 44, 42, 40, 38, 36, 34, 32, 31, 29, 27, 26, 24, 23, 21, 20, 18, 17,
                                         16, 14, 13, 12, 11, 10, 9, 8, 7, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 1 };

    // Lays the 48 segments end to end, each starting one frame past the previous end and spanning
    // r times its length, truncated; at r = 1 S0 is 0..80 and S1 starts at 81.
    CanReference (float r, float rs, size_t calls) : r (r), rs (rs), tape (calls, 60000)
    {
        int64_t running = 0;
        for (int k = 0; k < 48; ++k)
        {
            start[k] = running;
            end[k] = running + static_cast<int64_t> (r * lengths[k]);
            running = end[k] + 1;
        }
        // The store position inside S5 and S7 is 138 r truncated; r = 0.91875 (44100 / 48000)
        // gives 126.8, truncated to 126.
        store = static_cast<int64_t> (138.0f * r);
        const float c[4] { 113279.765625f, 153008.21875f, 113279.765625f, 153008.21875f };
        const float depths[4] { 47.0f, 43.0f, 47.0f, 43.0f };
        for (int k = 0; k < 4; ++k)
        {
            // The increment is c / rs truncated, 113279 for LFO 0 at rs = 1; the depth is r times
            // 47 or 43 over 65536.
            increment[k] = static_cast<uint32_t> (static_cast<int64_t> (c[k] / rs));
            depth[k] = (r * depths[k]) * 1.52587890625e-05f;
        }
    }

    // Form A all-pass: the delayed sample d is read at readAt, v = x + g d is written at the
    // segment start and d - g v is returned.
    float allpassA (int k, int64_t readAt, int ch, float x, float g)
    {
        const float d = tape.at (readAt, ch);
        const float v = x + g * d;
        tape.at (start[k], ch) = v;
        return d - g * v;
    }

    std::pair<float, float> process (float left, float right, float d)
    {
        // Tank gain g runs from 0.3625 x 1.157 = 0.419 at d = 0 to 1.157 at d = 1; the input scale
        // a falls from 1 to 0.08.
        const float g = (0.6375f * d + 0.3625f) * 1.157f;
        const float a = 1.0f - 0.92f * d;
        // The tape advances once per call, before any access, so both channels and all segments
        // use one position.
        tape.advance();

        const float in[2] { left, right };
        float out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = a * in[ch];
            float u = x;
            // Diffusion chain first: segments 8 to 47 in order, each reading its own end with gain
            // 0.85.
            for (int k = 8; k < 48; ++k)
                u = allpassA (k, end[k], ch, u, 0.85f);
            float s = u - 0.25f * x;
            // The right channel reads the input all-passes 25, 21, 8 and 4 frames short of their
            // ends, so the channels get different delays from one layout.
            const int64_t shortBy[4] { 25, 21, 8, 4 };
            for (int k = 0; k < 4; ++k)
                s = allpassA (k, ch == 0 ? end[k] : end[k] - shortBy[k], ch, s, 0.6f);

            // Branch 1: form B on S4 into S5.
            float u1 = s + 0.85f * tape.at (end[7], ch);
            // Form B has the signs reversed: v = u - 0.6 d is written and d + 0.6 v goes out. Each
            // branch takes the other's last segment, S7 here and S5 below, so S4 to S7 form one
            // loop.
            const float d4 = tape.at (end[4], ch);
            const float v4 = u1 - 0.6f * d4;
            tape.at (start[4], ch) = v4;
            const float w1 = g * (d4 + 0.6f * v4);
            tape.at (start[5], ch) = w1;

            // Branch 2: form A on S6 into S7.
            const float u2 = s + 0.85f * tape.at (end[5], ch);
            const float w2 = g * allpassA (6, end[6], ch, u2, 0.6f);
            tape.at (start[7], ch) = w2;

            // Both branch outputs summed and scaled by 1.75.
            out[ch] = 1.75f * (w1 + w2);
        }

        // After both channels, S5 and S7 each get a frame read m frames into the segment, linearly
        // interpolated, copied to their store position; S5 uses LFO 0 or 2 and S7 LFO 1 or 3, the
        // second of each pair for the right channel.
        for (int seg = 5; seg <= 7; seg += 2)
            for (int ch = 0; ch < 2; ++ch)
            {
                const int k = (seg == 5 ? 0 : 1) + 2 * ch;
                // Never past the frames below the store position.
                const float m = std::min (rs * value[k], static_cast<float> (store - 1));
                // m at most store - 1 keeps i + 1 at most store, so the interpolation never reads
                // past the store frame.
                const auto i = static_cast<int32_t> (m);
                const float f = m - static_cast<float> (i);
                tape.at (start[seg] + store, ch) = (1.0f - f) * tape.at (start[seg] + i, ch) + f * tape.at (start[seg] + i + 1, ch);
            }

        // The LFOs step after the copy, so each call reads the previous call's values; the uint32
        // phase wraps and its top 16 bits index sineLookup, with LFOs 2 and 3 offset from 0 and 1.
        const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
        {
            phase[k] += increment[k];
            value[k] = static_cast<float> (sineLookup ((offsets[k] + phase[k]) >> 16)) * depth[k];
        }
        return { out[0], out[1] };
    }

    float r, rs;
    Tape tape;
    int64_t start[48] {}, end[48] {};
    int64_t store = 0;
    uint32_t phase[4] {}, increment[4] {};
    float value[4] {}, depth[4] {};
};
} // namespace

// required is the last segment's end plus one, 13087 + 1 = 13088 at 48 kHz; the store is 138 r
// truncated, 552 at 192 kHz.
TEST (Can, SegmentsAndRequiredLengthAtWorkedRates)
{
    struct Row
    {
        double rate;
        uint32_t required, modulatedStore;
    };
    for (const Row row : { Row { 48000.0, 13088, 138 }, Row { 44100.0, 12004, 126 }, Row { 96000.0, 26128, 276 }, Row { 192000.0, 52208, 552 } })
    {
        SCOPED_TRACE (row.rate);
        Solo<AlgoSpring3> rig (row.rate);
        const auto& can = *rig.algo;
        EXPECT_EQ (can.requiredLength, row.required);
        EXPECT_EQ (can.modulatedStore, row.modulatedStore);
        EXPECT_EQ (can.canSegments[0].start, 0u);
        for (int k = 1; k < canSegmentCount; ++k)
            EXPECT_EQ (can.canSegments[k].start, can.canSegments[k - 1].end + 1u) << k;
    }

    Solo<AlgoSpring3> at48 (48000.0);
    const auto& can48 = *at48.algo;
    // S0 to S7 at 48 kHz, where r = 1: S4 runs 154..3977, ending 3823 frames past its start.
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
    Solo<AlgoSpring3> at44 (44100.0);
    const auto& can44 = *at44.algo;
    // 0.91875 times 80, 40, 20, 10, 3823, 1584, 4731 and 1968, truncated: 80 gives 73.5, so 73.
    const uint32_t lengths44[8] { 73, 36, 18, 9, 3512, 1455, 4346, 1808 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (can44.canSegments[k].end - can44.canSegments[k].start, lengths44[k]) << k;
    EXPECT_EQ (can44.canSegments[46].end, can44.canSegments[46].start);
    EXPECT_EQ (can44.canSegments[47].end, can44.canSegments[47].start);

    // At 96 kHz every length is exactly twice that at 48 kHz.
    Solo<AlgoSpring3> at96 (96000.0);
    const auto& can96 = *at96.algo;
    // With r = 2 and whole lengths, doubling is exact and nothing is lost to truncation.
    for (int k = 0; k < canSegmentCount; ++k)
        EXPECT_EQ (can96.canSegments[k].end - can96.canSegments[k].start, 2u * (can48.canSegments[k].end - can48.canSegments[k].start)) << k;
}

TEST (Can, LfoSetUpAndAPrepareKeepsPhasesLayoutAndRing)
{
    Solo<AlgoSpring3> rig (48000.0);
    auto& can = *rig.algo;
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
    // Five thousand calls of noise at decay 0.7 move the phases, LFO values and ring away from
    // their starting state, so anything prepare reset would show.
    rig.setDecay (0.7f);
    for (int i = 0; i < 5000; ++i)
        rig.process (noise.next (0.5f), noise.next (0.5f));

    SlotLfo before[4];
    std::copy (lfos, lfos + 4, before);
    CanSegment layout[canSegmentCount];
    std::copy (std::begin (can.canSegments), std::end (can.canSegments), layout);
    const auto required = can.requiredLength;
    const float ringSample = rig.slot().buffer[12345];

    rig.reprepare();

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

TEST (Can, ImpulseCancelsInTheSameCallAndChannelsStayApart)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left impulse" : "right impulse");
        Solo<AlgoSpring3> rig (48000.0, 0.8f);

        // Stays -1 until the driven channel first leaves zero.
        int firstNonZero = -1;
        for (int t = 0; t < 30000; ++t)
        {
            // A single unit impulse on one channel at call 0, silence after.
            const float x = t == 0 ? 1.0f : 0.0f;
            rig.process (channel == 0 ? x : 0.0f, channel == 1 ? x : 0.0f);
            const float driven = channel == 0 ? rig.left() : rig.right();
            const float other = channel == 0 ? rig.right() : rig.left();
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

TEST (Can, MatchesThePlainModelBitForBit)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Solo<AlgoSpring3> rig (rate);
        // 0.8 seconds of calls at each rate, 38400 at 48 kHz.
        const size_t calls = static_cast<size_t> (rate * 0.8);
        // The engine's ratio is r, which sets lengths, store and depth; the slot's is rs, which
        // sets the increments and scales the modulated read.
        CanReference reference (rig.engine().rateRatio, rig.slot().rateRatio, calls);
        // The layouts must agree before samples are compared, or a mismatch would only show as
        // different audio.
        ASSERT_EQ (static_cast<int64_t> (rig.algo->requiredLength), reference.end[47] + 1);

        Noise noise (7);
        // Decay follows one sine cycle from 0.5 up to 1, down to 0 and back; noise at amplitude
        // 0.5 plays in the first and last thirds with silence between, so the two are compared
        // while driven and while decaying. -1 means no call differed.
        const auto mismatch = firstMismatch (
            rig, reference, calls,
            [calls] (size_t t) { return 0.5f + 0.5f * std::sin (6.2831855f * static_cast<float> (t) / static_cast<float> (calls)); },
            [calls, &noise] (size_t t) {
                const float amplitude = t < calls / 3 || t > 2 * calls / 3 ? 0.5f : 0.0f;
                const float l = noise.next (amplitude);
                return std::pair { l, noise.next (amplitude) };
            });
        EXPECT_EQ (mismatch, -1);
    }
}

TEST (Can, ModulatedReadStaysBelowItsStoreAtHighRates)
{
    // At 192 kHz LFO 0 reaches r^2 x 47 = 752 frames, past the store at S5[552]; the read is held
    // at 551 so the tank decays as at 48 kHz instead of re-circulating its own stored copies.
    Solo<AlgoSpring3> rig (192000.0, 0.9f);
    // 551 is the 192 kHz store, 552, minus one.
    EXPECT_EQ (rig.algo->modulatedReadLimit, 551.0f);

    const auto levels = secondsAfterABurst (rig, 192000.0, 1.0f, 9);
    // 4.0 * 7 asks for 4 dB per second over seven seconds.
    EXPECT_GE (levels[1] - levels.back(), 4.0 * 7) << "the tail at DECAY 90 must fall at least 4 dB/s";

    // Nothing changes at 48 and 44.1 kHz: the excursion stays far below the store.
    for (double rate : { 44100.0, 48000.0 })
    {
        Solo<AlgoSpring3> low (rate);
        const float r = low.slot().rateRatio;
        // The left side is 65535 times the depth, times r, plus one frame for the interpolation;
        // at 48 kHz that is about 48, far below the store of 138.
        EXPECT_LT (r * (65535.0f * r * 47.0f / 65536.0f) + 1.0f, low.algo->modulatedReadLimit) << rate;
    }
}
