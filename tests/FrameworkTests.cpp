/*
 * Checks the shared machinery that algorithms build on. That covers the interleaved stereo ring of
 * an AlgoSlot and its pool positions, pool clearing, and the end-to-end layout of delay segments
 * and taps by AbstractAlgo. It also covers the two all-pass forms, the 16-bit sine table behind
 * the LFOs, LFO and pitch-ramp phase arithmetic, transposed and interpolated reads, and the
 * one-pole coefficient helper. TestSlot hands a bare slot with a small ring straight to the slot
 * methods. LayoutTestAlgo and EmptyTestAlgo run prepare the way an algorithm does, binding first
 * and laying out after, and re-export protected helpers for direct calls.
 */
#include "EngineTestSupport.h"
#include "algorithms/AbstractAlgo.h"
#include "algorithms/Modulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvantis;

using namespace enginetest;

namespace
{
/** A slot with its own ring of `floats` floats, as the engine sets one up. */
struct TestSlot
{
    // The write index starts at floats − 2, the last stereo frame of the ring, and advance walks
    // it downward. Ratio becomes the slot's own rateRatio, which the LFO increments are computed
    // from.
    explicit TestSlot (uint32_t floats, float ratio = 1.0f)
    {
        slots[0].buffer = std::make_unique<float[]> (floats);
        slots[0].bufferLength = floats;
        slots[0].writeIndex = floats - 2u;
        slots[0].rateRatio = ratio;
    }
    AlgoSlot& slot() { return slots[0]; }
    // This is an array because prepare takes a slot pointer plus an index; only slots[0] gets a
    // ring, and only index 0 is passed.
    AlgoSlot slots[4];
};

/** Registers delays like ROD's four stage delays and two taps, and sets up CELL's LFOs. */
class LayoutTestAlgo : public AbstractAlgo
{
public:
    // These are design lengths; prepare scales them by the algorithm's rateRatio, so the same
    // object lays out differently at each rate.
    LayoutTestAlgo()
    {
        registerSegment (d0, 180.0f);
        registerSegment (d1, 328.0f);
        registerSegment (d2, 799.0f);
        registerSegment (d3, 1271.0f);
        registerTap (t0, 926.5f);
        registerTap (t1, 100.0f);
    }

    // bind comes first because it supplies the rateRatio that layoutSegments and scaleTaps read;
    // the layout test only sets engine.rateRatio and sees the lengths change. setupLfos takes two
    // pairs of a constant and a depth: LFOs 0 and 2 get the first pair, and LFOs 1 and 3 the
    // second.
    void prepare (DspEngine& e, AlgoSlot* s, int index) noexcept override
    {
        bind (e, s, index);
        setupLfos (38475.75f, 59.0f, 124375.094f, 31.0f);
        layoutSegments (rateRatio);
        scaleTaps (rateRatio);
    }
    void update() noexcept override {}
    void process (float, float) noexcept override {}

    using AbstractAlgo::allpassA;
    using AbstractAlgo::allpassB;
    using AbstractAlgo::read;
    using AbstractAlgo::readEnd;
    using AbstractAlgo::write;

    DelaySegment d0, d1, d2, d3;
    DelayTap t0, t1;
};

class EmptyTestAlgo : public AbstractAlgo
{
public:
    void prepare (DspEngine& e, AlgoSlot* s, int index) noexcept override
    {
        bind (e, s, index);
        // With nothing registered, the layout must leave requiredLength at 0.
        layoutSegments (rateRatio);
    }
    void update() noexcept override {}
    void process (float, float) noexcept override {}
};
} // namespace

// advance subtracts 2 floats, one stereo frame, and wraps from 0 to N − 2. With N = 16, the index
// starts at 14 and goes 12, 10, … 0, 14. Pool positions count upward from the write index, so a
// stored frame moves to a higher position with each advance.
TEST (Framework, RingTurnsOneFramePerAdvanceAndWraps)
{
    TestSlot t (16);
    auto& slot = t.slot();

    // The write index runs N - 2, N - 4, ..., 0, N - 2.
    const uint32_t expected[] { 12, 10, 8, 6, 4, 2, 0, 14, 12 };
    for (uint32_t e : expected)
    {
        slot.advance();
        EXPECT_EQ (slot.writeIndex, e);
    }

    // Pool position p is float (writeIndex + 2p (+1 for the right channel)) mod N.
    slot.writeIndex = 14;
    slot.at (0, 0) = 1.0f;
    slot.at (0, 1) = 2.0f;
    // With writeIndex 14, position 1 left is (14 + 2) mod 16 = 0, so the pool wraps across the end
    // of the buffer.
    slot.at (1, 0) = 3.0f;
    EXPECT_EQ (slot.buffer[14], 1.0f);
    EXPECT_EQ (slot.buffer[15], 2.0f);
    EXPECT_EQ (slot.buffer[0], 3.0f);

    // A value written at pool position 0 is read at position 5 five advances later.
    slot.writeIndex = 0;
    // After five advances writeIndex is 16 − 10 = 6, and position 5 left is (6 + 2·5) mod 16 = 0,
    // the float written here.
    slot.at (0, 0) = 0.25f;
    slot.at (0, 1) = -0.5f;
    for (int i = 0; i < 5; ++i)
        slot.advance();
    EXPECT_EQ (slot.at (5, 0), 0.25f);
    EXPECT_EQ (slot.at (5, 1), -0.5f);
}

// clearPool (frames) zeroes that many stereo frames from the write index upward, wrapping, but
// never more than the ring's N/2 frames. For example, {30, 3} clears floats 30, 31 and 0 to 3.
// {12, 40} asks for 40 frames of a 16-frame ring and clears all of it, and {0, 0} clears nothing.
// Every float outside the pool must keep its 1.0.
TEST (Framework, ClearPoolClearsExactlyThePoolAcrossTheWrap)
{
    struct Case
    {
        uint32_t writeIndex, frames;
    };
    const Case cases[] { { 30, 3 }, { 30, 16 }, { 8, 4 }, { 0, 0 }, { 12, 40 } };

    for (const auto& c : cases)
    {
        TestSlot t (32);
        auto& slot = t.slot();
        std::fill (slot.buffer.get(), slot.buffer.get() + 32, 1.0f);
        slot.writeIndex = c.writeIndex;
        slot.clearPool (c.frames);

        std::vector<bool> inPool (32, false);
        for (uint32_t p = 0; p < std::min<uint32_t> (c.frames, 16); ++p)
            inPool[(c.writeIndex + 2 * p) % 32] = inPool[(c.writeIndex + 2 * p + 1) % 32] = true;
        for (uint32_t i = 0; i < 32; ++i)
            EXPECT_EQ (slot.buffer[i], inPool[i] ? 0.0f : 1.0f) << "write index " << c.writeIndex << ", " << c.frames << " frames, float " << i;
    }
}

// Each segment length is ceil(ratio × design), and the next segment starts one past the previous
// end. At ratio 1, D1 starts at 181 and ends at 181 + 328 = 509, and requiredLength is D3's end
// plus one, 2582. Taps are rounded up too: 926.5 becomes 927, and at 44.1 kHz 926.5 × 0.91875 =
// 851.2 becomes 852 while 100 × 0.91875 = 91.9 becomes 92.
TEST (Framework, SegmentsAreLaidOutEndToEndWithRoundedUpLengths)
{
    struct Row
    {
        float ratio;
        uint32_t starts[4], ends[4], taps[2], required;
    };
    // Lengths ceil (r x design): at 44.1 kHz 165.375 -> 166, 301.35 -> 302, 734.08 -> 735, 1167.73 -> 1168.
    const Row rows[] {
        { 1.0f, { 0, 181, 510, 1310 }, { 180, 509, 1309, 2581 }, { 927, 100 }, 2582 },
        { 44100.0f / 48000.0f, { 0, 167, 470, 1206 }, { 166, 469, 1205, 2374 }, { 852, 92 }, 2375 },
        { 2.0f, { 0, 361, 1018, 2617 }, { 360, 1017, 2616, 5159 }, { 1853, 200 }, 5160 },
    };

    auto processor = makeProcessor();
    auto& engine = processor->engine;
    TestSlot t (16);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.ratio);
        engine.rateRatio = row.ratio;
        LayoutTestAlgo algo;
        algo.prepare (engine, t.slots, 0);

        const DelaySegment* segments[] { &algo.d0, &algo.d1, &algo.d2, &algo.d3 };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (segments[i]->start, row.starts[i]) << "D" << i;
            EXPECT_EQ (segments[i]->end, row.ends[i]) << "D" << i;
            EXPECT_EQ (segments[i]->length, row.ends[i] - row.starts[i]) << "D" << i;
        }
        EXPECT_EQ (algo.t0.length, row.taps[0]);
        EXPECT_EQ (algo.t1.length, row.taps[1]);
        EXPECT_EQ (algo.requiredLength, row.required);
        EXPECT_EQ (algo.segmentCount, 4u);
        EXPECT_EQ (algo.tapCount, 2u);
    }

    EmptyTestAlgo empty;
    engine.rateRatio = 1.0f;
    empty.prepare (engine, t.slots, 0);
    EXPECT_EQ (empty.requiredLength, 0u);
}

TEST (Framework, AllPassFormsAndTheShortRightRead)
{
    auto processor = makeProcessor();
    TestSlot t (64);
    LayoutTestAlgo algo;
    algo.prepare (processor->engine, t.slots, 0);

    // Segment D0 (start 0, end 180) of a 64-float ring: positions are taken modulo 32 frames.
    const auto ring = t.slots[0].view();
    // D0's end, 180 mod 32 = 20, and its start, frame 0, are distinct floats in this ring.
    algo.write (algo.d0.end, 0, 0.5f);
    algo.write (algo.d0.end, 1, 0.5f);
    const auto d = StereoLanes::loadFrame (ring.frame (algo.d0.end));
    // allpassA stores x + g·d at the segment start and returns d − g·(x + g·d). For the left
    // channel it stores 1 + 0.65·0.5 = 1.325 and returns 0.5 − 0.65·1.325.
    const auto a = LayoutTestAlgo::allpassA (ring, algo.d0, d, StereoLanes::of (1.0f, 2.0f), StereoLanes::both (0.65f));
    EXPECT_FLOAT_EQ (a.left(), 0.5f - 0.65f * (1.0f + 0.65f * 0.5f));
    EXPECT_FLOAT_EQ (a.right(), 0.5f - 0.65f * (2.0f + 0.65f * 0.5f));
    EXPECT_FLOAT_EQ (algo.read (algo.d0.start, 0), 1.325f);
    EXPECT_FLOAT_EQ (algo.read (algo.d0.start, 1), 2.325f);

    // allpassB stores x − g·d and returns d + g·(x − g·d). It reuses the delayed frame d loaded
    // above and overwrites the start with 1 − 0.325 = 0.675.
    const auto b = LayoutTestAlgo::allpassB (ring, algo.d0, d, StereoLanes::both (1.0f), StereoLanes::both (0.65f));
    EXPECT_FLOAT_EQ (b.right(), 0.5f + 0.65f * (1.0f - 0.65f * 0.5f));
    EXPECT_FLOAT_EQ (algo.read (algo.d0.start, 1), 0.675f);

    // The right channel reads 77 frames short of D3's end (2581), the left at the end.
    algo.write (2581u, 0, 3.0f);
    algo.write (2504u, 1, 4.0f);
    const auto end = LayoutTestAlgo::readEnd (ring, algo.d3, 77u);
    EXPECT_EQ (end.left(), 3.0f);
    EXPECT_EQ (end.right(), 4.0f);
}

// The table holds a quarter period, round(32768 + 32767·sin(2π i/65536)) for i below 16384.
// sineLookup extends it over a 16-bit index by mirroring, as the cases trace. The quarters read
// table[i], then table[32767 − i], then 65535 − table[i − 32768], then 65535 − table[65535 − i].
// So 24576 reads table[8191] = 55936, two below the 55938 at 8192, and 49151 and 49152 both give
// 0.
TEST (Framework, QuarterSineTableAndLookupEdges)
{
    EXPECT_EQ (quarterSineTable[0], 32768);
    EXPECT_EQ (quarterSineTable[16383], 65535);
    for (int i = 0; i < 16384; ++i)
    {
        const long double s = std::sin (2.0L * 3.14159265358979323846264338327950288L * i / 65536.0L);
        ASSERT_EQ (quarterSineTable[i], static_cast<uint16_t> (std::llround (32768.0L + 32767.0L * s))) << i;
    }

    struct Case
    {
        uint32_t index;
        uint16_t value;
    };
    const Case cases[] {
        { 0, 32768 },    { 16383, 65535 }, { 16384, 65535 }, { 32767, 32768 }, { 32768, 32767 }, { 49151, 0 },
        { 49152, 0 },    { 65535, 32767 }, { 8192, 55938 },  { 24576, 55936 }, { 40960, 9597 },  { 57344, 9599 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sineLookup (c.index), c.value) << c.index;
}

// An LFO's fields are, in order, phase offset, value, phase, increment and depth. A tick adds the
// increment to the phase first, then looks up the top 16 bits of offset + phase and scales the
// result by depth. Both offsets give the same value: 0x2AAA = 10922 is read directly, while 0x5555
// = 21845 falls in the second quarter and reads table[32767 − 21845] = table[10922].
TEST (Framework, LfoTicksReadTheTableAtTheTopSixteenBitsOfOffsetPlusPhase)
{
    TestSlot t (16);
    auto& slot = t.slot();

    for (const uint32_t offset : { 0x2AAAAAAAu, 0x55555580u })
    {
        slot.lfos[2] = { offset, 0.0f, 0u, 0u, 0.5f };
        slot.tickLfo (2);
        EXPECT_EQ (slot.lfos[2].value, 61144.0f * 0.5f) << std::hex << offset;
        EXPECT_EQ (slot.lfos[2].phase, 0u);
    }

    // The phase wraps modulo 2^32 and the value is unipolar.
    slot.lfos[1] = { 0u, 0.0f, 0xFFFF0000u, 0x00030000u, 0.25f };
    slot.tickLfo (1);
    EXPECT_EQ (slot.lfos[1].phase, 0x00020000u);
    EXPECT_EQ (slot.lfos[1].value, static_cast<float> (sineLookup (2)) * 0.25f);
    // Index 0xBFFF = 49151 gives the lookup's minimum of 0, so at the trough the value is zero
    // rather than negative.
    slot.lfos[1] = { 0u, 0.0f, 0xBFFF0000u, 0u, 1.0f };
    slot.tickLfo (1);
    EXPECT_EQ (slot.lfos[1].value, 0.0f);
}

// lfoIncrement truncates c / slotRatio toward zero, so 38475.75 / 2 = 19237.875 gives 19237; a
// zero ratio gives 0.
TEST (Framework, LfoIncrementsAreTheConstantOverTheSlotRatioTruncated)
{
    struct Case
    {
        float c, slotRatio;
        uint32_t increment;
    };
    const Case cases[] {
        { 38475.75f, 1.0f, 38475 },         // CELL 0.43 Hz
        { 124375.094f, 1.0f, 124375 },      // CELL 1.39 Hz
        { 38475.75f, 2.0f, 19237 },         // 96 kHz: 19237.875
        { 2084.8486f, 0.91875f, 2269 },     // ROD at 44.1 kHz: 2269.22
        { 178062.19f, 4.0f, 44515 },        // SKYNET1 at 192 kHz: 44515.55
        { 178062.19f, 0.5f, 356124 },       // 24 kHz: 356124.38
        { 2084.8486f, 8.0f, 260 },          // 384 kHz: 260.61
        { 38475.75f, 0.0f, 0 },             // a slot not yet set up
    };
    for (const auto& c : cases)
        EXPECT_EQ (lfoIncrement (c.c, c.slotRatio), c.increment) << c.c << " / " << c.slotRatio;
}

// The phases and values filled in beforehand must survive prepare. Increments come from the slot's
// ratio of 2: 38475.75 / 2 gives 19237 and 124375.094 / 2 gives 62187. Depths come from the
// algorithm's ratio, taken from the engine: 59 × 2 / 65536 = 118/65536 and 31 × 2 = 62.
TEST (Framework, LfoSetupUsesBothRatiosAndLeavesPhaseAndValue)
{
    auto processor = makeProcessor();
    auto& engine = processor->engine;
    TestSlot t (16, 2.0f);
    auto& slot = t.slot();
    for (int k = 0; k < 4; ++k)
        slot.lfos[k] = { 7u, 0.125f * static_cast<float> (k), 1000u * static_cast<uint32_t> (k + 1), 0u, 0.0f };

    engine.rateRatio = 2.0f;
    LayoutTestAlgo algo;
    algo.prepare (engine, t.slots, 0);

    const uint32_t offsets[] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
    const uint32_t increments[] { 19237, 62187, 19237, 62187 };
    const float depths[] { 118.0f / 65536.0f, 62.0f / 65536.0f, 118.0f / 65536.0f, 62.0f / 65536.0f };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (slot.lfos[k].phaseOffset, offsets[k]);
        EXPECT_EQ (slot.lfos[k].increment, increments[k]);
        EXPECT_EQ (slot.lfos[k].depth, depths[k]);
        EXPECT_EQ (slot.lfos[k].phase, 1000u * static_cast<uint32_t> (k + 1));
        EXPECT_EQ (slot.lfos[k].value, 0.125f * static_cast<float> (k));
    }
    EXPECT_EQ (slot.lfos[4].increment, 0u) << "only LFOs 0 to 3 are set up";

    // The slot's copy of the ratio drives the increments, the algorithm's the depths.
    slot.rateRatio = 1.0f;
    algo.prepare (engine, t.slots, 0);
    EXPECT_EQ (slot.lfos[0].increment, 38475u);
    EXPECT_EQ (slot.lfos[0].depth, 118.0f / 65536.0f);
}

// At ratio 1 the octave-up and octave-down increments are 2^20 and −2^19 in two's complement, and
// ratio 2 halves both. At 0.91875, 1048576 / 0.91875 = 1141307.2 truncates to 1141307. A zero
// ratio or a zero frequency gives 0.
TEST (Framework, RampIncrementsInSinglePrecision)
{
    struct Case
    {
        float frequency, slotRatio;
        uint32_t increment;
    };
    // In double precision the first rows would come out one lower (1048575, 2^32 - 524287, 524287).
    const Case cases[] {
        { octaveUpRate, 1.0f, 1048576u },
        { octaveDownRate, 1.0f, 0u - 524288u },
        { octaveUpRate, 2.0f, 524288u },
        { octaveDownRate, 2.0f, 0u - 262144u },
        { octaveUpRate, 0.91875f, 1141307u },
        { octaveUpRate, 0.0f, 0u },
        { 0.0f, 1.0f, 0u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rampIncrement (c.frequency, c.slotRatio), c.increment) << c.frequency << " Hz at " << c.slotRatio;
}

// A ramp's fields are, in order, phase offset, position, phase and increment. Each update
// subtracts the increment from the phase, and position is (offset + phase) / 2^20 frames, kept
// below 4096. Octave up subtracts 2^20, so phase 0 becomes 0xFFF00000, position 4095.
TEST (Framework, RampPositionsStepByWholeFramesAndWrapBelow4096)
{
    TestSlot t (16);
    auto& slot = t.slot();
    auto& ramp = slot.pitchRamps[0];

    // Octave up at r = 1: down one frame per update, from 4095 to 0, then back to 4095.
    ramp = { 0u, 0.0f, 0u, rampIncrement (octaveUpRate, 1.0f) };
    for (int n = 1; n <= 4097; ++n)
    {
        slot.updateRamp (0);
        // (4096 − n mod 4096) mod 4096 gives 4095 at n = 1, 0 at n = 4096, and 4095 again at n =
        // 4097.
        const float expected = static_cast<float> ((4096 - n % 4096) % 4096);
        ASSERT_EQ (ramp.position, expected) << "update " << n;
    }

    // Octave down: up half a frame per update.
    auto& down = slot.pitchRamps[1];
    // Subtracting −2^19 adds 2^19 to the phase, which is half a frame.
    down = { 0u, 0.0f, 0u, rampIncrement (octaveDownRate, 1.0f) };
    for (int n = 1; n <= 10; ++n)
    {
        slot.updateRamp (1);
        ASSERT_EQ (down.position, 0.5f * static_cast<float> (n));
    }

    // The offset shifts the position; a phase that rounds to 2^32 in float is position 0, never 4096.
    ramp = { 0x80000000u, 0.0f, 0u, 0u };
    slot.updateRamp (0);
    // 0x80000000 / 2^20 = 2048.
    EXPECT_EQ (ramp.position, 2048.0f);
    ramp = { 0u, 0.0f, 0u, 1u };
    slot.updateRamp (0);
    // An increment of 1 takes phase 0 to 0xFFFFFFFF, whose float value 2^32 would mean 4096
    // frames.
    EXPECT_EQ (ramp.phase, 0xFFFFFFFFu);
    EXPECT_EQ (ramp.position, 0.0f);
    // 0xFFFFF000 is exact as a float and gives 4095.996 frames, just under the limit.
    ramp = { 0u, 0.0f, 0xFFFFF000u, 0u };
    slot.updateRamp (0);
    EXPECT_LT (ramp.position, 4096.0f);
}

// Let r be the slot ratio and H = 256·r. The main head reads at start + H + r·position, e.g. 10 +
// 256 + 100.25 = 366.25. Once r·position passes 4096·r − H (3840 at r = 1), a second head 4096·r
// frames behind the main one fades in with weight g = (r·position − (4096·r − H)) / H. The result
// is (1 − g)·main + g·second. At r = 2 and position 3900: P = 7800, g = 120/512, main 8322, second
// 130, giving 6402.
TEST (Framework, TransposedReadCrossfadesTheTwoHeads)
{
    struct Case
    {
        float slotRatio, position, left;
    };
    constexpr uint32_t start = 10;
    // The pool holds its own position number (left) and 20000 + it (right).
    const Case cases[] {
        { 1.0f, 100.25f, 366.25f }, // below the window: main head alone, 256 frames in
        { 1.0f, 100.0f, 366.0f },   // a whole position reads A0 alone
        { 1.0f, 3840.0f, 4106.0f }, // at the window: fading weight 0
        { 1.0f, 3968.0f, 2186.0f }, // halfway: 0.5 x (s + 128) + 0.5 x (s + 4224)
        { 1.0f, 4095.0f, 281.0f },  // near the end: mostly the fading head, about 256 frames in
        { 2.0f, 100.25f, 722.5f },  // r = 2: P = 200.5, H = 512
        { 2.0f, 3900.0f, 6402.0f }, // r = 2: P = 7800, g = 120 / 512
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " at " + juce::String (c.slotRatio));
        // 32768 floats are 16384 frames, which covers the farthest read, about 10 + 512 + 8190 at
        // r = 2.
        TestSlot t (32768, c.slotRatio);
        auto& slot = t.slot();
        slot.writeIndex = 6;
        for (uint32_t p = 0; p < 16384; ++p)
        {
            slot.at (p, 0) = static_cast<float> (p);
            slot.at (p, 1) = 20000.0f + static_cast<float> (p);
        }
        slot.readTransposed (start, c.position);
        // The left result is stored in scratch[0] and the right in scratch[3]; the right pool is
        // the left plus 20000, so the right result is too.
        EXPECT_EQ (slot.scratch[0], c.left);
        EXPECT_EQ (slot.scratch[3], 20000.0f + c.left);
    }
}

// At a whole offset m the read must equal at (3 + m) exactly, with no rounding from interpolation.
// Between frames it is linear: 4 + 0.25·(8 − 4) = 5, and 4 + 0.75·4 = 7.
TEST (Framework, ModulatedReadInterpolatesAndIsExactAtWholeOffsets)
{
    TestSlot t (64);
    auto& slot = t.slot();
    TestNoise noise;
    for (uint32_t p = 0; p < 32; ++p)
    {
        slot.at (p, 0) = noise.next();
        slot.at (p, 1) = noise.next();
    }

    for (uint32_t m = 0; m < 20; ++m)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (slot.readInterpolated (3, static_cast<float> (m), ch), slot.at (3 + m, ch)) << m;

    slot.at (5, 0) = 4.0f;
    slot.at (6, 0) = 8.0f;
    EXPECT_EQ (slot.readInterpolated (3, 2.25f, 0), 5.0f);
    EXPECT_EQ (slot.readInterpolated (3, 2.75f, 0), 7.0f);
}

// The expected value is computed in double as 1 − exp(−k / (ratio × 48000)), the same expression
// as the output filters' coefficient with the rate written as ratio × 48000.
TEST (Framework, OnePoleCoefficientsOfTheAlgorithms)
{
    struct Case
    {
        float k, ratio;
    };
    const Case cases[] { { 77253.02f, 1.0f }, { 973.89374f, 1.0f }, { 16738.406f, 1.0f }, { 628.31854f, 1.0f }, { 973.89374f, 0.91875f }, { 628.31854f, 4.0f } };
    for (const auto& c : cases)
    {
        const double expected = 1.0 - std::exp (-static_cast<double> (c.k) / (static_cast<double> (c.ratio) * 48000.0));
        EXPECT_NEAR (onePoleCoefficient (c.k, c.ratio), expected, 2.0e-7) << c.k << " at " << c.ratio;
    }
    // 12295.2 Hz at 48 kHz: K / 48000 = ln 5, so the coefficient is 0.8.
    EXPECT_NEAR (onePoleCoefficient (77253.02f, 1.0f), 0.8f, 1.0e-6f);
    // The same formula as the output filters: 20 Hz at 48 kHz.
    EXPECT_FLOAT_EQ (onePoleCoefficient (20.0f * 6.2831855f, 1.0f), 0.0026145577f);
}
