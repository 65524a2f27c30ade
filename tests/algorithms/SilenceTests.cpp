// SILENCE (AlgoSilence): zero out for every finite input, and the ring left alone.
#include "support/AlgorithmRig.h"

#include <gtest/gtest.h>

using namespace corvantis;

using namespace testsupport;

TEST (Silence, OutputsZeroForEveryFiniteInputAndLeavesTheRing)
{
    Solo<AlgoSilence> rig (48000.0);
    // Filling the ring with 0.5 means any write would show up in the check at the end.
    rig.fillRing (0.5f);
    const uint32_t writeIndex = rig.slot().writeIndex;

    // The inputs span zero, ±1, values near the largest float and a subnormal.
    const float inputs[] { 0.0f, 1.0f, -1.0f, 3.0e38f, -3.0e38f, 1.0e-40f, 0.123f };
    for (float x : inputs)
    {
        const auto [l, r] = rig.process (x, -x);
        EXPECT_EQ (l, 0.0f) << x;
        EXPECT_EQ (r, 0.0f) << x;
    }
    // An unchanged writeIndex means the ring never advanced.
    EXPECT_EQ (rig.slot().writeIndex, writeIndex);
    for (uint32_t i = 0; i < rig.slot().bufferLength; ++i)
        EXPECT_EQ (rig.slot().buffer[i], 0.5f);
}
