// CELL (AlgoRoom): worked lengths, the first sample of an impulse, a plain reference model bit for
// bit, and what a prepare keeps. Stability, recovery and hygiene: StabilityTests.cpp.
#include "support/AlgorithmChecks.h"
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"
#include "support/ReferenceModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvantis;

using namespace testsupport;

namespace
{
/** CELL written plainly from its signal flow: one circular buffer per segment, LFOs that compute their sine. */
struct ReferenceCell : ReferenceNetwork
{
    explicit ReferenceCell (float r)
        : ReferenceNetwork (r, { 228, 326, 487, 802, 1817, 2074, 1437, 1746, 1885, 2049, 1681, 1965, 4146, 3562, 4548, 5113, 4500 },
                            38475.75f, 124375.094f, 59.0f, 31.0f, 501.0f)
    {
    }

    std::pair<float, float> process (float left, float right, float decay)
    {
        turn();
        float y[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            float x = (1.0f - 0.7f * decay) * (ch == 0 ? left : right);
            x = allpassB (0, ch, shortBy[0], x, 0.1625f);
            x = allpassB (1, ch, shortBy[1], x, 0.1625f);
            lines[16].at (0, ch) = x;
            x = allpassB (2, ch, shortBy[2], x, 0.1625f);
            const float s = allpassB (3, ch, shortBy[3], x, 0.1625f);

            const float gd = (decay * decay * 0.999f + 0.001f) * 0.999977708f;
            for (int stage = 0; stage < 4; ++stage)
            {
                const int previousDelay = stage == 0 ? 15 : 11 + stage;
                float u = gd * lines[previousDelay].end (ch);
                if (stage == 0 || stage == 2)
                    u = u + s;
                u = allpassB (4 + 2 * stage, ch, 0, u, 0.1625f);
                u = allpassB (5 + 2 * stage, ch, 0, u, 0.5f);
                lines[12 + stage].at (0, ch) = u;
            }

            float sum = 0.0f;
            sum = sum + 0.8f * lines[12].at (scaledLength (3750, r), ch);
            sum = sum + 0.7f * lines[13].at (scaledLength (2899, r), ch);
            sum = sum + 0.6f * lines[14].at (scaledLength (1875, r), ch);
            sum = sum + 0.5f * lines[15].at (scaledLength (2999, r), ch);
            sum = sum + 0.8f * lines[16].at (scaledLength (194, r), ch);
            sum = sum + 0.6f * lines[16].at (scaledLength (926.5f, r), ch);
            sum = sum + 0.5f * lines[16].at (scaledLength (1659, r), ch);
            y[ch] = 0.6f * sum;
        }

        rewriteModulated (4, 0, 0);
        rewriteModulated (4, 2, 1);
        rewriteModulated (8, 1, 0);
        rewriteModulated (8, 3, 1);
        tickLfos();
        return { y[0], y[1] };
    }
};
} // namespace

TEST (Cell, RequiredLengthsAndTheRoundedOutputTap)
{
    expectRequiredLengths<AlgoRoom> ({ { 48000.0, 38383 }, { 44100.0, 35275 }, { 96000.0, 76749 } });

    Solo<AlgoRoom> cell (48000.0);
    EXPECT_EQ (cell.algo->outputTap[5].length, 927u); // T9: 926.5 frames rounded up
}

// An impulse on one input into a fresh slot at DECAY 0.5, then noise on that input only: silence
// until the first tap, the worked first value, and nothing ever on the other output.
TEST (Cell, FirstOutputSampleOfAnImpulseAndSeparateChannels)
{
    const float x = 1.0f - 0.7f * 0.5f;
    // Two form-B diffusers pass 0.1625 each at once, then D16 tap T8, weight 0.8, factor 0.6.
    const float path = 0.6f * (0.0f + 0.8f * (0.0f + 0.1625f * (0.0f + 0.1625f * x)));
    checkFirstImpulse<AlgoRoom> (194, 0.0082387496f, path);
}

// The whole structure against the plain model: forms, order, right-channel taps, modulated
// rewrites and LFO timing, bit for bit, with DECAY moving from call to call.
TEST (Cell, MatchesThePlainModelBitForBit)
{
    expectMatchesThePlainModel<AlgoRoom, ReferenceCell>();
}

// CELL keeps everything in its slot, which a prepare does not touch: the output runs on unchanged.
TEST (Cell, PrepareChangesNothingAudible)
{
    Solo<AlgoRoom> plain (48000.0, 0.8f), reprepared (48000.0, 0.8f);
    RandomNoise noise (6, 0.5f);
    for (int n = 0; n < 40000; ++n)
    {
        if (n == 20000)
            reprepared.reprepare();
        const float l = n < 10000 ? noise.next() : 0.0f;
        const auto a = plain.process (l, -l);
        const auto b = reprepared.process (l, -l);
        ASSERT_EQ (a, b) << "call " << n;
    }
}
