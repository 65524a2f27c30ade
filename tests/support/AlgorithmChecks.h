#pragma once

// Checks that more than one algorithm's tests run: each takes the algorithm's own worked numbers.
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ReferenceModels.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/**
    firstMismatch over 1.5 s: 0.4 s of noise, then silence, with DECAY moving evenly from
    `decayFrom` to `decayTo`.
*/
template <typename Algo, typename Reference>
int64_t firstMismatchWithNoiseBurst (Solo<Algo>& rig, Reference& reference, double rate, float decayFrom, float decayTo)
{
    RandomNoise noise (5, 0.5f);
    const auto frames = static_cast<size_t> (rate * 1.5);
    const auto burst = static_cast<size_t> (rate * 0.4);
    return firstMismatch (
        rig, reference, frames,
        [&] (size_t n) { return decayFrom + (decayTo - decayFrom) * static_cast<float> (n) / static_cast<float> (frames); },
        [&] (size_t n) {
            const float l = n < burst ? noise.next() : 0.0f;
            const float r = n < burst ? noise.next() : 0.0f;
            return std::pair { l, r };
        });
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
/** LFOs 0 to 3 as a prepare at `rate` sets them up: increments trunc (C / r), depths r x D / 2^16, the four phase offsets. */
inline void expectLfoSetUp (const AlgoSlot& slot, float rate, uint32_t increment02, uint32_t increment13, float depth02, float depth13)
{
    const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
    const float r = rate / 48000.0f;
    for (int k = 0; k < 4; ++k)
    {
        const auto& lfo = slot.lfos[k];
        EXPECT_EQ (lfo.increment, k % 2 == 0 ? increment02 : increment13) << "LFO " << k;
        EXPECT_EQ (lfo.phaseOffset, offsets[k]) << "LFO " << k;
        EXPECT_EQ (lfo.depth, (r * (k % 2 == 0 ? depth02 : depth13)) * 1.52587890625e-05f) << "LFO " << k;
    }
}

/** After the first call each LFO has ticked once: value = sine ((offset + increment) >> 16) x depth. */
template <typename Algo>
void expectFirstLfoTick (Solo<Algo>& rig)
{
    rig.process (0.0f, 0.0f);
    const uint32_t offsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
    for (int k = 0; k < 4; ++k)
    {
        const auto& lfo = rig.slot().lfos[k];
        EXPECT_EQ (lfo.value, static_cast<float> (referenceSine ((offsets[k] + lfo.increment) >> 16)) * lfo.depth) << "LFO " << k;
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

/** A SKYNET tank's worked first impulse value: the branch all-passes cancel until D4 delivers. */
struct TankImpulseRow
{
    float rate;
    int d4;
    double decayScale, outputGain, diffuserInput; // diffuserInput: share of x in the diffusers' input
};

template <typename Algo>
void checkTankImpulse (const TankImpulseRow& row)
{
    SCOPED_TRACE (row.rate);
    const double decay = 0.5;
    Solo<Algo> rig (row.rate, static_cast<float> (decay));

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
} // namespace testsupport

} // namespace corvantis
