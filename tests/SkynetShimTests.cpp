#include "algorithms/AlgoShim2.h"
#include "algorithms/AlgoShimdown.h"
#include "algorithms/AlgoSkynet1.h"
#include "processor/UvoProcessor.h"
#include "support/NoiseSupport.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace corvantis;

using testsupport::hannGoertzelPower;
using testsupport::referenceSine;

namespace
{
enum class Kind
{
    skynet1,
    shimup2,
    shimdown
};

const char* nameOf (Kind k)
{
    switch (k)
    {
        case Kind::skynet1: return "Skynet1";
        case Kind::shimup2: return "Shimup2";
        case Kind::shimdown: return "Shimdown";
    }
    return "";
}

std::unique_ptr<SkynetTank> make (Kind k)
{
    switch (k)
    {
        case Kind::skynet1: return std::make_unique<AlgoSkynet1>();
        case Kind::shimup2: return std::make_unique<AlgoShim2>();
        case Kind::shimdown: return std::make_unique<AlgoShimdown>();
    }
    return {};
}

using Noise = testsupport::SignedLcgNoise;

/**
    One algorithm alone in slot 0 of a private slot array, with its ring sized as the engine
    sizes it and DECAY held at a fixed value. The processor only provides the engine fields
    that prepare and process read.
*/
struct Rig
{
    Rig (Kind k, float sampleRate, float decay, bool allocateRing = true)
        : kind (k), algo (make (k))
    {
        auto& e = processor->engine;
        e.sampleRate = sampleRate;
        e.rateRatio = sampleRate / 48000.0f;
        e.controls.decay.current = decay;

        auto& s = slots[0];
        s.rateRatio = e.rateRatio;
        algo->prepare (e, slots, 0);

        if (allocateRing)
        {
            uint32_t n = 2;
            while (n <= 2u * algo->requiredLength)
                n <<= 1;
            s.buffer = std::make_unique<float[]> (n);
            s.bufferLength = n;
            s.writeIndex = n - 2u;
            algo->prepare (e, slots, 0);
        }
    }

    void process (float l, float r) { algo->process (l, r); }
    AlgoSlot& slot() { return slots[0]; }
    float left() const { return slots[0].outLeft; }
    float right() const { return slots[0].outRight; }

    /** The ring sample of a channel at the pool position p now. */
    float at (uint32_t p, int ch) { return slots[0].at (p, ch); }

    std::unique_ptr<UvoProcessor> processor = std::make_unique<UvoProcessor>();
    Kind kind;
    std::unique_ptr<SkynetTank> algo;
    AlgoSlot slots[4];
};

bool finite (float x) { return std::abs (x) <= std::numeric_limits<float>::max(); }

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (std::max<size_t> (1, to - from)));
}
} // namespace

//==============================================================================
// Layout: worked lengths, positions and taps.

namespace
{
struct LayoutRow
{
    Kind kind;
    float rate;
    uint32_t required;
    std::vector<uint32_t> lengths; // empty: not worked out for this row
    std::vector<uint32_t> taps;
};
} // namespace

TEST (SkynetShimLayout, WorkedLengthsTapsAndRequiredLength)
{
    const uint32_t skynet44[] { 165, 408, 745, 1242, 5549, 15477, 6909, 12428 };
    std::vector<uint32_t> shim44 (std::begin (skynet44), std::end (skynet44));
    shim44.push_back (4704);

    const LayoutRow rows[] {
        { Kind::skynet1, 48000.0f, 46720, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526 }, { 25, 31, 38, 44, 138 } },
        { Kind::skynet1, 44100.0f, 42931, { std::begin (skynet44), std::end (skynet44) }, { 23, 29, 35, 41, 127 } },
        { Kind::skynet1, 96000.0f, 93432, {}, {} },
        { Kind::shimup2, 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 54, 138 } },
        { Kind::shimup2, 44100.0f, 47636, shim44, { 33, 38, 45, 50, 127 } },
        { Kind::shimup2, 96000.0f, 103673, {}, {} },
        { Kind::shimdown, 48000.0f, 51841, { 179, 443, 810, 1351, 6039, 16845, 7519, 13526, 5120 }, { 35, 41, 48, 64, 138 } },
        { Kind::shimdown, 44100.0f, 47636, shim44, { 33, 38, 45, 59, 127 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.kind)) + " at " + std::to_string (row.rate));
        Rig rig (row.kind, row.rate, 0.5f);
        const auto& a = *rig.algo;

        EXPECT_EQ (a.requiredLength, row.required);
        EXPECT_EQ (a.segmentCount, row.kind == Kind::skynet1 ? 8u : 9u);
        ASSERT_EQ (a.tapCount, 5u);

        for (size_t i = 0; i < row.lengths.size(); ++i)
            EXPECT_EQ (a.segments[i]->length, row.lengths[i]) << "D" << i;
        for (size_t i = 0; i < row.taps.size(); ++i)
            EXPECT_EQ (a.taps[i]->length, row.taps[i]) << "T" << i;
    }

    // SKYNET1 at 48 kHz: pool positions of D0..D7; the shimmers put D8 after them.
    const uint32_t starts[] { 0, 180, 624, 1435, 2787, 8827, 25673, 33193, 46720 };
    const uint32_t ends[] { 179, 623, 1434, 2786, 8826, 25672, 33192, 46719, 51840 };
    Rig skynet (Kind::skynet1, 48000.0f, 0.5f);
    Rig shim (Kind::shimup2, 48000.0f, 0.5f);
    for (int i = 0; i < 9; ++i)
    {
        auto& a = *(i < 8 ? skynet.algo : shim.algo);
        EXPECT_EQ (a.segments[i]->start, starts[i]) << "D" << i;
        EXPECT_EQ (a.segments[i]->end, ends[i]) << "D" << i;
    }
}

//==============================================================================
// Impulse: the branch all-passes cancel until D4 delivers, then the worked first value.

TEST (SkynetShimImpulse, SilentForD4LengthThenWorkedFirstValue)
{
    struct Row
    {
        Kind kind;
        float rate;
        int d4;
        double decayScale, outputGain, diffuserInput; // diffuserInput: share of x in the diffusers' input
    };
    const Row rows[] {
        { Kind::skynet1, 48000.0f, 6039, 1.157, 2.0, 1.0 },
        { Kind::skynet1, 44100.0f, 5549, 1.157, 2.0, 1.0 },
        { Kind::shimup2, 48000.0f, 6039, 1.173, 2.5, 0.6 },
        { Kind::shimup2, 44100.0f, 5549, 1.173, 2.5, 0.6 },
        { Kind::shimdown, 48000.0f, 6039, 1.1686, 3.3000002, 0.2 },
        { Kind::shimdown, 44100.0f, 5549, 1.1686, 3.3000002, 0.2 },
    };

    const double decay = 0.5;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.kind)) + " at " + std::to_string (row.rate));
        Rig rig (row.kind, row.rate, static_cast<float> (decay));

        const double a = 1.0 - 0.92 * decay;
        const double g = (0.6375 * decay + 0.3625) * row.decayScale;
        // Four form-A all-passes on an empty ring each pass -0.6 x; D4 stores that first s.
        const double s0 = 0.1296 * row.diffuserInput * a;
        const double expected = row.outputGain * g * 0.64 * s0;

        int firstNonZero = -1;
        for (int n = 0; n <= row.d4 && firstNonZero < 0; ++n)
        {
            rig.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f);
            if (rig.left() != 0.0f || rig.right() != 0.0f)
                firstNonZero = n;
        }
        ASSERT_EQ (firstNonZero, row.d4);
        EXPECT_NEAR (rig.left(), expected, 1.0e-5 * expected);
        EXPECT_NEAR (rig.right(), expected, 1.0e-5 * expected);
    }
}

TEST (SkynetShimImpulse, MonoInputGivesDifferentLeftAndRight)
{
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
    {
        Rig rig (k, 48000.0f, 0.5f);
        Noise noise;
        double difference = 0.0, total = 0.0;
        for (int n = 0; n < 24000; ++n)
        {
            const float x = 0.1f * noise.next();
            rig.process (x, x);
            difference += std::abs (rig.left() - rig.right());
            total += std::abs (rig.left());
        }
        EXPECT_GT (difference, 0.1 * total) << nameOf (k);
    }
}

//==============================================================================
// Modulation: LFO set-up and the limit of the modulated reads.

TEST (SkynetShimModulation, LfoIncrementsDepthsOffsetsAndFirstTick)
{
    struct Row
    {
        Kind kind;
        float rate;
        uint32_t inc02, inc13; // trunc (C / r)
        float depth02, depth13; // frames at 48 kHz
    };
    const Row rows[] {
        { Kind::skynet1, 48000.0f, 178062, 142270, 83.0f, 98.0f },
        { Kind::skynet1, 96000.0f, 89031, 71135, 83.0f, 98.0f },
        { Kind::shimup2, 48000.0f, 178062, 133322, 73.0f, 89.0f },
        { Kind::shimup2, 96000.0f, 89031, 66661, 73.0f, 89.0f },
        { Kind::shimdown, 48000.0f, 176272, 142270, 73.0f, 87.0f },
        { Kind::shimdown, 96000.0f, 88136, 71135, 73.0f, 87.0f },
    };
    const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.kind)) + " at " + std::to_string (row.rate));
        Rig rig (row.kind, row.rate, 0.5f);
        const float r = row.rate / 48000.0f;

        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.increment, k % 2 == 0 ? row.inc02 : row.inc13) << "LFO " << k;
            EXPECT_EQ (lfo.phaseOffset, offsets[k]) << "LFO " << k;
            EXPECT_EQ (lfo.depth, (r * (k % 2 == 0 ? row.depth02 : row.depth13)) * 1.52587890625e-05f) << "LFO " << k;
        }

        rig.process (0.0f, 0.0f);
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            const uint32_t index = (offsets[k] + lfo.increment) >> 16;
            EXPECT_EQ (lfo.value, static_cast<float> (referenceSine (index)) * lfo.depth) << "LFO " << k;
        }
    }
}

TEST (SkynetShimModulation, ReadStaysBeforeThePositionItOverwrites)
{
    // With the LFOs at their peak, a read offset of r^2 D frames passes T4 from about 68 kHz
    // up; everything beyond T4 is a value stored earlier and must not be copied again.
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
        for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        {
            SCOPED_TRACE (std::string (nameOf (k)) + " at " + std::to_string (rate));
            Rig rig (k, rate, 0.5f);
            const uint32_t tap = rig.algo->modulationTap.length;

            for (const DelaySegment* seg : { &rig.algo->branch1Long, &rig.algo->branch2Long })
                for (uint32_t p = seg->start + tap; p < seg->end; ++p) // after the next turn: T4 + 1 .. end
                    for (int ch = 0; ch < 2; ++ch)
                        rig.slot().at (p, ch) = 1.0f;

            for (int j = 0; j < 4; ++j)
                rig.slot().lfos[j].value = 65535.0f * rig.slot().lfos[j].depth;

            rig.process (0.0f, 0.0f);

            for (const DelaySegment* seg : { &rig.algo->branch1Long, &rig.algo->branch2Long })
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (rig.at (seg->start + tap, ch), 0.0f) << "segment at " << seg->start << " channel " << ch;
        }
}

//==============================================================================
// Transposer: ramp increments, steps and the octave it plays.

TEST (ShimmerTransposer, RampIncrementsAndStepsPerCall)
{
    struct Row
    {
        Kind kind;
        float rate;
        int64_t increment; // as a signed value: negative rises
    };
    const Row rows[] {
        { Kind::shimup2, 48000.0f, 1048576 },
        { Kind::shimup2, 44100.0f, 1141307 },
        { Kind::shimup2, 96000.0f, 524288 },
        { Kind::shimup2, 192000.0f, 262144 },  // 2^20 / 4
        { Kind::shimdown, 48000.0f, -524288 },
        { Kind::shimdown, 44100.0f, -570653 },
        { Kind::shimdown, 96000.0f, -262144 },
        { Kind::shimdown, 192000.0f, -131072 }, // -2^19 / 4
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.kind)) + " at " + std::to_string (row.rate));
        Rig rig (row.kind, row.rate, 0.5f);
        auto& ramp = rig.slot().pitchRamps[0];
        EXPECT_EQ (ramp.increment, static_cast<uint32_t> (row.increment));

        // Prepare renews the increment only: a ramp left by another algorithm runs on from there.
        ramp.phaseOffset = 0x12345678u;
        ramp.phase = 0x9ABCDEF0u;
        ramp.position = 123.0f;
        rig.algo->prepare (rig.processor->engine, rig.slots, 0);
        EXPECT_EQ (ramp.phaseOffset, 0x12345678u);
        EXPECT_EQ (ramp.phase, 0x9ABCDEF0u);
        EXPECT_EQ (ramp.position, 123.0f);
    }

    // At 48 kHz the position falls one frame per call (up) or rises half a frame (down), wrapping at 4096.
    for (auto [kind, step] : { std::pair { Kind::shimup2, -1.0 }, std::pair { Kind::shimdown, 0.5 } })
    {
        Rig rig (kind, 48000.0f, 0.5f);
        double expected = 0.0;
        for (int n = 0; n < 10000; ++n)
        {
            rig.process (0.0f, 0.0f);
            expected = std::fmod (expected + step + 4096.0, 4096.0);
            ASSERT_EQ (rig.slot().pitchRamps[0].position, expected) << nameOf (kind) << " call " << n;
        }
    }
}

TEST (ShimmerTransposer, OctaveEnergyAtTheShiftedPitch)
{
    // 800 Hz in; each channel measured over seconds 2..6 at 48 kHz.
    const double rate = 48000.0;
    const auto render = [rate] (Kind k, int channel) {
        Rig rig (k, static_cast<float> (rate), 0.5f);
        std::vector<float> out;
        for (int i = 0; i < 6 * 48000; ++i)
        {
            const float x = 0.25f * static_cast<float> (std::sin (2.0 * M_PI * 800.0 * i / rate));
            rig.process (x, x);
            if (i >= 2 * 48000)
                out.push_back (channel == 0 ? rig.left() : rig.right());
        }
        return out;
    };
    const auto db = [rate] (const std::vector<float>& x, double f) { return 10.0 * std::log10 (hannGoertzelPower (x, f, rate) + 1e-300); };

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left" : "right");
        const auto plain = render (Kind::skynet1, channel);
        const auto up = render (Kind::shimup2, channel);
        const auto down = render (Kind::shimdown, channel);

        // Octave up: 1600 Hz against a non-octave bin and against SKYNET1 (measured margins at
        // least 55 and 81 dB), then 3200 Hz weaker but still clear of its neighbour (measured 26 dB).
        EXPECT_GT (db (up, 1600.0), db (up, 1130.0) + 30.0);
        EXPECT_GT (db (up, 1600.0), db (plain, 1600.0) + 30.0);
        EXPECT_GT (db (up, 3200.0), db (up, 2300.0) + 15.0);
        EXPECT_LT (db (up, 3200.0), db (up, 1600.0));

        // Octave down: 400 Hz (measured margins at least 61 and 72 dB), then 200 Hz (measured 22 dB).
        EXPECT_GT (db (down, 400.0), db (down, 570.0) + 30.0);
        EXPECT_GT (db (down, 400.0), db (plain, 400.0) + 30.0);
        EXPECT_GT (db (down, 200.0), db (down, 290.0) + 15.0);
        EXPECT_LT (db (down, 200.0), db (down, 400.0));
    }
}

//==============================================================================
// Prepare: what a second prepare at the same rate keeps and what it clears.

namespace
{
/** Clears by hand exactly the state that a prepare of this algorithm clears: boost and low-pass states. */
void clearNamedState (SkynetTank& algo)
{
    if (auto* up = dynamic_cast<AlgoShim2*> (&algo))
        up->boostState[0] = up->boostState[1] = 0.0f;
    if (auto* down = dynamic_cast<AlgoShimdown*> (&algo))
    {
        down->boostState[0] = down->boostState[1] = 0.0f;
        down->transposerLowPass[0].state = {};
        down->transposerLowPass[1].state = {};
    }
}
} // namespace

TEST (SkynetShimPrepare, RepreparingKeepsRingLfosAndRampAndClearsOnlyFilterState)
{
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
        for (float rate : { 44100.0f, 96000.0f })
        {
            SCOPED_TRACE (std::string (nameOf (k)) + " at " + std::to_string (rate));
            Rig reprepared (k, rate, 0.7f), reference (k, rate, 0.7f);
            Noise n1, n2;
            for (int i = 0; i < 30000; ++i)
            {
                reprepared.process (0.1f * n1.next(), 0.1f * n1.next());
                reference.process (0.1f * n2.next(), 0.1f * n2.next());
            }

            reprepared.algo->prepare (reprepared.processor->engine, reprepared.slots, 0);
            clearNamedState (*reference.algo);

            for (int i = 0; i < 30000; ++i)
            {
                reprepared.process (0.1f * n1.next(), 0.1f * n1.next());
                reference.process (0.1f * n2.next(), 0.1f * n2.next());
                ASSERT_EQ (reprepared.left(), reference.left()) << "call " << i;
                ASSERT_EQ (reprepared.right(), reference.right()) << "call " << i;
            }
        }
}

TEST (SkynetShimPrepare, WorkedFilterCoefficients)
{
    // 1 - exp (-2 pi 1860 / (r 48000)) and the 5800 Hz one-pole of the transposer's low-passes.
    for (auto [rate, boost] : { std::pair { 48000.0f, 0.21610f }, std::pair { 44100.0f, 0.23280f } })
    {
        Rig up (Kind::shimup2, rate, 0.5f), down (Kind::shimdown, rate, 0.5f);
        EXPECT_NEAR (dynamic_cast<AlgoShim2&> (*up.algo).boostCoefficient, boost, 1e-5f);
        EXPECT_NEAR (dynamic_cast<AlgoShimdown&> (*down.algo).boostCoefficient, boost, 1e-5f);
    }
    Rig down (Kind::shimdown, 48000.0f, 0.5f);
    for (const auto& lowPass : dynamic_cast<AlgoShimdown&> (*down.algo).transposerLowPass)
        EXPECT_NEAR (lowPass.coefficient, 0.5319679f, 1e-6f);
}

//==============================================================================
// Safety: unprepared slots, overflow, subnormals.

TEST (SkynetShimSafety, SlotWithoutRatioOrRingIsSilent)
{
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
    {
        SCOPED_TRACE (nameOf (k));

        // A slot the engine has not set up: ratio 0, no ring.
        Rig bare (k, 48000.0f, 0.5f, false);
        bare.slot().rateRatio = 0.0f;
        bare.algo->prepare (bare.processor->engine, bare.slots, 0);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (bare.slot().lfos[j].increment, 0u);
        EXPECT_EQ (bare.slot().pitchRamps[0].increment, 0u);
        bare.slot().outLeft = bare.slot().outRight = 1.0f;
        for (int i = 0; i < 100; ++i)
        {
            bare.process (0.5f, -0.5f);
            ASSERT_EQ (bare.left(), 0.0f);
            ASSERT_EQ (bare.right(), 0.0f);
        }

        // A ring but a ratio of 0.
        Rig noRatio (k, 48000.0f, 0.5f);
        noRatio.slot().rateRatio = 0.0f;
        noRatio.algo->prepare (noRatio.processor->engine, noRatio.slots, 0);
        for (int i = 0; i < 100; ++i)
        {
            noRatio.process (0.5f, -0.5f);
            ASSERT_EQ (noRatio.left(), 0.0f);
            ASSERT_EQ (noRatio.right(), 0.0f);
        }
    }
}

TEST (SkynetShimSafety, RecoversFromNonFiniteStateAndOverflow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
    {
        SCOPED_TRACE (nameOf (k));

        // Non-finite values left in the tank, the transposer and the filters.
        Rig rig (k, 48000.0f, 1.0f);
        const auto& a = *rig.algo;
        rig.slot().at (a.branch1Long.start + 5000, 0) = inf;
        rig.slot().at (a.branch2Long.start + 9000, 1) = nan;
        rig.slot().at (a.diffuser[3].start + 100, 0) = -inf;
        if (a.segmentCount > 8)
            rig.slot().at (a.transposerSegment.start + 3000, 1) = nan;
        if (auto* up = dynamic_cast<AlgoShim2*> (rig.algo.get()))
            up->boostState[0] = nan;
        if (auto* down = dynamic_cast<AlgoShimdown*> (rig.algo.get()))
        {
            down->boostState[1] = inf;
            down->transposerLowPass[1].state.left = nan;
        }

        Noise noise;
        double tail = 0.0;
        const int calls = 3 * 48000;
        for (int i = 0; i < calls; ++i)
        {
            rig.process (0.1f * noise.next(), 0.1f * noise.next());
            ASSERT_TRUE (finite (rig.left()) && finite (rig.right())) << "call " << i;
            if (i >= calls - 48000)
                tail += static_cast<double> (rig.left()) * rig.left();
        }
        for (uint32_t p = 0; p < a.requiredLength; ++p)
            ASSERT_TRUE (finite (rig.at (p, 0)) && finite (rig.at (p, 1))) << "pool position " << p;
        const double tailRms = std::sqrt (tail / 48000.0);
        EXPECT_GT (tailRms, 1.0e-3);
        EXPECT_LT (tailRms, 1.0);

        // The largest finite input overflows the loops; what comes out stays finite throughout.
        Rig loud (k, 48000.0f, 0.0f);
        for (int i = 0; i < 20000; ++i)
        {
            const float x = (i / 3000) % 2 == 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
            loud.process (x, x);
            ASSERT_TRUE (finite (loud.left()) && finite (loud.right())) << "call " << i;
        }
        for (int i = 0; i < 48000; ++i)
        {
            loud.process (0.1f * noise.next(), 0.1f * noise.next());
            ASSERT_TRUE (finite (loud.left()) && finite (loud.right())) << "call " << i;
        }
    }
}

TEST (SkynetShimSafety, NoSubnormalStateAfterThirtySecondsOfSilence)
{
    const auto subnormal = [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; };

    // At 96 kHz the 5800 Hz low-passes keep more than half their state per step, so without
    // flushing their last subnormal never rounds away.
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
        for (auto [rate, decay] : { std::pair { 48000.0f, 0.5f }, std::pair { 96000.0f, 0.0f } })
            {
                SCOPED_TRACE (std::string (nameOf (k)) + " at " + std::to_string (rate) + " decay " + std::to_string (decay));
                Rig rig (k, rate, decay);
                Noise noise;
                const int second = static_cast<int> (rate);
                for (int i = 0; i < second; ++i)
                    rig.process (0.1f * noise.next(), 0.1f * noise.next());
                for (int i = 0; i < 30 * second; ++i)
                    rig.process (0.0f, 0.0f);

                int found = 0;
                for (uint32_t p = 0; p < rig.algo->requiredLength; ++p)
                    found += subnormal (rig.at (p, 0)) + subnormal (rig.at (p, 1));
                EXPECT_EQ (found, 0) << "subnormal ring values";
                EXPECT_FALSE (subnormal (rig.left()) || subnormal (rig.right()));

                if (auto* up = dynamic_cast<AlgoShim2*> (rig.algo.get()))
                    EXPECT_FALSE (subnormal (up->boostState[0]) || subnormal (up->boostState[1]));
                if (auto* down = dynamic_cast<AlgoShimdown*> (rig.algo.get()))
                {
                    EXPECT_FALSE (subnormal (down->boostState[0]) || subnormal (down->boostState[1]));
                    for (const auto& lowPass : down->transposerLowPass)
                        EXPECT_FALSE (subnormal (lowPass.state.left) || subnormal (lowPass.state.right));
                }
            }
}

//==============================================================================
// Through the engine: two fresh processors play the three algorithms bit-identically.

TEST (SkynetShimEngine, TwoFreshEnginesAreBitIdentical)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int blockSize = 256;
        const auto render = [rate] {
            auto processor = std::make_unique<UvoProcessor>();
            // A: SKYNET1, B: SHIMUP2, C: SHIMDOWN, D: SKYNET1 again.
            const std::pair<const char*, int> choices[] { { "algoa", 4 }, { "algob", 7 }, { "algoc", 8 }, { "algod", 4 } };
            for (auto [id, index] : choices)
                processor->apvts.getParameter (id)->setValueNotifyingHost (static_cast<float> (index) / 11.0f);
            processor->apvts.getParameter ("dk")->setValueNotifyingHost (0.9f);
            processor->apvts.getParameter ("mix")->setValueNotifyingHost (1.0f);

            processor->setPlayConfigDetails (2, 2, rate, blockSize);
            processor->prepareToPlay (rate, blockSize);

            Noise noise;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            std::vector<float> out;
            const int blocks = static_cast<int> (rate) * 2 / blockSize;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const bool sound = b < blocks / 4;
                    buffer.setSample (0, i, sound ? 0.1f * noise.next() : 0.0f);
                    buffer.setSample (1, i, sound ? 0.1f * noise.next() : 0.0f);
                }
                processor->processBlock (buffer, midi);
                for (int i = 0; i < blockSize; ++i)
                {
                    out.push_back (buffer.getSample (0, i));
                    out.push_back (buffer.getSample (1, i));
                }
            }
            return out;
        };

        const auto first = render();
        const auto second = render();
        ASSERT_EQ (first.size(), second.size());
        EXPECT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)), 0);

        // Something audible comes out in the tail, after the input stopped.
        EXPECT_GT (rms (first, first.size() / 2, first.size()), 1.0e-3);
    }
}

//==============================================================================
// Stability: noise bursts decay and continuous noise stays bounded, at every rate and DECAY.

namespace
{
struct StabilityCase
{
    Kind kind;
    float rate;
    float decay;
    int seconds; // total length of each run
};

std::string caseName (const testing::TestParamInfo<StabilityCase>& info)
{
    const auto& c = info.param;
    return std::string (nameOf (c.kind)) + "_" + std::to_string (static_cast<int> (c.rate)) + "_Decay"
           + std::to_string (static_cast<int> (std::lround (c.decay * 100.0f)));
}

std::vector<StabilityCase> stabilityCases (int seconds)
{
    std::vector<StabilityCase> cases;
    for (Kind k : { Kind::skynet1, Kind::shimup2, Kind::shimdown })
        for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (float decay : { 0.5f, 0.9f, 1.0f })
                cases.push_back ({ k, rate, decay, seconds });
    return cases;
}

/** RMS of both channels per second of output; fails on the first non-finite sample. */
std::vector<double> renderSeconds (const StabilityCase& c, int noiseSeconds, double& peak)
{
    Rig rig (c.kind, c.rate, c.decay);
    Noise noise;
    const int perSecond = static_cast<int> (c.rate);
    constexpr float amplitude = 0.1732f; // uniform noise at -20 dBFS RMS
    std::vector<double> levels;
    peak = 0.0;
    for (int s = 0; s < c.seconds; ++s)
    {
        double sum = 0.0;
        for (int i = 0; i < perSecond; ++i)
        {
            const bool sound = s < noiseSeconds;
            const float l = sound ? amplitude * noise.next() : 0.0f;
            const float r = sound ? amplitude * noise.next() : 0.0f;
            rig.process (l, r);
            if (! finite (rig.left()) || ! finite (rig.right()))
            {
                ADD_FAILURE() << "non-finite output at second " << s << ", sample " << i;
                return levels;
            }
            sum += static_cast<double> (rig.left()) * rig.left() + static_cast<double> (rig.right()) * rig.right();
            peak = std::max (peak, static_cast<double> (std::max (std::abs (rig.left()), std::abs (rig.right()))));
        }
        levels.push_back (std::sqrt (sum / (2.0 * perSecond)));
    }
    return levels;
}

double toDb (double x) { return 20.0 * std::log10 (x + 1e-300); }

class SkynetShimStability : public testing::TestWithParam<StabilityCase>
{
};
} // namespace

TEST_P (SkynetShimStability, BurstTailFalls)
{
    const auto& c = GetParam();
    double peak = 0.0;
    const auto levels = renderSeconds (c, 1, peak);
    ASSERT_EQ (static_cast<int> (levels.size()), c.seconds);
    EXPECT_LT (peak, 2.0);

    // Every DECAY setting decays: after the burst, each 3-second stretch of the tail is quieter
    // than the one before (measured at least 0.26 dB at DECAY 100, 3.3 dB at 90, 15 dB at 50;
    // single seconds wobble with the modulation).
    const double fall = c.decay >= 1.0f ? 0.1 : (c.decay >= 0.9f ? 1.5 : 8.0);
    const auto window = [&levels] (int first) {
        double sum = 0.0;
        for (int s = first; s < first + 3; ++s)
            sum += levels[static_cast<size_t> (s)] * levels[static_cast<size_t> (s)];
        return std::sqrt (sum / 3.0);
    };
    for (int first = 4; first + 3 <= c.seconds; first += 3)
    {
        const double later = window (first);
        if (later < 1.0e-9) // far below that the level is rounding, not tank
            break;
        EXPECT_GT (toDb (window (first - 3)) - toDb (later), fall) << "seconds " << first << " to " << first + 2;
    }
}

TEST_P (SkynetShimStability, NoiseStaysBounded)
{
    const auto& c = GetParam();
    double peak = 0.0;
    const auto levels = renderSeconds (c, c.seconds, peak);
    ASSERT_EQ (static_cast<int> (levels.size()), c.seconds);

    // Measured steady state at most about -17 dB RMS and peaks below 0.6 for this input.
    EXPECT_LT (peak, 2.0);
    for (double level : levels)
        EXPECT_LT (toDb (level), -10.0);

    // At DECAY 100 the tank takes minutes to fill (time constant about 150 s for SHIMUP2), but
    // the build-up slows: the last 10 s are at most 1 dB above the 10 s before (measured at most 0.35 dB).
    const auto window = [&levels] (size_t first) {
        double sum = 0.0;
        for (size_t s = first; s < first + 10; ++s)
            sum += levels[s] * levels[s];
        return std::sqrt (sum / 10.0);
    };
    if (levels.size() >= 40)
    {
        const double rise = toDb (window (levels.size() - 10)) - toDb (window (levels.size() - 20));
        EXPECT_LT (rise, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Short, SkynetShimStability, testing::ValuesIn (stabilityCases (10)), caseName);
INSTANTIATE_TEST_SUITE_P (Long, SkynetShimStability, testing::ValuesIn (stabilityCases (60)), caseName);
