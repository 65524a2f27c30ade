/*
 * Tests two reverb algorithms, SKYNET2 and SHIMUP1 (the AlgoShimnew class), by driving each alone,
 * one frame per call, through a Rig that borrows a processor's engine only for the rate ratio and
 * DECAY. The checks cover what prepare computes (pool length, LFO and ramp increments, filter
 * coefficients, segment layout) and what a second prepare keeps or clears. They compare impulse
 * timing and amplitude with hand-derived formulas and check channel separation and the octave-up
 * shimmer. They also check stability over long runs, subnormal-free silence, recovery from
 * non-finite state, and that reads stay inside the pool and its segments. A final test renders
 * through the full processor to confirm bit-identical output across fresh engines and block sizes.
 */
#include "algorithms/AlgoShimnew.h"
#include "algorithms/AlgoSkynet2.h"
#include "processor/UvoProcessor.h"
#include "support/NoiseSupport.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace corvantis;

using testsupport::goertzelPower;

namespace
{
enum class Kind
{
    skynet2,
    shimup1
};

const char* kindName (Kind k) { return k == Kind::skynet2 ? "SKYNET2" : "SHIMUP1"; }

/**
    One algorithm alone in slot 0 of its own four slots, with a ring sized as the engine sizes it
    (the smallest power of two above twice the pool). The processor's engine supplies the rate
    ratio and DECAY; nothing else of it runs.
*/
struct Rig
{
    // Prepares twice: the first call only yields requiredLength, which the ring size depends on,
    // and the second runs with the ring in place.
    Rig (Kind k, float sampleRate, float decay) : kind (k)
    {
        if (kind == Kind::skynet2)
            algo = std::make_unique<AlgoSkynet2>();
        else
            algo = std::make_unique<AlgoShimnew>();

        // The ratio is relative to the reference rate; the prepare table's 0.91875 at 44100 Hz is
        // 44100 / 48000.
        engine().rateRatio = sampleRate / referenceSampleRate;
        engine().controls.decay.current = decay;
        // Prepare reads the slot's copy of the ratio; UnpreparedSlotPlaysSilence zeroes it and
        // expects zero increments.
        slot().rateRatio = engine().rateRatio;

        algo->prepare (engine(), slots, 0);
        // Doubles n until it exceeds twice the pool. For SKYNET2 at 48 kHz the pool is 40983, so
        // the loop stops at 131072, the first power of two above 81966.
        uint32_t n = 2;
        while (n <= 2u * algo->requiredLength)
            n <<= 1;
        slot().buffer = std::make_unique<float[]> (n);
        slot().bufferLength = n;
        slot().writeIndex = n - 2u;
        algo->prepare (engine(), slots, 0);
    }

    DspEngine& engine() { return processor->engine; }
    AlgoSlot& slot() { return slots[0]; }
    AlgoSkynet2& skynet2() { return static_cast<AlgoSkynet2&> (*algo); }
    AlgoShimnew& shimup1() { return static_cast<AlgoShimnew&> (*algo); }

    std::pair<float, float> run (float l, float r)
    {
        // process leaves its result in the slot's outLeft and outRight, which are read back here.
        algo->process (l, r);
        return { slot().outLeft, slot().outRight };
    }

    /** Value that the next process call finds at pool position p (the ring turns one frame first). */
    float& nextCall (uint32_t p, int channel) { return slot().at (p - 1u, channel); }

    // Clears the whole ring, including any part beyond the pool, so nothing from an earlier
    // transfer is left behind.
    void clearRing() { std::fill (slot().buffer.get(), slot().buffer.get() + slot().bufferLength, 0.0f); }

    /** Counts pool floats and filter states for which the predicate holds. */
    template <typename Predicate>
    int countState (Predicate pred)
    {
        int count = 0;
        // The pool spans requiredLength positions, each holding two channels, so it contributes up
        // to 2 × requiredLength to the count.
        for (uint32_t p = 0; p < algo->requiredLength; ++p)
            for (int ch = 0; ch < 2; ++ch)
                count += pred (slot().at (p, ch)) ? 1 : 0;
        // The two algorithms keep different filter state arrays, so the static cast must match the
        // kind chosen in the constructor.
        if (kind == Kind::skynet2)
        {
            for (float v : skynet2().lowPassState)
                count += pred (v) ? 1 : 0;
            for (float v : skynet2().shelfState)
                count += pred (v) ? 1 : 0;
        }
        else
        {
            for (float v : shimup1().inputHighPassState)
                count += pred (v) ? 1 : 0;
            for (float v : shimup1().outputLowPassState)
                count += pred (v) ? 1 : 0;
        }
        return count;
    }

    Kind kind;
    // The processor is built only so that engine() has a DspEngine to configure; its own
    // processing never runs here.
    std::unique_ptr<UvoProcessor> processor = std::make_unique<UvoProcessor>();
    // Four slots are handed to prepare, but only slot 0 is used.
    AlgoSlot slots[4];
    std::unique_ptr<AbstractAlgo> algo;
};

using Noise = testsupport::LcgNoise;

// NaN fails the comparison and infinity exceeds max, so both count as non-finite without a
// separate isnan check.
bool isFinite (float x) { return std::abs (x) <= std::numeric_limits<float>::max(); }
bool isSubnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

// The 1e-30 floor keeps log10 finite on zero power and puts silence near −300 dB.
double decibels (double power) { return 10.0 * std::log10 (power + 1e-30); }
} // namespace

//==============================================================================
// Preparation: layout, LFOs, filters, ramps.

namespace
{
// One row of expected prepare results per algorithm and rate. For example, at 44100 Hz, 43844 /
// 0.91875 = 47721.9 truncates to 47721.
struct PrepareRow
{
    Kind kind;
    float sampleRate;
    uint32_t requiredLength;
    uint32_t increment02, increment13; // trunc (C / r) by hand
    float depthFrames02, depthFrames13; // r x D
};

const PrepareRow prepareRows[] {
    { Kind::skynet2, 48000.0f, 40983, 43844, 97531, 101.0f, 97.0f },
    { Kind::skynet2, 44100.0f, 37666, 47721, 106156, 0.91875f * 101.0f, 0.91875f * 97.0f },
    { Kind::skynet2, 96000.0f, 81946, 21922, 48765, 202.0f, 194.0f },
    { Kind::shimup1, 48000.0f, 30311, 39638, 24633, 41.0f, 67.0f },
    { Kind::shimup1, 44100.0f, 27857, 43144, 26811, 0.91875f * 41.0f, 0.91875f * 67.0f },
    { Kind::shimup1, 96000.0f, 60604, 19819, 12316, 82.0f, 134.0f },
};
} // namespace

TEST (Skynet2Shimup1Prepare, RequiredLengthsLfosAndFilterCoefficients)
{
    for (const auto& row : prepareRows)
    {
        SCOPED_TRACE (std::string (kindName (row.kind)) + " at " + std::to_string (row.sampleRate));
        Rig rig (row.kind, row.sampleRate, 0.5f);
        EXPECT_EQ (rig.algo->requiredLength, row.requiredLength);

        // LFOs 0 and 1 start in phase; only 2 and 3 carry the offsets given here.
        const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.phaseOffset, offsets[k]) << k;
            EXPECT_EQ (lfo.increment, k % 2 == 0 ? row.increment02 : row.increment13) << k;
            // depth is stored as frames divided by 65536, so scaling it back gives the swing in
            // frames, e.g. 101 for SKYNET2's even LFOs at 48 kHz.
            EXPECT_FLOAT_EQ (lfo.depth * 65536.0f, k % 2 == 0 ? row.depthFrames02 : row.depthFrames13) << k;
        }

        // One-pole coefficients against 1 - exp (-2 pi f / fs) in double.
        auto coefficient = [&] (double hz) { return 1.0 - std::exp (-2.0 * M_PI * hz / row.sampleRate); };
        // The high-frequency coefficients get the looser tolerance, since they are the larger
        // values.
        if (row.kind == Kind::skynet2)
        {
            EXPECT_NEAR (rig.skynet2().lowPassCoefficient, coefficient (2664.0), 2e-6);
            EXPECT_NEAR (rig.skynet2().shelfCoefficient, coefficient (100.0), 2e-7);
        }
        else
        {
            EXPECT_NEAR (rig.shimup1().outputLowPassCoefficient, coefficient (9241.0), 2e-6);
            EXPECT_NEAR (rig.shimup1().inputHighPassCoefficient, coefficient (202.0), 2e-7);
        }
    }
}

TEST (Shimup1Prepare, SegmentLayoutAndTapsAt48And441kHz)
{
    Rig rig (Kind::shimup1, 48000.0f, 0.5f);
    const std::pair<int, std::pair<uint32_t, uint32_t>> bounds[] {
        { 0, { 0, 449 } },         { 1, { 450, 921 } },       { 2, { 922, 1541 } },      { 3, { 1542, 2343 } },
        { 4, { 2344, 3807 } },     { 5, { 3808, 3923 } },     { 12, { 9249, 12048 } },   { 16, { 20069, 25189 } },
        { 17, { 25190, 30310 } },
    };
    // Segment ends are inclusive: each listed start is the previous end plus one, e.g. D0 ends at
    // 449 and D1 starts at 450.
    for (const auto& [index, range] : bounds)
    {
        EXPECT_EQ (rig.shimup1().segments[index]->start, range.first) << "D" << index;
        EXPECT_EQ (rig.shimup1().segments[index]->end, range.second) << "D" << index;
    }
    // The float coefficients at 48 kHz, which shimup1FirstOutput's onePole reproduces in double.
    EXPECT_FLOAT_EQ (rig.shimup1().outputLowPassCoefficient, 0.70169657f);
    EXPECT_FLOAT_EQ (rig.shimup1().inputHighPassCoefficient, 0.026095212f);

    Rig slow (Kind::shimup1, 44100.0f, 0.5f);
    // The T4 length of 1661 at 44.1 kHz is also the silent-call count that the SHIMUP1 impulse
    // test expects at that rate.
    const uint32_t taps[8] { 33, 38, 45, 50, 1661, 1788, 1377, 2558 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (slow.shimup1().taps[i]->length, taps[i]) << "T" << i;
}

TEST (Shimup1Prepare, RampIncrementsPerRateAndOffsets)
{
    // The increment halves each time the rate doubles; 1141307 at 44.1 kHz is 1048576 × 48000 /
    // 44100, rounded.
    const std::pair<float, uint32_t> rows[] { { 48000.0f, 1048576u }, { 44100.0f, 1141307u }, { 96000.0f, 524288u }, { 192000.0f, 262144u } };
    for (const auto& [rate, increment] : rows)
    {
        SCOPED_TRACE (rate);
        Rig rig (Kind::shimup1, rate, 0.5f);
        auto& ramps = rig.slot().pitchRamps;
        EXPECT_EQ (ramps[0].increment, increment);
        EXPECT_EQ (ramps[1].increment, increment);
        // Ramp 0 starts half a full 32-bit cycle away from ramp 1.
        EXPECT_EQ (ramps[0].phaseOffset, 0x80000000u);

        // Another prepare writes ramp 0's offset only; ramp 1's offset and both phases stay.
        ramps[0].phaseOffset = 7u;
        ramps[1].phaseOffset = 0x12345678u;
        ramps[0].phase = 0xFFFFFFF0u;
        ramps[1].phase = 123u;
        ramps[1].position = 17.5f;
        // Fresh increments must be written again without touching the running phases or the
        // position.
        rig.algo->prepare (rig.engine(), rig.slots, 0);
        EXPECT_EQ (ramps[0].phaseOffset, 0x80000000u);
        EXPECT_EQ (ramps[1].phaseOffset, 0x12345678u);
        EXPECT_EQ (ramps[0].phase, 0xFFFFFFF0u);
        EXPECT_EQ (ramps[1].phase, 123u);
        EXPECT_EQ (ramps[1].position, 17.5f);
    }
}

TEST (Shimup1Ramps, HalfACycleApartAndFallingOneFramePerCallAt48kHz)
{
    Rig rig (Kind::shimup1, 48000.0f, 0.5f);
    auto& ramps = rig.slot().pitchRamps;
    EXPECT_EQ (ramps[0].position, 0.0f);
    EXPECT_EQ (ramps[1].position, 0.0f);

    Noise noise (3);
    float previous = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        rig.run (noise.next (0.1f), noise.next (0.1f));
        const float p0 = ramps[0].position, p1 = ramps[1].position;
        // The two ramp positions stay exactly 2048 of 4096 frames apart on every call.
        ASSERT_EQ (std::fmod (p0 - p1 + 4096.0f, 4096.0f), 2048.0f) << i;
        // Ramp 1 falls one frame per call and wraps. On the first call previous is 0, so p1 must
        // be 4095: (0 − 4095 + 4096) mod 4096 = 1.
        ASSERT_EQ (std::fmod (previous - p1 + 4096.0f, 4096.0f), 1.0f) << i;
        ASSERT_TRUE (p0 >= 0.0f && p0 < 4096.0f && p1 >= 0.0f && p1 < 4096.0f);
        previous = p1;
    }
}

TEST (Skynet2Shimup1Prepare, PreparingAgainKeepsRingLfoAndRampPhasesAndClearsFilters)
{
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
    {
        SCOPED_TRACE (kindName (kind));
        Rig rig (kind, 48000.0f, 0.7f);
        Noise noise (5);
        for (int i = 0; i < 24000; ++i)
            rig.run (noise.next (0.1f), noise.next (0.1f));

        auto& s = rig.slot();
        // Everything prepare should keep is snapshotted after half a second of noise, so the
        // comparison sees non-trivial contents.
        const std::vector<float> ring (s.buffer.get(), s.buffer.get() + s.bufferLength);
        const uint32_t writeIndex = s.writeIndex;
        SlotLfo lfos[4];
        std::memcpy (lfos, s.lfos, sizeof lfos);
        PitchRamp ramps[2];
        std::memcpy (ramps, s.pitchRamps, sizeof ramps);
        std::vector<DelaySegment> layout;
        for (uint32_t i = 0; i < rig.algo->segmentCount; ++i)
            layout.push_back (*rig.algo->segments[i]);
        std::vector<uint32_t> taps;
        for (uint32_t i = 0; i < rig.algo->tapCount; ++i)
            taps.push_back (rig.algo->taps[i]->length);
        const uint32_t required = rig.algo->requiredLength;
        const float filterBefore = kind == Kind::skynet2 ? rig.skynet2().shelfState[0] : rig.shimup1().inputHighPassState[0];
        // A non-zero filter state beforehand is what makes the later zero check prove that prepare
        // cleared it.
        ASSERT_NE (filterBefore, 0.0f);

        rig.algo->prepare (rig.engine(), rig.slots, 0);

        // memcmp compares bits, so even a sign-of-zero or NaN payload change in the ring would
        // fail.
        EXPECT_EQ (std::memcmp (ring.data(), s.buffer.get(), ring.size() * sizeof (float)), 0);
        EXPECT_EQ (s.writeIndex, writeIndex);
        EXPECT_EQ (std::memcmp (lfos, s.lfos, sizeof lfos), 0);
        EXPECT_EQ (std::memcmp (ramps, s.pitchRamps, sizeof ramps), 0);
        EXPECT_EQ (rig.algo->requiredLength, required);
        for (uint32_t i = 0; i < rig.algo->segmentCount; ++i)
        {
            EXPECT_EQ (rig.algo->segments[i]->start, layout[i].start) << i;
            EXPECT_EQ (rig.algo->segments[i]->length, layout[i].length) << i;
        }
        for (uint32_t i = 0; i < rig.algo->tapCount; ++i)
            EXPECT_EQ (rig.algo->taps[i]->length, taps[i]) << i;

        if (kind == Kind::skynet2)
        {
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE (rig.skynet2().lowPassState[i] == 0.0f && rig.skynet2().shelfState[i] == 0.0f) << i;
        }
        else
        {
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE (rig.shimup1().inputHighPassState[i] == 0.0f && rig.shimup1().outputLowPassState[i] == 0.0f) << i;
        }
    }
}

//==============================================================================
// Impulses and channels.

namespace
{
// One-pole coefficient in double, used as the reference for both hand formulas.
double onePole (double hz, double sampleRate) { return 1.0 - std::exp (-2.0 * M_PI * hz / sampleRate); }

/** SKYNET2's same-call answer to a unit impulse into silence, by hand: four diffusers halve it
    each, the two all-passes pass -0.5 and -0.6 of it, then gain, low-pass and shelf. */
double skynet2FirstOutput (double decay, double sampleRate)
{
    // Worked at DECAY 0.5 and 48 kHz: u = 0.675/16 = 0.0421875, y2 = 0.0126563, w = 0.9425 × 0.926
    // × y2 ≈ 0.011046, p ≈ w × 0.2944 ≈ 0.003252, z0 ≈ 0.003231. The final factor 1.25 × 0.8 is
    // exactly 1.
    const double u = (1.0 - 0.65 * decay) / 16.0;
    const double y2 = -0.6 * (-0.5 * u);
    const double w = ((0.5 * decay + 0.5) * 0.63 + 0.47) * 0.926 * y2;
    const double p = w * onePole (2664.0, sampleRate);
    const double z0 = p - 0.5 * p * onePole (100.0, sampleRate);
    return 1.25 * 0.8 * z0;
}

/** SHIMUP1's first non-zero output after a unit impulse: the high-passed, diffused impulse from
    the first stage's delay at tap T4, through the output low-pass. */
double shimup1FirstOutput (double decay, double sampleRate)
{
    // Worked at DECAY 0.5 and 48 kHz: x = 0.325 and s ≈ 0.325 × 0.97390 / 16 ≈ 0.019782, so the
    // output is ≈ 2.8 × 0.70170 × 0.45 × s ≈ 0.01749.
    const double x = 0.5 * (1.0 - 0.7 * decay);
    const double s = x * (1.0 - onePole (202.0, sampleRate)) / 16.0;
    return 2.8 * onePole (9241.0, sampleRate) * 0.45 * s;
}
} // namespace

TEST (Skynet2Impulse, ReachesTheOutputInTheSameCall)
{
    EXPECT_NEAR (skynet2FirstOutput (0.5, 48000.0), 0.0032308181, 1e-9); // the reference itself

    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (float decay : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, DECAY " + std::to_string (decay));
            Rig rig (Kind::skynet2, rate, decay);
            // Only the left channel is driven, so the right output must stay exactly zero while
            // the left already carries the impulse.
            const auto [l, r] = rig.run (1.0f, 0.0f);
            const double expected = skynet2FirstOutput (decay, rate);
            EXPECT_NEAR (l, expected, 2e-6 * expected);
            EXPECT_EQ (r, 0.0f);
        }

    Rig rig (Kind::skynet2, 48000.0f, 0.5f);
    // Checks the float result of the engine itself against the reference value with an absolute
    // tolerance.
    EXPECT_NEAR (rig.run (1.0f, 0.0f).first, 0.0032308181f, 3e-10f);
}

TEST (Shimup1Impulse, SilentForTheFirstT4CallsThenSounds)
{
    // The silent-call count scales with the rate; 1807 at 48 kHz doubles to 3614 at 96 kHz.
    const std::pair<float, int> rows[] { { 44100.0f, 1661 }, { 48000.0f, 1807 }, { 96000.0f, 3614 } };
    for (const auto& [rate, t4] : rows)
        for (float decay : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, DECAY " + std::to_string (decay));
            Rig rig (Kind::shimup1, rate, decay);
            // Runs calls 0 through t4 inclusive: the impulse goes in on call 0, and the first
            // sound is expected on call t4.
            for (int i = 0; i <= t4; ++i)
            {
                const float in = i == 0 ? 1.0f : 0.0f;
                const auto [l, r] = rig.run (in, in);
                if (i < t4)
                {
                    ASSERT_TRUE (l == 0.0f && r == 0.0f) << "call " << i;
                }
                else
                {
                    const double expected = shimup1FirstOutput (decay, rate);
                    EXPECT_NEAR (l, expected, 2e-6 * expected);
                    EXPECT_NEAR (r, expected, 2e-6 * expected);
                }
            }
        }
}

TEST (Skynet2Shimup1Channels, LeftNeverReachesRightNorTheReverse)
{
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
        for (int driven = 0; driven < 2; ++driven)
        {
            SCOPED_TRACE (std::string (kindName (kind)) + (driven == 0 ? " left in" : " right in"));
            // Runs at DECAY 1.0, the longest tail, giving leakage between channels the most time
            // to appear over the 96000 calls.
            Rig rig (kind, 48000.0f, 1.0f);
            Noise noise (7);
            double driven2 = 0.0;
            for (int i = 0; i < 96000; ++i)
            {
                const float x = noise.next (0.1f);
                const auto [l, r] = driven == 0 ? rig.run (x, 0.0f) : rig.run (0.0f, x);
                ASSERT_EQ (driven == 0 ? r : l, 0.0f) << i;
                // Accumulated energy on the driven side proves the algorithm was really producing
                // output while the other side stayed at zero.
                driven2 += static_cast<double> (driven == 0 ? l : r) * (driven == 0 ? l : r);
            }
            EXPECT_GT (driven2, 0.0);
        }
}

TEST (Shimup1Channels, MonoStaysMonoThroughTheTransposersOnly)
{
    Rig rig (Kind::shimup1, 48000.0f, 0.5f);
    Noise noise (9);
    bool outputsDiffer = false;
    for (int i = 0; i < 24000; ++i)
    {
        const float x = noise.next (0.1f);
        const auto [l, r] = rig.run (x, x);
        // Identical inputs must still give different left and right outputs somewhere.
        outputsDiffer = outputsDiffer || l != r;
    }
    EXPECT_TRUE (outputsDiffer);

    auto& a = rig.shimup1();
    // The scan walks from the first transposer input's start to the second one's end, so
    // everything in between is included. Equal channels there show the transposers get a mono
    // feed.
    for (uint32_t p = a.transposerInput[0].start; p <= a.transposerInput[1].end; ++p)
        ASSERT_EQ (rig.slot().at (p, 0), rig.slot().at (p, 1)) << p;

    int differing = 0;
    // The first diffuser must hold differing channels, showing that the stereo difference arises
    // within the pool.
    for (uint32_t p = a.diffuser[0].start; p <= a.diffuser[0].end; ++p)
        differing += rig.slot().at (p, 0) != rig.slot().at (p, 1) ? 1 : 0;
    EXPECT_GT (differing, 0);
}

//==============================================================================
// Pitch: the octave-up shimmer against a control bin and against a plain reverb.

TEST (Shimup1Pitch, An800HzSineGainsEnergyAtTheOctavesAbove)
{
    constexpr double rate = 48000.0;
    // Four seconds are rendered; the first second is skipped as settling time when measuring.
    constexpr size_t frames = 4 * 48000, settle = 48000;

    // Renders the left output of either algorithm for the same 800 Hz sine at amplitude 0.25 and
    // DECAY 0.5.
    auto render = [&] (Kind kind) {
        Rig rig (kind, static_cast<float> (rate), 0.5f);
        std::vector<float> out;
        out.reserve (frames);
        for (size_t i = 0; i < frames; ++i)
        {
            const float x = 0.25f * static_cast<float> (std::sin (2.0 * M_PI * 800.0 * static_cast<double> (i) / rate));
            out.push_back (rig.run (x, x).first);
        }
        return out;
    };

    const auto shimmer = render (Kind::shimup1);
    const auto plain = render (Kind::skynet2);

    // goertzelPower measures one frequency from index settle onward. 1200 Hz serves as a control
    // that lies off the octave series above 800 Hz.
    const double octave = decibels (goertzelPower (shimmer, settle, 1600.0, rate));
    const double twoOctaves = decibels (goertzelPower (shimmer, settle, 3200.0, rate));
    const double control = decibels (goertzelPower (shimmer, settle, 1200.0, rate));
    const double plainOctave = decibels (goertzelPower (plain, settle, 1600.0, rate));

    // Measured: octave +2 dB, two octaves -2 dB, control -45 dB, plain reverb at 1600 Hz -67 dB.
    EXPECT_GT (octave - control, 30.0);
    EXPECT_GT (twoOctaves - control, 30.0);
    // The same bin from SKYNET2 shows how much of the 1600 Hz energy is the shimmer rather than
    // the reverb.
    EXPECT_GT (octave - plainOctave, 40.0);
}

//==============================================================================
// Stability: finite and bounded at every rate and DECAY; tails fall where they decay.

namespace
{
// seconds is the run length; for burst cases only the first second carries input.
struct StabilityCase
{
    Kind kind;
    float sampleRate;
    float decay;
    bool burst; // 1 s of noise then silence, otherwise continuous noise
    int seconds;
};

// Crosses 2 kinds × 4 rates × 3 DECAY values × 2 input shapes, giving 48 cases for each
// instantiation.
std::vector<StabilityCase> stabilityCases (int burstSeconds, int noiseSeconds)
{
    std::vector<StabilityCase> cases;
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
        for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (float decay : { 0.5f, 0.9f, 1.0f })
                for (bool burst : { true, false })
                    cases.push_back ({ kind, rate, decay, burst, burst ? burstSeconds : noiseSeconds });
    return cases;
}

// Builds a test name such as SHIMUP1_48000Hz_decay90_burst. DECAY is rounded to a percentage so
// that 0.9 does not print as 89.
std::string stabilityName (const testing::TestParamInfo<StabilityCase>& info)
{
    const auto& c = info.param;
    return std::string (kindName (c.kind)) + "_" + std::to_string (static_cast<int> (c.sampleRate)) + "Hz_decay"
         + std::to_string (static_cast<int> (std::lround (c.decay * 100.0f))) + (c.burst ? "_burst" : "_noise");
}

// Lets gtest print a readable case instead of raw bytes when a parameterised test fails.
void PrintTo (const StabilityCase& c, std::ostream* os)
{
    *os << kindName (c.kind) << " at " << c.sampleRate << " Hz, DECAY " << c.decay << (c.burst ? ", burst, " : ", noise, ") << c.seconds << " s";
}

class Skynet2Shimup1Stability : public testing::TestWithParam<StabilityCase>
{
};
} // namespace

TEST_P (Skynet2Shimup1Stability, FiniteBoundedAndDecaying)
{
    const auto c = GetParam();
    Rig rig (c.kind, c.sampleRate, c.decay);
    Noise noise (11);
    const int perSecond = static_cast<int> (c.sampleRate);
    std::vector<double> rms;
    float peak = 0.0f;

    for (int second = 0; second < c.seconds; ++second)
    {
        // In burst mode second 0 carries noise and every later second is silent; noise.next(0)
        // still advances the generator.
        const float amplitude = (! c.burst || second == 0) ? 0.1f : 0.0f; // -20 dBFS peak
        double sum = 0.0;
        for (int i = 0; i < perSecond; ++i)
        {
            const auto [l, r] = rig.run (noise.next (amplitude), noise.next (amplitude));
            ASSERT_TRUE (isFinite (l) && isFinite (r)) << "second " << second << " frame " << i;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
            sum += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        // RMS over both channels for each one-second block, so rms[1] is the first second of tail
        // in burst mode.
        rms.push_back (std::sqrt (sum / (2.0 * perSecond)));
    }

    EXPECT_LT (peak, 1.0f); // -20 dBFS in, never above full scale out
    // Finite outputs alone do not prove that the internal state stayed finite, so the pool and
    // filters are scanned too.
    EXPECT_EQ (rig.countState ([] (float v) { return ! isFinite (v); }), 0);

    const double last = rms.back();
    if (c.burst)
    {
        const double firstTail = rms[1];
        ASSERT_GT (firstTail, 0.0);
        // SHIMUP1 at DECAY 100 keeps ringing (gain 0.99999976 per pass, less what the interpolation
        // takes): it must not grow, nor fall by 30 dB within a minute (measured: 7 to 21 dB).
        if (c.kind == Kind::shimup1 && c.decay == 1.0f)
        {
            EXPECT_LE (last, firstTail);
            // 0.03 is about −30 dB, so the tail may fall by less than that within the run but must
            // not grow.
            EXPECT_GT (last, 0.03 * firstTail);
        }
        else
        {
            // Falls at least 6 dB in the short run and 40 dB in the long one (measured: 8 and 52 dB at least).
            EXPECT_LT (last, (c.seconds > 10 ? 0.01 : 0.5) * firstTail);
        }
    }
    else
    {
        // Steady under steady input; SHIMUP1 at DECAY 100 slowly gathers low frequencies (+8 dB in a minute).
        EXPECT_LT (last, 4.0 * rms[2]);
        // The last second must stay within ±12 dB (factors 4 and 0.25) of the third second, by
        // which point the tank is filled.
        EXPECT_GT (last, 0.25 * rms[2]);
    }
}

// Short runs use 7 s bursts and 10 s of noise; the long suite runs 60 s of each.
INSTANTIATE_TEST_SUITE_P (Short, Skynet2Shimup1Stability, testing::ValuesIn (stabilityCases (7, 10)), stabilityName);
INSTANTIATE_TEST_SUITE_P (Long, Skynet2Shimup1Stability, testing::ValuesIn (stabilityCases (60, 60)), stabilityName);

TEST (Shimup1Limit, AHeldOffsetAtFullDecayStopsAtTheStageLimit)
{
    // Full-scale DC at DECAY 100: the ring adds it up pass after pass.
    Rig rig (Kind::shimup1, 48000.0f, 1.0f);
    float peak = 0.0f, stagePeak = 0.0f;
    for (int i = 0; i < 48000 * 30; ++i)
    {
        const auto [l, r] = rig.run (1.0f, 1.0f);
        ASSERT_TRUE (isFinite (l) && isFinite (r));
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    // Only the stage delays are scanned, because the limit being tested acts on them.
    for (const auto& stage : rig.shimup1().stageDelay)
        for (uint32_t p = stage.start; p <= stage.end; ++p)
            stagePeak = std::max ({ stagePeak, std::abs (rig.slot().at (p, 0)), std::abs (rig.slot().at (p, 1)) });

    // Exact equality means the stage values reached the limit and were held at it rather than
    // overshooting.
    EXPECT_EQ (stagePeak, 4.0f); // reached and held
    // 2.8 × 0.45 × 4 × 4 = 20.16 bounds the output once the stages are held at 4.
    EXPECT_LE (peak, 2.8f * 0.45f * 4.0f * 4.0f);
}

namespace
{
class Skynet2Shimup1Silence : public testing::TestWithParam<std::pair<Kind, float>>
{
};
} // namespace

TEST_P (Skynet2Shimup1Silence, NoSubnormalStateAfter30Seconds)
{
    // Runs without flush-to-zero, so the algorithms themselves must keep their state normal or 0.
    volatile float tiny = std::numeric_limits<float>::min();
    // volatile stops the product being folded at compile time. The assertion confirms that
    // flush-to-zero is off, so a subnormal in the state would really show.
    ASSERT_TRUE (isSubnormal (tiny * 0.5f));

    const auto [kind, rate] = GetParam();
    for (float decay : { 0.5f, 0.9f, 1.0f })
    {
        SCOPED_TRACE (decay);
        Rig rig (kind, rate, decay);
        Noise noise (13);
        const int perSecond = static_cast<int> (rate);
        // One second of noise followed by 30 seconds of silence, which gives decaying state time
        // to fall into the subnormal range.
        for (int i = 0; i < 31 * perSecond; ++i)
        {
            const float amplitude = i < perSecond ? 0.1f : 0.0f;
            rig.run (noise.next (amplitude), noise.next (amplitude));
        }
        // Counts subnormals across every pool float and filter state; values that reached exact
        // zero pass.
        EXPECT_EQ (rig.countState (isSubnormal), 0);
    }
}

// Each kind is tested at 48 kHz and at 192 kHz.
INSTANTIATE_TEST_SUITE_P (Rates, Skynet2Shimup1Silence,
                          testing::Values (std::make_pair (Kind::skynet2, 48000.0f), std::make_pair (Kind::skynet2, 192000.0f),
                                           std::make_pair (Kind::shimup1, 48000.0f), std::make_pair (Kind::shimup1, 192000.0f)));

//==============================================================================
// Faults: overflow, unprepared slots.

TEST (Skynet2Shimup1Faults, NeverEmitNonFiniteAndRecoverFromNonFiniteState)
{
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
    {
        SCOPED_TRACE (kindName (kind));
        // DECAY 1.0 keeps whatever overflow produces circulating in the tank for as long as
        // possible.
        Rig rig (kind, 48000.0f, 1.0f);

        // Full-scale floats overflow inside the tank.
        const float huge = std::numeric_limits<float>::max();
        for (int i = 0; i < 5000; ++i)
        {
            // Every third call flips the sign, so values of both signs at float max reach the
            // tank.
            const float x = (i % 3 == 0) ? -huge : huge;
            const auto [l, r] = rig.run (x, x);
            ASSERT_TRUE (isFinite (l) && isFinite (r)) << i;
        }

        // Whatever overflow left behind, plus explicit infinities and NaNs in ring and filters.
        const float bad[2] { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
        // Poisons every 997th pool position on the channel picked by parity, alternating infinity
        // and NaN in turn.
        for (uint32_t p = 0; p < rig.algo->requiredLength; p += 997u)
            rig.slot().at (p, static_cast<int> (p % 2u)) = bad[(p / 997u) % 2u];
        if (kind == Kind::skynet2)
            rig.skynet2().shelfState[3] = bad[1];
        else
            rig.shimup1().inputHighPassState[1] = bad[1];

        // Finite input again: the output never turns non-finite and settles to the ordinary tail.
        rig.engine().controls.decay.current = 0.0f;
        Noise noise (17);
        float lastPeak = 0.0f;
        double lastSum = 0.0;
        for (int i = 0; i < 48000 * 30; ++i)
        {
            const auto [l, r] = rig.run (noise.next (0.1f), noise.next (0.1f));
            ASSERT_TRUE (isFinite (l) && isFinite (r)) << i;
            // Only the 30th second is measured, so early recovery transients do not count toward
            // the peak or energy.
            if (i >= 48000 * 29)
            {
                lastPeak = std::max ({ lastPeak, std::abs (l), std::abs (r) });
                lastSum += static_cast<double> (l) * l;
            }
        }
        EXPECT_LT (lastPeak, 1.0f);
        // A non-zero sum shows that the algorithm resumed producing sound rather than staying
        // silent after the fault.
        EXPECT_GT (lastSum, 0.0);
        EXPECT_EQ (rig.countState ([] (float v) { return ! isFinite (v); }), 0);
    }
}

TEST (Skynet2Shimup1Faults, UnpreparedSlotPlaysSilence)
{
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
        for (bool withRing : { true, false })
        {
            SCOPED_TRACE (std::string (kindName (kind)) + (withRing ? " ratio 0" : " no ring"));
            Rig rig (kind, 48000.0f, 0.5f);
            auto& s = rig.slot();
            // A zero ratio alone, or a zero ratio together with no ring at all, must both give
            // silence.
            s.rateRatio = 0.0f;
            if (! withRing)
            {
                s.buffer.reset();
                s.bufferLength = 0;
            }
            // Preparing again picks up the zero ratio from the slot, which zeroes the LFO and ramp
            // increments.
            rig.algo->prepare (rig.engine(), rig.slots, 0);
            EXPECT_EQ (s.lfos[0].increment, 0u);
            EXPECT_EQ (s.pitchRamps[0].increment, 0u);

            Noise noise (19);
            for (int i = 0; i < 10000; ++i)
            {
                const auto [l, r] = rig.run (noise.next (0.5f), noise.next (0.5f));
                ASSERT_TRUE (l == 0.0f && r == 0.0f) << i;
            }
        }
}

//==============================================================================
// Ring discipline: what the algorithms read lies inside their pools and inside the segments.

TEST (Skynet2Shimup1Ring, NothingOutsideThePoolIsEverRead)
{
    // The engine clears only the pool of large rings at a switch; fill the rest with NaN and
    // expect the same bits as from a ring of zeros, for longer than the ring takes to turn once.
    for (Kind kind : { Kind::skynet2, Kind::shimup1 })
        for (float rate : { 96000.0f, 192000.0f })
        {
            SCOPED_TRACE (std::string (kindName (kind)) + " at " + std::to_string (rate));
            Rig clean (kind, rate, 0.9f), dirty (kind, rate, 0.9f);
            auto& s = dirty.slot();
            // Fills the whole ring with NaN and then clears only the pool, as the engine does at a
            // switch.
            std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, std::numeric_limits<float>::quiet_NaN());
            s.clearPool (dirty.algo->requiredLength);

            Noise noise (23);
            // Runs half the ring length plus 20000 calls so that the comparison extends past one
            // turn of the ring.
            const uint32_t calls = s.bufferLength / 2u + 20000u;
            for (uint32_t i = 0; i < calls; ++i)
            {
                const float l = noise.next (0.1f), r = noise.next (0.1f);
                const auto a = clean.run (l, r);
                const auto b = dirty.run (l, r);
                // The two outputs are compared as bits, so any NaN that reached the dirty rig's
                // output fails immediately.
                ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "call " << i;
            }
        }
}

namespace
{
struct ReachRow
{
    Kind kind;
    float sampleRate;
    bool crossesIntoNextSegment;
};
} // namespace

TEST (Skynet2Shimup1Ring, ModulatedReadsAtFullSwing)
{
    // SKYNET2 keeps its documented reach into the following segment above about 68 kHz; SHIMUP1's
    // transfers stay inside their segments at any rate (the limit acts only above about 790 kHz).
    const ReachRow rows[] {
        { Kind::skynet2, 44100.0f, false }, { Kind::skynet2, 48000.0f, false }, { Kind::skynet2, 96000.0f, true },
        { Kind::skynet2, 192000.0f, true }, { Kind::shimup1, 48000.0f, false }, { Kind::shimup1, 192000.0f, false },
        { Kind::shimup1, 1536000.0f, false },
    };
    constexpr float poison = 1.0e30f; // everything after the read segment, finite so nothing is cleared

    for (const auto& row : rows)
    {
        Rig rig (row.kind, row.sampleRate, 0.5f);
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE (std::string (kindName (row.kind)) + " at " + std::to_string (row.sampleRate) + ", transfer " + std::to_string (k));
            // Read segment and written segment: SKYNET2 D12+k -> D4+k, SHIMUP1 D4+2k -> D5+2k.
            const bool sky = row.kind == Kind::skynet2;
            // The segment read by each modulated transfer and the segment it writes, as named in
            // the comment above.
            const DelaySegment& from = sky ? rig.skynet2().modulatedHead[k] : rig.shimup1().modulatedHead[k];
            const DelaySegment& to = sky ? rig.skynet2().modulatedTail[k] : rig.shimup1().modulatedTail[k];

            rig.clearRing();
            // Poison goes at every pool position after the read segment. nextCall places it where
            // the coming call will see it after the ring turns.
            for (uint32_t p = from.end + 1u; p < rig.algo->requiredLength; ++p)
                for (int ch = 0; ch < 2; ++ch)
                    rig.nextCall (p, ch) = poison;
            for (auto& lfo : rig.slot().lfos)
                lfo.value = 65535.0f * lfo.depth; // the largest value a tick gives

            // One call with silent input and the ring otherwise clear: anything at to.start must
            // have come from a read past from.end.
            rig.run (0.0f, 0.0f);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float copied = rig.slot().at (to.start, ch);
                // A magnitude above 1 can only come from the 1e30 poison, so a read past the
                // segment shows up unmistakably.
                if (row.crossesIntoNextSegment)
                    EXPECT_GT (std::abs (copied), 1.0f) << ch;
                else
                    EXPECT_EQ (copied, 0.0f) << ch;
            }
        }
    }
}

//==============================================================================
// Through the processor: determinism and block-size independence.

TEST (Skynet2Shimup1Engine, FreshEnginesAgreeBitForBitAtAnyBlockSize)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto render = [rate] (int blockSize) {
                    UvoProcessor processor;
            // Values assigned to the four algorithm parameters, one per slot; convertTo0to1 maps
            // each to the normalised value the host API expects.
            const float selection[4] { 5.0f, 6.0f, 6.0f, 5.0f };
            for (int i = 0; i < 4; ++i)
            {
                auto* p = processor.apvts.getParameter (algorithmIds[i]);
                p->setValueNotifyingHost (p->convertTo0to1 (selection[i]));
            }
            // The channel layout and rate are set before prepareToPlay, so the processor prepares
            // with the block size under test.
            processor.setPlayConfigDetails (2, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);

            Noise noise (29);
            // Two seconds per render; with 17-frame blocks the total is not a multiple of 17, so
            // the last block is shorter.
            const int total = static_cast<int> (rate) * 2;
            std::vector<float> out;
            out.reserve (static_cast<size_t> (total) * 2);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int done = 0; done < total; done += blockSize)
            {
                const int n = std::min (blockSize, total - done);
                // Resizes to the frames left while avoiding reallocation, so the short final block
                // still reuses the buffer.
                buffer.setSize (2, n, false, false, true);
                for (int i = 0; i < n; ++i)
                {
                    buffer.setSample (0, i, noise.next (0.1f));
                    buffer.setSample (1, i, noise.next (0.1f));
                }
                processor.processBlock (buffer, midi);
                for (int i = 0; i < n; ++i)
                {
                    out.push_back (buffer.getSample (0, i));
                    out.push_back (buffer.getSample (1, i));
                }
            }
            return out;
        };

        // Two fresh 512-frame renders check determinism; the 17-frame render checks that the block
        // size does not change a single bit.
        const auto a = render (512);
        const auto b = render (512);
        const auto c = render (17);
        ASSERT_EQ (a.size(), b.size());
        ASSERT_EQ (a.size(), c.size());
        EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (a.data(), c.data(), a.size() * sizeof (float)), 0);
    }
}
