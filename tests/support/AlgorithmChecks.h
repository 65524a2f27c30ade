#pragma once

// Checks that more than one algorithm's tests run: each takes the algorithm's own worked numbers.
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ReferenceModels.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/** A fresh instance's required length at each rate. */
template <typename Algo>
void expectRequiredLengths (std::initializer_list<std::pair<double, uint32_t>> rows)
{
    for (const auto& [rate, required] : rows)
    {
        SCOPED_TRACE (rate);
        Solo<Algo> rig (rate);
        EXPECT_EQ (rig.algo->requiredLength, required);
    }
}

/**
    At 44.1, 48 and 96 kHz the algorithm plays bit for bit as its plain model (built from the rate
    ratio) for 1.5 s: 0.4 s of noise, then silence, with DECAY moving evenly from 0.3 to 0.95.
*/
template <typename Algo, typename Reference>
void expectMatchesThePlainModel()
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Solo<Algo> rig (rate);
        Reference reference (rig.engine().rateRatio);
        RandomNoise noise (5, 0.5f);
        const auto frames = static_cast<size_t> (rate * 1.5);
        const auto burst = static_cast<size_t> (rate * 0.4);
        const auto mismatch = firstMismatch (
            rig, reference, frames, [&] (size_t n) { return 0.3f + (0.95f - 0.3f) * static_cast<float> (n) / static_cast<float> (frames); },
            [&] (size_t n) {
                const float l = n < burst ? noise.next() : 0.0f;
                const float r = n < burst ? noise.next() : 0.0f;
                return std::pair { l, r };
            });
        EXPECT_EQ (mismatch, -1);
    }
}

/**
    An impulse on one input into a fresh slot at 48 kHz and DECAY 0.5, then noise on that input
    only: silence until `firstCall`, then the worked first value (`value` as worked out by hand,
    `formula` the same path in single precision), and never anything on the other output.
*/
template <typename Algo>
void checkFirstImpulse (int firstCall, float value, float formula)
{
    for (int channel : { 0, 1 })
    {
        SCOPED_TRACE (channel == 0 ? "left input" : "right input");
        Solo<Algo> rig (48000.0, 0.5f);
        RandomNoise noise (3, 0.5f);
        const int other = 1 - channel;
        bool otherSilent = true;
        for (int n = 0; n < 72000; ++n)
        {
            float in[2] { 0.0f, 0.0f };
            in[channel] = n == 0 ? 1.0f : (n > firstCall ? noise.next() : 0.0f);
            const auto [l, r] = rig.process (in[0], in[1]);
            const float out[2] { l, r };

            if (n < firstCall)
                ASSERT_EQ (out[channel], 0.0f) << "call " << n;
            else if (n == firstCall)
            {
                EXPECT_FLOAT_EQ (out[channel], value);
                EXPECT_EQ (out[channel], formula);
            }
            otherSilent = otherSilent && out[other] == 0.0f;
        }
        EXPECT_TRUE (otherSilent) << "input " << channel << " reached the other output";
    }
}

/** A rate's required length and LFO set-up: increments trunc (C / r) by hand, depths r x D in frames. */
struct LengthAndLfoRow
{
    float sampleRate;
    uint32_t requiredLength;
    uint32_t increment02, increment13;
    float depthFrames02, depthFrames13;
};

/** A one-pole coefficient of Algo with its corner in Hz, checked against 1 - exp (-2 pi f / fs) in double. */
template <typename Algo>
struct OnePoleRow
{
    float Algo::*coefficient;
    double hz, tolerance;
};

/**
    Per row, a fresh instance's required length, LFOs 0 to 3 (phase offsets, increments and
    depths) and its one-pole coefficients.
*/
template <typename Algo>
void checkLengthsLfosAndOnePoles (std::initializer_list<LengthAndLfoRow> rows, std::initializer_list<OnePoleRow<Algo>> onePoles)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        Solo<Algo> rig (row.sampleRate);
        EXPECT_EQ (rig.algo->requiredLength, row.requiredLength);
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.phaseOffset, lfoPhaseOffsets[k]) << k;
            EXPECT_EQ (lfo.increment, k % 2 == 0 ? row.increment02 : row.increment13) << k;
            EXPECT_FLOAT_EQ (lfo.depth * 65536.0f, k % 2 == 0 ? row.depthFrames02 : row.depthFrames13) << k;
        }
        for (const auto& onePoleRow : onePoles)
            EXPECT_NEAR ((*rig.algo).*onePoleRow.coefficient, onePole (onePoleRow.hz, row.sampleRate), onePoleRow.tolerance) << onePoleRow.hz << " Hz";
    }
}

/**
    A second prepare at the same rate keeps the ring, the write index, the LFOs, the ramps, the
    layout and the taps; what it clears outside the ring each algorithm's test checks itself.
*/
template <typename Algo>
void expectPrepareKeepsTheSlot (Solo<Algo>& rig)
{
    auto& s = rig.slot();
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

    rig.reprepare();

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
}

/**
    After half a second of noise at DECAY 0.7, with the filters running (the first of
    `filterStates (algo)` non-zero), a second prepare keeps the slot and zeroes every filter state.
*/
template <typename Algo, typename FilterStates>
void expectPrepareKeepsTheSlotAndClears (FilterStates filterStates)
{
    Solo<Algo> rig (48000.0, 0.7f);
    LcgNoise noise (5);
    for (int i = 0; i < 24000; ++i)
        rig.process (noise.next (0.1f), noise.next (0.1f));
    const std::vector<float*> states = filterStates (*rig.algo);
    ASSERT_NE (*states.front(), 0.0f);

    expectPrepareKeepsTheSlot (rig);
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ (*states[i], 0.0f) << i;
}

/**
    The modulated transfers of SKYNET2 and SHIMUP1 at full swing: with every LFO at its largest
    value and everything after the read segment poisoned, the first frame copied into the written
    segment shows whether the read reached into the following segment.
*/
template <typename Algo>
void checkModulatedReach (float sampleRate, bool crossesIntoNextSegment)
{
    constexpr float poison = 1.0e30f; // finite, so nothing is cleared
    Solo<Algo> rig (sampleRate, 0.5f);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (std::to_string (sampleRate) + " Hz, transfer " + std::to_string (k));
        const DelaySegment& from = rig.algo->modulatedHead[k];
        const DelaySegment& to = rig.algo->modulatedTail[k];

        rig.fillRing (0.0f);
        for (uint32_t p = from.end + 1u; p < rig.algo->requiredLength; ++p)
            for (int ch = 0; ch < 2; ++ch)
                rig.nextCall (p, ch) = poison;
        for (auto& lfo : rig.slot().lfos)
            lfo.value = 65535.0f * lfo.depth; // the largest value a tick gives

        rig.process (0.0f, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float copied = rig.at (to.start, ch);
            if (crossesIntoNextSegment)
                EXPECT_GT (std::abs (copied), 1.0f) << ch;
            else
                EXPECT_EQ (copied, 0.0f) << ch;
        }
    }
}

/** A SKYNET tank's worked layout at one rate; empty lengths or taps: not worked out for this rate. */
struct TankLayoutRow
{
    float rate;
    uint32_t required;
    std::vector<uint32_t> lengths;
    std::vector<uint32_t> taps;
};

/** Per row, the required length, `segmentCount` segments and five taps, and the worked lengths. */
template <typename Algo>
void checkTankLayout (uint32_t segmentCount, std::initializer_list<TankLayoutRow> rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        Solo<Algo> rig (row.rate);
        const auto& a = *rig.algo;
        EXPECT_EQ (a.requiredLength, row.required);
        EXPECT_EQ (a.segmentCount, segmentCount);
        ASSERT_EQ (a.tapCount, 5u);
        for (size_t i = 0; i < row.lengths.size(); ++i)
            EXPECT_EQ (a.segments[i]->length, row.lengths[i]) << "D" << i;
        for (size_t i = 0; i < row.taps.size(); ++i)
            EXPECT_EQ (a.taps[i]->length, row.taps[i]) << "T" << i;
    }
}

/** The gains behind a SKYNET tank's first impulse value; diffuserInput: share of x in the diffusers' input. */
struct TankGains
{
    double decayScale, outputGain, diffuserInput;
};

/** A SKYNET tank's worked first impulse value at one rate: the branch all-passes cancel until D4 (`d4` frames) delivers. */
template <typename Algo>
void checkTankImpulseAt (float rate, int d4, const TankGains& gains)
{
    SCOPED_TRACE (rate);
    const double decay = 0.5;
    Solo<Algo> rig (rate, static_cast<float> (decay));

    const double a = 1.0 - 0.92 * decay;
    const double g = (0.6375 * decay + 0.3625) * gains.decayScale;
    // Four form-A all-passes on an empty ring each pass -0.6 x; D4 stores that first s.
    const double s0 = 0.1296 * gains.diffuserInput * a;
    const double expected = gains.outputGain * g * 0.64 * s0;

    int firstNonZero = -1;
    for (int n = 0; n <= d4 && firstNonZero < 0; ++n)
    {
        rig.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f);
        if (rig.left() != 0.0f || rig.right() != 0.0f)
            firstNonZero = n;
    }
    ASSERT_EQ (firstNonZero, d4);
    EXPECT_NEAR (rig.left(), expected, 1.0e-5 * expected);
    EXPECT_NEAR (rig.right(), expected, 1.0e-5 * expected);
}

/** The same at 48 and 44.1 kHz, where the tank's D4 is 6039 and 5549 frames long. */
template <typename Algo>
void checkTankImpulse (const TankGains& gains)
{
    checkTankImpulseAt<Algo> (48000.0f, 6039, gains);
    checkTankImpulseAt<Algo> (44100.0f, 5549, gains);
}

/** LFO increments at one rate, trunc (C / r) by hand for LFOs 0 and 2, and for 1 and 3. */
struct LfoIncrementRow
{
    float rate;
    uint32_t increment02, increment13;
};

/**
    Per row, LFOs 0 to 3 as a prepare sets them up (the increments, depths r x D / 2^16 and the
    four phase offsets); after the first call each has ticked once: value = sine ((offset +
    increment) >> 16) x depth.
*/
template <typename Algo>
void expectLfoSetUpAndFirstTick (std::initializer_list<LfoIncrementRow> rows, float depth02, float depth13)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rate);
        Solo<Algo> rig (row.rate);
        const float r = row.rate / 48000.0f;
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.increment, k % 2 == 0 ? row.increment02 : row.increment13) << "LFO " << k;
            EXPECT_EQ (lfo.phaseOffset, lfoPhaseOffsets[k]) << "LFO " << k;
            EXPECT_EQ (lfo.depth, (r * (k % 2 == 0 ? depth02 : depth13)) * 1.52587890625e-05f) << "LFO " << k;
        }

        rig.process (0.0f, 0.0f);
        for (int k = 0; k < 4; ++k)
        {
            const auto& lfo = rig.slot().lfos[k];
            EXPECT_EQ (lfo.value, static_cast<float> (referenceSine ((lfoPhaseOffsets[k] + lfo.increment) >> 16)) * lfo.depth) << "LFO " << k;
        }
    }
}

/** A SKYNET tank widens mono input: left and right differ by more than a tenth of the left's level. */
template <typename Algo>
void expectMonoInputWidens()
{
    Solo<Algo> rig (48000.0, 0.5f);
    SignedLcgNoise noise;
    double difference = 0.0, total = 0.0;
    for (int n = 0; n < 24000; ++n)
    {
        const float x = 0.1f * noise.next();
        rig.process (x, x);
        difference += std::abs (rig.left() - rig.right());
        total += std::abs (rig.left());
    }
    EXPECT_GT (difference, 0.1 * total);
}

/**
    A SKYNET tank's modulated reads stay before the position they overwrite: with the LFOs at
    their peak, a read offset of r^2 D frames passes T4 from about 68 kHz up; everything beyond T4
    is a value stored earlier and must not be copied again.
*/
template <typename Algo>
void expectModulatedReadsStayBeforeTheirStore()
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        Solo<Algo> rig (rate, 0.5f);
        const uint32_t tap = rig.algo->modulationTap.length;

        for (const DelaySegment* seg : { &rig.algo->branch1Long, &rig.algo->branch2Long })
            for (uint32_t p = seg->start + tap; p < seg->end; ++p) // after the next turn: T4 + 1 .. end
                for (int ch = 0; ch < 2; ++ch)
                    rig.at (p, ch) = 1.0f;

        for (int j = 0; j < 4; ++j)
            rig.slot().lfos[j].value = 65535.0f * rig.slot().lfos[j].depth;

        rig.process (0.0f, 0.0f);

        for (const DelaySegment* seg : { &rig.algo->branch1Long, &rig.algo->branch2Long })
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (rig.at (seg->start + tap, ch), 0.0f) << "segment at " << seg->start << " channel " << ch;
    }
}

/**
    A prepare clears exactly the state that `clearByHand` clears: after it, the reprepared
    instance plays bit for bit as one whose state was cleared by hand.
*/
template <typename Algo, typename Clear>
void expectPrepareClearsOnly (Clear clearByHand)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        Solo<Algo> reprepared (rate, 0.7f), reference (rate, 0.7f);
        SignedLcgNoise n1, n2;
        for (int i = 0; i < 30000; ++i)
        {
            reprepared.process (0.1f * n1.next(), 0.1f * n1.next());
            reference.process (0.1f * n2.next(), 0.1f * n2.next());
        }

        reprepared.reprepare();
        clearByHand (*reference.algo);

        for (int i = 0; i < 30000; ++i)
        {
            reprepared.process (0.1f * n1.next(), 0.1f * n1.next());
            reference.process (0.1f * n2.next(), 0.1f * n2.next());
            ASSERT_EQ (reprepared.left(), reference.left()) << "call " << i;
            ASSERT_EQ (reprepared.right(), reference.right()) << "call " << i;
        }
    }
}

/** Ramp 0's increment per rate (negative: the read head falls behind), and that a prepare renews only the increment. */
template <typename Algo>
void expectRampIncrements (std::initializer_list<std::pair<float, int64_t>> rows)
{
    for (const auto& [rate, increment] : rows)
    {
        SCOPED_TRACE (rate);
        Solo<Algo> rig (rate, 0.5f);
        auto& ramp = rig.slot().pitchRamps[0];
        EXPECT_EQ (ramp.increment, static_cast<uint32_t> (increment));

        // A ramp left by another algorithm runs on from there.
        ramp.phaseOffset = 0x12345678u;
        ramp.phase = 0x9ABCDEF0u;
        ramp.position = 123.0f;
        rig.reprepare();
        EXPECT_EQ (ramp.phaseOffset, 0x12345678u);
        EXPECT_EQ (ramp.phase, 0x9ABCDEF0u);
        EXPECT_EQ (ramp.position, 123.0f);
    }
}

/** At 48 kHz ramp 0's position moves `step` frames per call, wrapping at 4096. */
template <typename Algo>
void expectRampSteps (double step)
{
    Solo<Algo> rig (48000.0f, 0.5f);
    double expected = 0.0;
    for (int n = 0; n < 10000; ++n)
    {
        rig.process (0.0f, 0.0f);
        expected = std::fmod (expected + step + 4096.0, 4096.0);
        ASSERT_EQ (rig.slot().pitchRamps[0].position, expected) << "call " << n;
    }
}

/** Levels in dB of each second of a run at `rate`: a second of noise peaking at `level`, then silence, `seconds` long in all. */
template <typename Algo>
std::vector<double> secondsAfterABurst (Solo<Algo>& rig, double rate, float level, int seconds)
{
    XorshiftNoise noise (1234);
    LevelTrack track (rate, 1.0);
    const int second = static_cast<int> (rate);
    for (int n = 0; n < seconds * second; ++n)
    {
        const float a = n < second ? level : 0.0f;
        const auto [l, r] = rig.process (noise.next (a), noise.next (a));
        track.add (l, r);
    }
    return track.levels;
}

/** One channel of a 0.25 amplitude 800 Hz sine through the algorithm at 48 kHz, seconds 2 to 6. */
template <typename Algo>
std::vector<float> render800HzSine (int channel)
{
    constexpr double rate = 48000.0;
    Solo<Algo> rig (rate, 0.5f);
    std::vector<float> out;
    for (int i = 0; i < 6 * 48000; ++i)
    {
        const float x = 0.25f * static_cast<float> (std::sin (2.0 * M_PI * 800.0 * i / rate));
        rig.process (x, x);
        if (i >= 2 * 48000)
            out.push_back (channel == 0 ? rig.left() : rig.right());
    }
    return out;
}

/** Level in dB at f of a run at 48 kHz (Hann-windowed Goertzel). */
inline double levelAt (const std::vector<float>& x, double f) { return 10.0 * std::log10 (hannGoertzelPower (x, f, 48000.0) + 1e-300); }

/** Where a shimmer on the SKYNET1 tank puts an 800 Hz sine: its octave and the octave beyond, each with a bin between octaves. */
struct OctaveBins
{
    double octave, besideOctave, next, besideNext;
};

/**
    On each channel the octave stands 30 dB above its neighbour bin and above SKYNET1's own level
    there; the octave beyond stands 15 dB above its neighbour but below the octave.
*/
template <typename Algo>
void expectOctaveEnergy (const OctaveBins& bins)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel == 0 ? "left" : "right");
        const auto plain = render800HzSine<AlgoSkynet1> (channel);
        const auto shifted = render800HzSine<Algo> (channel);
        EXPECT_GT (levelAt (shifted, bins.octave), levelAt (shifted, bins.besideOctave) + 30.0);
        EXPECT_GT (levelAt (shifted, bins.octave), levelAt (plain, bins.octave) + 30.0);
        EXPECT_GT (levelAt (shifted, bins.next), levelAt (shifted, bins.besideNext) + 15.0);
        EXPECT_LT (levelAt (shifted, bins.next), levelAt (shifted, bins.octave));
    }
}

/** The boost one-pole of SHIMUP2 and SHIMDOWN at 48 and 44.1 kHz: 1 - exp (-2 pi 1860 / (r 48000)). */
template <typename Algo>
void expectWorkedBoostCoefficient()
{
    for (auto [rate, boost] : { std::pair { 48000.0f, 0.21610f }, std::pair { 44100.0f, 0.23280f } })
    {
        Solo<Algo> rig (rate);
        EXPECT_NEAR (rig.algo->boostCoefficient, boost, 1e-5f) << rate;
    }
}
} // namespace testsupport

} // namespace corvantis
