// The lane types against the scalar code they stand for: every operation on every pair of special
// values (the offset conversion on the offsets it is meant for), bit for bit, with flush-to-zero and
// denormals-are-zero off (as in the tests) and on (as in processBlock). A lane operation that differs
// from its scalar form in one bit changes the sound.
#include "dsp/OnePoleSmoothing.h"
#include "dsp/SampleHygiene.h"
#include "dsp/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace corvantis;

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float fromBits (uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

/** NaN (two payloads, both signs), both infinities, subnormals, both zeros, the smallest normal, the
    largest float, and ordinary values whose products and quotients leave the normal range. */
std::vector<float> specialValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float smallestSubnormal = std::numeric_limits<float>::denorm_min();
    const float largestSubnormal = fromBits (0x007fffffu);
    static const volatile float table[] { std::numeric_limits<float>::quiet_NaN(), fromBits (0xffc00000u), fromBits (0x7fc12345u),
                                          inf, -inf, smallestSubnormal, -smallestSubnormal, largestSubnormal, -largestSubnormal,
                                          0.0f, -0.0f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, 1.0f, 0.75f, -1.5f, 3.0e-20f };
    // Read through volatile, so no scalar reference is folded at compile time under other rules.
    std::vector<float> values;
    for (const volatile float& x : table)
        values.push_back (static_cast<float> (x));
    return values;
}

std::string describe (float a, float b)
{
    char text[80];
    std::snprintf (text, sizeof text, "a = %g (0x%08x), b = %g (0x%08x)", a, bitsOf (a), b, bitsOf (b));
    return text;
}

/** The four lanes of a FramePairLanes, in address order. */
std::array<float, 4> lanesOf (FramePairLanes x)
{
    std::array<float, 4> out {};
    x.storeFrame (out.data());
    return out;
}

/** Runs body once with the CPU's denormal handling as it is and once with it off, as in processBlock. */
template <typename Body>
void inBothDenormalModes (Body&& body)
{
    for (bool noDenormals : { false, true })
    {
        SCOPED_TRACE (noDenormals ? "flush-to-zero on" : "flush-to-zero off");
        std::optional<juce::ScopedNoDenormals> mode;
        if (noDenormals)
            mode.emplace();
        body();
    }
}

// One row per two-operand lane operation: the two-lane form, the four-lane form where there is one,
// and the scalar operation each lane stands for.
struct BinaryRow
{
    const char* name;
    StereoLanes (*stereo) (StereoLanes, StereoLanes);
    FramePairLanes (*pair) (FramePairLanes, FramePairLanes);
    float (*scalar) (float, float);
};

const BinaryRow binaryRows[] {
    { "+", [] (StereoLanes a, StereoLanes b) { return a + b; }, [] (FramePairLanes a, FramePairLanes b) { return a + b; }, [] (float a, float b) { return a + b; } },
    { "-", [] (StereoLanes a, StereoLanes b) { return a - b; }, [] (FramePairLanes a, FramePairLanes b) { return a - b; }, [] (float a, float b) { return a - b; } },
    { "*", [] (StereoLanes a, StereoLanes b) { return a * b; }, [] (FramePairLanes a, FramePairLanes b) { return a * b; }, [] (float a, float b) { return a * b; } },
    { "/", [] (StereoLanes a, StereoLanes b) { return a / b; }, nullptr, [] (float a, float b) { return a / b; } },
    { "minimum", StereoLanes::minimum, FramePairLanes::minimum, [] (float a, float b) { return a < b ? a : b; } },
    { "maximum", StereoLanes::maximum, nullptr, [] (float a, float b) { return a > b ? a : b; } },
};

// One row per one-operand operation: a lane's result against the scalar function it stands for.
struct UnaryRow
{
    const char* name;
    StereoLanes (*stereo) (StereoLanes);
    FramePairLanes (*pair) (FramePairLanes);
    float (*scalar) (float);
};

const UnaryRow unaryRows[] {
    { "cleaned", [] (StereoLanes x) { return x.cleaned(); }, [] (FramePairLanes x) { return x.cleaned(); }, cleanStored },
    { "flushed", [] (StereoLanes x) { return x.flushed(); }, [] (FramePairLanes x) { return x.flushed(); }, flushSubnormal },
    { "storeCleaned", [] (StereoLanes x)
      {
          float first[2], second[2];
          StereoLanes::storeCleaned (x, first, StereoLanes::both (1.0f), second);
          return StereoLanes::loadFrame (first);
      },
      [] (FramePairLanes x)
      {
          float first[4], second[4];
          FramePairLanes::storeCleaned (FramePairLanes::both (1.0f), first, x, second);
          return FramePairLanes::loadFrame (second);
      },
      cleanStored },
    // Moving a lane in and out keeps every bit, NaN payloads included.
    { "loadFrame/storeFrame", [] (StereoLanes x)
      {
          float frame[2];
          x.storeFrame (frame);
          return StereoLanes::loadFrame (frame);
      },
      [] (FramePairLanes x)
      {
          float frames[4];
          x.storeFrame (frames);
          return FramePairLanes::loadFrame (frames);
      },
      [] (float x) { return x; } },
};

TEST (Lanes, TwoOperandOperationsMatchTheScalarOnEveryLane)
{
    const auto values = specialValues();
    inBothDenormalModes ([&]
    {
        for (const auto& row : binaryRows)
            for (float a : values)
                for (float b : values)
                {
                    SCOPED_TRACE (std::string (row.name) + ": " + describe (a, b));
                    // Left lane a op b, right lane b op a.
                    const auto result = row.stereo (StereoLanes::of (a, b), StereoLanes::of (b, a));
                    EXPECT_EQ (bitsOf (result.left()), bitsOf (row.scalar (a, b)));
                    EXPECT_EQ (bitsOf (result.right()), bitsOf (row.scalar (b, a)));

                    if (row.pair == nullptr)
                        continue;
                    const float x[4] { a, b, b, a };
                    const float y[4] { b, a, a, -b };
                    const auto lanes = lanesOf (row.pair (FramePairLanes::loadFrame (x), FramePairLanes::loadFrame (y)));
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ (bitsOf (lanes[static_cast<size_t> (k)]), bitsOf (row.scalar (x[k], y[k]))) << "four lanes, lane " << k;
                }
    });
}

TEST (Lanes, HygieneAndMovesMatchTheScalarFunctionsOnEveryLane)
{
    const auto values = specialValues();
    inBothDenormalModes ([&]
    {
        for (const auto& row : unaryRows)
            for (float a : values)
                for (float b : values)
                {
                    SCOPED_TRACE (std::string (row.name) + ": " + describe (a, b));
                    const auto result = row.stereo (StereoLanes::of (a, b));
                    EXPECT_EQ (bitsOf (result.left()), bitsOf (row.scalar (a)));
                    EXPECT_EQ (bitsOf (result.right()), bitsOf (row.scalar (b)));

                    if (row.pair == nullptr)
                        continue;
                    const float x[4] { a, b, -b, a };
                    const auto lanes = lanesOf (row.pair (FramePairLanes::loadFrame (x)));
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ (bitsOf (lanes[static_cast<size_t> (k)]), bitsOf (row.scalar (x[k]))) << "four lanes, lane " << k;
                }
    });
}

TEST (Lanes, FinitenessMovesSplittingAndTheOnePoleStepMatchTheScalar)
{
    const auto values = specialValues();
    inBothDenormalModes ([&]
    {
        for (float a : values)
            for (float b : values)
            {
                SCOPED_TRACE (describe (a, b));
                EXPECT_EQ (StereoLanes::of (a, b).bothFinite(), isFiniteSample (a) && isFiniteSample (b));

                // Every way in and out of the two lanes keeps every bit, NaN payloads included.
                float pairArray[2];
                StereoLanes::of (a, b).storePair (pairArray);
                for (const auto loaded : { StereoLanes::loadPair (pairArray), StereoLanes::loadPair (&pairArray[0], &pairArray[1]),
                                           StereoLanes::loadPair (a, b), StereoLanes::pick (StereoLanes::both (a), StereoLanes::both (b)) })
                {
                    EXPECT_EQ (bitsOf (loaded.left()), bitsOf (a));
                    EXPECT_EQ (bitsOf (loaded.right()), bitsOf (b));
                }
                const auto both = StereoLanes::both (a);
                EXPECT_EQ (bitsOf (both.left()), bitsOf (a));
                EXPECT_EQ (bitsOf (both.right()), bitsOf (a));
                for (float lane : lanesOf (FramePairLanes::both (b)))
                    EXPECT_EQ (bitsOf (lane), bitsOf (b));

                // A pair of frames in address order, swapped, and split back into its frames.
                const float frames[4] { a, b, -a, -b };
                const auto pair = FramePairLanes::loadFrame (frames);
                const auto swapped = FramePairLanes::loadSwapped (frames);
                const auto lower = pair.lower(), upper = pair.upper();
                EXPECT_EQ (bitsOf (lower.left()), bitsOf (a));
                EXPECT_EQ (bitsOf (lower.right()), bitsOf (b));
                EXPECT_EQ (bitsOf (upper.left()), bitsOf (-a));
                EXPECT_EQ (bitsOf (upper.right()), bitsOf (-b));
                const auto swappedLanes = lanesOf (swapped);
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ (bitsOf (swappedLanes[static_cast<size_t> (k)]), bitsOf (frames[(k + 2) % 4])) << "swapped, lane " << k;

                // Left lanes of the first operand, right lanes of the second; lanes gathered one by one.
                const float others[4] { b, -a, -b, a };
                const auto picked = lanesOf (FramePairLanes::pick (pair, FramePairLanes::loadFrame (others)));
                const auto gathered = lanesOf (FramePairLanes::fromEach ([&] (int k) { return others[k]; }));
                const auto stereoGathered = StereoLanes::fromEach ([&] (int k) { return frames[k]; });
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_EQ (bitsOf (picked[static_cast<size_t> (k)]), bitsOf (k % 2 == 0 ? frames[k] : others[k])) << "pick, lane " << k;
                    EXPECT_EQ (bitsOf (gathered[static_cast<size_t> (k)]), bitsOf (others[k])) << "fromEach, lane " << k;
                }
                EXPECT_EQ (bitsOf (stereoGathered.left()), bitsOf (a));
                EXPECT_EQ (bitsOf (stereoGathered.right()), bitsOf (b));

                // The one-pole step with every value as coefficient too.
                for (float c : values)
                {
                    const auto step = smoothOnePole (StereoLanes::of (a, b), StereoLanes::of (b, c), StereoLanes::of (c, a));
                    EXPECT_EQ (bitsOf (step.left()), bitsOf (smoothOnePole (a, b, c))) << "coefficient " << c;
                    EXPECT_EQ (bitsOf (step.right()), bitsOf (smoothOnePole (b, c, a))) << "coefficient " << c;
                }
            }
    });
}

// The offsets of an interpolated read: truncated toward zero as int32, read as uint32 and back to float,
// as static_cast<uint32_t> (static_cast<int32_t> (m)) and static_cast<float> of that. The offsets the
// algorithms form lie in 0 .. 2^31 - 1; a negative one takes the lane-by-lane way back to float.
TEST (Lanes, TruncatedOffsetsMatchTheScalarConversions)
{
    std::vector<float> offsets { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), FLT_MIN, 0.75f, 1.0f, 1.5f, 137.999f,
                                 16777215.0f, 16777216.0f, 2147483520.0f, -1.5f, -0.75f, -2147483648.0f };
    inBothDenormalModes ([&]
    {
        for (float a : offsets)
            for (float b : offsets)
            {
                SCOPED_TRACE (describe (a, b));
                const float x[4] { a, b, b, a };
                uint32_t expected[4];
                for (int k = 0; k < 4; ++k)
                    expected[k] = static_cast<uint32_t> (static_cast<int32_t> (x[k]));

                uint32_t stereoWhole[2];
                const auto stereo = StereoLanes::of (a, b).truncated (stereoWhole);
                uint32_t pairWhole[4];
                const auto pair = lanesOf (FramePairLanes::loadFrame (x).truncated (pairWhole));
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_EQ (pairWhole[k], expected[k]) << "four lanes, lane " << k;
                    EXPECT_EQ (bitsOf (pair[static_cast<size_t> (k)]), bitsOf (static_cast<float> (expected[k]))) << "four lanes, lane " << k;
                }
                EXPECT_EQ (stereoWhole[0], expected[0]);
                EXPECT_EQ (stereoWhole[1], expected[1]);
                EXPECT_EQ (bitsOf (stereo.left()), bitsOf (static_cast<float> (expected[0])));
                EXPECT_EQ (bitsOf (stereo.right()), bitsOf (static_cast<float> (expected[1])));
            }
    });
}

TEST (Lanes, AnyEqualsFindsAValueInEveryPosition)
{
    const uint32_t table[8] { 0u, 7u, 0x7fffffffu, 0x80000000u, 180u, 0xffffffffu, 46719u, 3u };
    for (uint32_t x : { 0u, 7u, 0x7fffffffu, 0x80000000u, 180u, 0xffffffffu, 46719u, 3u, 1u, 46720u, 0xfffffffeu })
        EXPECT_EQ (anyEquals (table, x), std::find (std::begin (table), std::end (table), x) != std::end (table)) << x;
}

} // namespace
