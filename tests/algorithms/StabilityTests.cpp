// Every algorithm stays finite and bounded, lets its tail fall away, recovers from overflow and
// from non-finite state, leaves no subnormal state behind and reads nothing outside its pool:
// one table of what each algorithm must meet, run at several rates and DECAY settings. The short
// runs carry the label "unit"; the minute-long ones ("Long" prefix) the label "long".
#include "support/AlgorithmRig.h"
#include "support/NoiseSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace corvantis;

using namespace enginetest;
using namespace testsupport;

namespace
{
constexpr double notChecked = std::numeric_limits<double>::quiet_NaN();
bool checked (double v) { return ! std::isnan (v); }

/** How the tail after a burst must fall, measured in windows of the silence that follows it. */
struct TailRule
{
    double windowSeconds = 1.0;
    size_t firstCompared = 1;          // the first window compared with the one before it
    double minFallPerWindow = notChecked; // dB each compared window lies below the one before
    double minTotalFall = notChecked;  // dB from the first window to the last
    double maxTotalFall = notChecked;  // dB from the first window to the last: the tail rings on
    double silentDb = -290.0;          // windows at or below this level are silence, not tail
};

/** Pointers to the state an algorithm keeps outside its ring (filter states, feedback, envelopes). */
using StateFloats = std::vector<float*>;

/** What one algorithm must meet. Input levels are the peaks of uniform noise. */
struct AlgorithmSpec
{
    int row;
    const char* name;
    float burstLevel, burstPeakBound;
    TailRule (*tail) (float decay, bool longRun);
    float noiseLevel, noisePeakBound;
    double noiseCeilingDb;   // every second of steady noise stays below this level
    double steadyRangeDb;    // the last second lies within this many dB of the third
    double longRiseDb;       // minute-long runs: the last 10 s at most this far above the 10 s before
    float recoveredPeakBound; // peak of ordinary input after an overflow
    float playsAgainAbove;    // and at least this: the algorithm plays again, not silenced
    StateFloats (*state) (AbstractAlgo&);
    bool clearsNonFiniteState = true; // false: its state cannot turn non-finite in the engine
    bool needsFlushToZero = false;    // true: keeps its state normal only under the processor's flush-to-zero
};

// The SKYNET tanks lose little per pass even at DECAY 0 (0.42 for SKYNET1): a tail that started
// near the largest float is still huge after a minute, so only finiteness is asked of it.
constexpr float anyFinite = std::numeric_limits<float>::infinity();

StateFloats noState (AbstractAlgo&) { return {}; }

StateFloats rodState (AbstractAlgo& a)
{
    auto& rod = static_cast<AlgoPlate&> (a);
    return floatsOf (rod.lowPassState, rod.highPassState, rod.feedback);
}

StateFloats reverdoxState (AbstractAlgo& a)
{
    auto& reverdox = static_cast<AlgoPingpong&> (a);
    StateFloats s { &reverdox.decaySmoothing, &reverdox.envelope, &reverdox.gate };
    const auto arrays = floatsOf (reverdox.feedback, reverdox.dampState);
    s.insert (s.end(), arrays.begin(), arrays.end());
    return s;
}

StateFloats skynet2State (AbstractAlgo& a)
{
    auto& skynet2 = static_cast<AlgoSkynet2&> (a);
    return floatsOf (skynet2.lowPassState, skynet2.shelfState);
}

StateFloats shimup1State (AbstractAlgo& a)
{
    auto& shimup1 = static_cast<AlgoShimnew&> (a);
    return floatsOf (shimup1.outputLowPassState, shimup1.inputHighPassState);
}

StateFloats shimup2State (AbstractAlgo& a)
{
    return floatsOf (static_cast<AlgoShim2&> (a).boostState);
}

StateFloats shimdownState (AbstractAlgo& a)
{
    auto& shimdown = static_cast<AlgoShimdown&> (a);
    auto s = floatsOf (shimdown.boostState);
    for (auto& lowPass : shimdown.transposerLowPass)
    {
        s.push_back (&lowPass.state.left);
        s.push_back (&lowPass.state.right);
    }
    return s;
}

StateFloats whiteNoiseState (AbstractAlgo& a)
{
    auto& noise = static_cast<AlgoNoise&> (a);
    return { &noise.envelope, &noise.gate };
}

// Tails ---------------------------------------------------------------------------------------

// CELL and ROD: every window of the tail quieter than the one before, the last 1 dB below the first.
TailRule roomTail (float, bool longRun)
{
    TailRule t;
    t.windowSeconds = longRun ? 5.0 : 2.0;
    t.minFallPerWindow = 0.0;
    t.minTotalFall = 1.0;
    return t;
}

// CAN's tank loses energy on every pass (0.85 x (0.6375 d + 0.3625) x 1.157: 0.67 at DECAY 50,
// 0.92 at 90, 0.983 at 100); the slowest modes of its all-pass loops fall at about 13, 2.9 and
// 1.2 dB/s. The tail falls at least 5, 2.5 and 0.8 dB per second.
TailRule canTail (float decay, bool longRun)
{
    TailRule t;
    const double perSecond = decay < 0.6f ? 5.0 : decay < 0.95f ? 2.5 : 0.8;
    t.minTotalFall = perSecond * ((longRun ? 60 : 9) - 1);
    return t;
}

// REVERDOX: from the fourth second of silence on the tail never swells; below -150 dB only rounding is left.
TailRule reverdoxTail (float, bool)
{
    TailRule t;
    t.firstCompared = 4;
    t.minFallPerWindow = -0.5;
    t.silentDb = -150.0;
    return t;
}

// SKYNET1, SHIMUP2, SHIMDOWN: every 3 s stretch of the tail quieter than the one before (measured
// at least 0.26 dB at DECAY 100, 3.3 dB at 90, 15 dB at 50; single seconds wobble with the
// modulation); far below -180 dB the level is rounding, not tank.
TailRule tankTail (float decay, bool)
{
    TailRule t;
    t.windowSeconds = 3.0;
    t.minFallPerWindow = decay >= 1.0f ? 0.1 : (decay >= 0.9f ? 1.5 : 8.0);
    t.silentDb = -180.0;
    return t;
}

// SKYNET2: falls at least 6 dB in the short run, 40 dB in the minute (measured: 8 and 52 dB at least).
TailRule skynet2Tail (float, bool longRun)
{
    TailRule t;
    t.minTotalFall = longRun ? 40.0 : 6.02;
    return t;
}

// SHIMUP1 as SKYNET2, except at DECAY 100 where it keeps ringing (gain 0.99999976 per pass, less
// what the interpolation takes): it must not grow, nor fall by 30 dB within a minute (measured: 7 to 21 dB).
TailRule shimup1Tail (float decay, bool longRun)
{
    auto t = skynet2Tail (decay, longRun);
    if (decay == 1.0f)
    {
        t.minTotalFall = 0.0;
        t.maxTotalFall = 30.46;
    }
    return t;
}

// CLEAN CRUSH only delays by one call: after the burst the output is silence.
TailRule cleanCrushTail (float, bool)
{
    TailRule t;
    t.minTotalFall = 200.0;
    return t;
}

// WHITE NOISE: the gate holds while the envelope falls from the burst's level to 2^-16 (about
// 104000 calls, 2.4 s at 44.1 kHz), then falls by 0.99999 per call: more than 3.8 dB per second
// at 44.1 kHz and above.
TailRule whiteNoiseTail (float, bool)
{
    TailRule t;
    t.firstCompared = 4;
    t.minFallPerWindow = 3.0;
    t.silentDb = -150.0;
    return t;
}

TailRule silenceTail (float, bool) { return {}; }

// The table -----------------------------------------------------------------------------------

const AlgorithmSpec specs[] {
    // Columns: row, name; burst level and peak bound; tail rule; steady noise level and peak bound,
    // ceiling, steady range and minute-long rise; peak bound and least peak of ordinary input after
    // an overflow; state kept outside the ring; whether non-finite state can arise; flush-to-zero.
    { cell, "Cell", 0.5f, 2.0f, roomTail, 0.1f, 1.0f, -15.0, notChecked, notChecked, 2.0f, 0.01f, noState },
    { rod, "Rod", 0.5f, 2.0f, roomTail, 0.1f, 1.0f, -15.0, notChecked, notChecked, 2.0f, 0.01f, rodState, true, true },
    { can, "Can", 1.0f, 10.0f, canTail, 0.1f, 1.0f, notChecked, notChecked, notChecked, 10.0f, 0.01f, noState },
    { reverdox, "Reverdox", 1.0f, 2.0f, reverdoxTail, 0.1f, 2.0f, notChecked, notChecked, notChecked, 10.0f, 0.01f, reverdoxState },
    { skynet1, "Skynet1", 0.1732f, 2.0f, tankTail, 0.1732f, 2.0f, -10.0, notChecked, 1.0, anyFinite, 0.01f, noState },
    { skynet2, "Skynet2", 0.1f, 1.0f, skynet2Tail, 0.1f, 1.0f, notChecked, 12.04, notChecked, anyFinite, 0.01f, skynet2State },
    { shimup1, "Shimup1", 0.1f, 1.0f, shimup1Tail, 0.1f, 1.0f, notChecked, 12.04, notChecked, 2.0f, 0.01f, shimup1State },
    { shimup2, "Shimup2", 0.1732f, 2.0f, tankTail, 0.1732f, 2.0f, -10.0, notChecked, 1.0, anyFinite, 0.01f, shimup2State },
    { shimdown, "Shimdown", 0.1732f, 2.0f, tankTail, 0.1732f, 2.0f, -10.0, notChecked, 1.0, anyFinite, 0.01f, shimdownState },
    { cleanCrush, "CleanCrush", 0.5f, 0.5001f, cleanCrushTail, 0.1f, 0.1001f, notChecked, notChecked, notChecked, 0.5001f, 0.01f, noState, false },
    { whiteNoise, "WhiteNoise", 0.5f, 0.024f, whiteNoiseTail, 0.1f, 0.024f, notChecked, notChecked, notChecked, 0.024f, 0.005f, whiteNoiseState, false, true },
    { silence, "Silence", 0.5f, 1.0e-30f, silenceTail, 0.1f, 1.0e-30f, notChecked, notChecked, notChecked, 1.0e-30f, 0.0f, noState },
};

const AlgorithmSpec& specOf (int row)
{
    for (const auto& s : specs)
        if (s.row == row)
            return s;
    return specs[silence];
}

struct StabilityCase
{
    int row;
    double rate;
    float decay;
    bool longRun = false;
};

void PrintTo (const StabilityCase& c, std::ostream* os)
{
    *os << specOf (c.row).name << " at " << c.rate << " Hz, DECAY " << c.decay * 100.0f << (c.longRun ? ", minute-long" : "");
}

std::string caseName (const testing::TestParamInfo<StabilityCase>& info)
{
    const auto& c = info.param;
    return std::string (specOf (c.row).name) + "_" + std::to_string (static_cast<int> (c.rate)) + "Hz_Decay"
           + std::to_string (static_cast<int> (std::lround (c.decay * 100.0f)));
}

std::vector<StabilityCase> cases (std::initializer_list<double> rates, std::initializer_list<float> decays, bool longRun = false)
{
    std::vector<StabilityCase> out;
    for (const auto& spec : specs)
        for (double rate : rates)
            for (float decay : decays)
                out.push_back ({ spec.row, rate, decay, longRun });
    return out;
}

/** The cases of every part, in order. */
std::vector<StabilityCase> join (std::initializer_list<std::vector<StabilityCase>> parts)
{
    std::vector<StabilityCase> out;
    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());
    return out;
}

/** The cases whose algorithm can end up with non-finite state in the engine. */
std::vector<StabilityCase> withClearableState (std::vector<StabilityCase> all)
{
    all.erase (std::remove_if (all.begin(), all.end(), [] (const StabilityCase& c) { return ! specOf (c.row).clearsNonFiniteState; }), all.end());
    return all;
}

struct Rig : AnyAlgorithm
{
    explicit Rig (const StabilityCase& c) : Rig (c.row, c.rate, c.decay) {}
    Rig (int row, double rate, float decay) : AnyAlgorithm (makeAlgorithm (row), rate, decay), spec (specOf (row)) {}

    StateFloats state() { return spec.state (*algo); }

    bool ringAll (bool (*predicate) (float))
    {
        for (uint32_t i = 0; i < slot().bufferLength; ++i)
            if (! predicate (slot().buffer[i]))
                return false;
        return true;
    }

    const AlgorithmSpec& spec;
};

bool isFinite (float x) { return std::isfinite (x); }
bool isNotSubnormal (float x) { return ! isSubnormal (x); }

/** The pool, the whole ring and the state outside it hold only finite values. */
void expectFiniteState (Rig& rig)
{
    EXPECT_TRUE (rig.ringAll (isFinite)) << "non-finite ring values";
    for (float* v : rig.state())
        EXPECT_TRUE (std::isfinite (*v)) << "state " << *v;
}

int seconds (const StabilityCase& c, int shortRun, int longRun) { return c.longRun ? longRun : shortRun; }

class AlgorithmStability : public testing::TestWithParam<StabilityCase>
{
};

// A second of noise, then silence: finite, bounded, and the tail falls as the algorithm's rule says.
TEST_P (AlgorithmStability, BurstThenSilenceFallsAway)
{
    const auto c = GetParam();
    Rig rig (c);
    const auto& spec = rig.spec;
    const auto rule = spec.tail (c.decay, c.longRun);
    XorshiftNoise noise (11);

    LevelTrack tail (c.rate, rule.windowSeconds);
    float peak = 0.0f;
    bool finite = true;
    const int burst = static_cast<int> (c.rate);
    const int total = burst + static_cast<int> (c.rate) * seconds (c, 9, 60);
    for (int n = 0; n < total; ++n)
    {
        const float a = n < burst ? spec.burstLevel : 0.0f;
        const auto [l, r] = rig.process (noise.next (a), noise.next (a));
        finite = finite && std::isfinite (l) && std::isfinite (r);
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
        if (n >= burst)
            tail.add (l, r);
    }
    ASSERT_TRUE (finite);
    EXPECT_LT (peak, spec.burstPeakBound);
    expectFiniteState (rig);

    const auto& w = tail.levels;
    ASSERT_GE (w.size(), 3u);
    if (checked (rule.minFallPerWindow))
        for (size_t k = std::max<size_t> (rule.firstCompared, 1); k < w.size(); ++k)
            if (w[k] > rule.silentDb)
                EXPECT_GT (w[k - 1] - w[k], rule.minFallPerWindow) << "window " << k << ": " << w[k - 1] << " dB, then " << w[k] << " dB";

    const double fall = w.front() - w.back();
    if (checked (rule.minTotalFall) && w.back() > rule.silentDb)
        EXPECT_GE (fall, rule.minTotalFall) << "first " << w.front() << " dB, last " << w.back() << " dB";
    if (checked (rule.maxTotalFall))
        EXPECT_LT (fall, rule.maxTotalFall) << "first " << w.front() << " dB, last " << w.back() << " dB";
}

// Steady noise: finite and bounded, and the level steady once the tail has built up.
TEST_P (AlgorithmStability, SteadyNoiseStaysBounded)
{
    const auto c = GetParam();
    Rig rig (c);
    const auto& spec = rig.spec;
    XorshiftNoise noise (12);

    LevelTrack out (c.rate, 1.0);
    const int total = static_cast<int> (c.rate) * seconds (c, 10, 60);
    for (int n = 0; n < total; ++n)
    {
        const auto [l, r] = rig.process (noise.next (spec.noiseLevel), noise.next (spec.noiseLevel));
        out.add (l, r);
    }
    ASSERT_TRUE (out.finite);
    EXPECT_LT (out.peak, spec.noisePeakBound);
    expectFiniteState (rig);

    const auto& w = out.levels;
    if (checked (spec.noiseCeilingDb))
        for (size_t k = 0; k < w.size(); ++k)
            EXPECT_LT (w[k], spec.noiseCeilingDb) << "second " << k;
    if (checked (spec.steadyRangeDb))
        EXPECT_LT (std::abs (w.back() - w[2]), spec.steadyRangeDb) << "third second " << w[2] << " dB, last " << w.back() << " dB";

    // At DECAY 100 a tank takes minutes to fill (time constant about 150 s for SHIMUP2), but the build-up slows.
    if (checked (spec.longRiseDb) && w.size() >= 40)
    {
        auto mean = [&w] (size_t from) {
            double sum = 0.0;
            for (size_t k = from; k < from + 10; ++k)
                sum += std::pow (10.0, w[k] / 10.0);
            return 10.0 * std::log10 (sum / 10.0);
        };
        EXPECT_LT (mean (w.size() - 10) - mean (w.size() - 20), spec.longRiseDb);
    }
}

INSTANTIATE_TEST_SUITE_P (Short, AlgorithmStability, testing::ValuesIn (cases ({ 44100.0, 48000.0, 96000.0, 192000.0 }, { 0.5f, 0.9f, 1.0f })), caseName);
INSTANTIATE_TEST_SUITE_P (Long, AlgorithmStability, testing::ValuesIn (cases ({ 44100.0, 48000.0, 96000.0, 192000.0 }, { 0.5f, 0.9f, 1.0f }, true)), caseName);

class AlgorithmRecovery : public testing::TestWithParam<StabilityCase>
{
};

// The largest finite inputs overflow the sums inside; every output stays finite, what overflowed
// is dropped, and ordinary input afterwards plays ordinarily.
TEST_P (AlgorithmRecovery, OverflowingInputLeavesNoNonFiniteStateAndPlaysOn)
{
    const auto c = GetParam();
    Rig rig (c);
    const auto& spec = rig.spec;
    const float huge = std::numeric_limits<float>::max();
    XorshiftNoise noise (2);
    auto sign = [&noise] { return noise.next (1.0f) < 0.0f ? -1.0f : 1.0f; };

    bool finite = true;
    auto play = [&] (float l, float r) {
        const auto [yl, yr] = rig.process (l, r);
        finite = finite && std::isfinite (yl) && std::isfinite (yr);
    };
    for (int n = 0; n < 4000; ++n) // random signs, left and right apart
        play (sign() * huge, sign() * huge);
    for (int n = 0; n < 5000; ++n) // the same on both sides, two of three positive
        play (n % 3 == 0 ? -huge : huge, n % 3 == 0 ? -huge : huge);
    for (int n = 0; n < 20000; ++n) // runs of one sign
        play ((n / 3000) % 2 == 0 ? huge : -huge, (n / 3000) % 2 == 0 ? huge : -huge);
    for (int n = 0; n < 20000; ++n) // alternating on the left, any magnitude on the right
        play (n % 2 == 0 ? huge : -huge, noise.next (huge));
    EXPECT_TRUE (finite);
    for (float* v : rig.state())
        EXPECT_TRUE (std::isfinite (*v)) << "state right after the overflow: " << *v;

    // Silence at DECAY 0 lets whatever stayed finite die away; what overflowed is gone after 20 s.
    rig.setDecay (0.0f);
    for (int n = 0; n < 20 * 48000; ++n)
        play (0.0f, 0.0f);
    expectFiniteState (rig);
    for (int n = 0; n < 20 * 48000; ++n)
        play (0.0f, 0.0f);
    EXPECT_TRUE (finite);
    expectFiniteState (rig);

    // Ordinary input plays ordinarily again.
    rig.setDecay (0.5f);
    float peak = 0.0f;
    for (int n = 0; n < 3 * 48000; ++n)
    {
        const float a = n < 48000 ? 0.5f : 0.0f;
        const auto [l, r] = rig.process (noise.next (a), noise.next (a));
        finite = finite && std::isfinite (l) && std::isfinite (r);
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    EXPECT_TRUE (finite);
    EXPECT_LT (peak, spec.recoveredPeakBound);
    EXPECT_GE (peak, spec.playsAgainAbove);
}

// Infinities and NaNs left in the ring and in every state outside it: the output never turns
// non-finite, the state is clean again, and the algorithm plays on. CLEAN CRUSH and WHITE NOISE
// are left out: CLEAN CRUSH hands on what it was given one call before (the engine gives it
// finite input only), and no input makes WHITE NOISE's envelope non-finite.
class AlgorithmStateRecovery : public testing::TestWithParam<StabilityCase>
{
};

TEST_P (AlgorithmStateRecovery, NonFiniteStateIsClearedAndTheAlgorithmPlaysOn)
{
    const auto c = GetParam();
    Rig rig (c);
    const auto& spec = rig.spec;
    const float bad[2] { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (uint32_t p = 0; p < rig.algo->requiredLength; p += 997u)
        rig.at (p, static_cast<int> (p % 2u)) = bad[(p / 997u) % 2u];
    if (rig.algo->requiredLength > 0)
        rig.at (rig.algo->requiredLength / 2u, 1) = -bad[0];
    int k = 0;
    for (float* v : rig.state())
        *v = bad[k++ % 2];

    // Within 3 s, and still after 30 s: clean state, and ordinary output of ordinary input.
    XorshiftNoise noise (17);
    bool finite = true;
    for (int seconds : { 3, 27 })
    {
        SCOPED_TRACE (testing::Message() << "after " << seconds << " more seconds");
        LevelTrack last (48000.0, 1.0);
        const int calls = seconds * 48000;
        for (int n = 0; n < calls; ++n)
        {
            const auto [l, r] = rig.process (noise.next (0.1f), noise.next (0.1f));
            finite = finite && std::isfinite (l) && std::isfinite (r);
            if (n >= calls - 48000)
                last.add (l, r);
        }
        EXPECT_TRUE (finite);
        expectFiniteState (rig);
        EXPECT_LT (last.peak, 1.0f);
        if (spec.playsAgainAbove > 0.0f)
            EXPECT_GT (last.levels.at (0), -60.0) << "the algorithm plays on after its state was cleared";
    }
}

INSTANTIATE_TEST_SUITE_P (Overflow, AlgorithmRecovery, testing::ValuesIn (cases ({ 48000.0 }, { 0.0f, 0.5f, 1.0f })), caseName);

INSTANTIATE_TEST_SUITE_P (Poisoned, AlgorithmStateRecovery, testing::ValuesIn (withClearableState (cases ({ 48000.0 }, { 0.0f, 1.0f }))), caseName);

class AlgorithmHygiene : public testing::TestWithParam<StabilityCase>
{
};

// After 30 s of silence every tail has decayed to nothing: ring, outputs and state hold exact zeros
// or normal values, never subnormals. Runs without flush-to-zero, so the check sees what the
// algorithms store themselves; ROD and WHITE NOISE run as the processor runs them, with
// flush-to-zero on (ROD's filter states and WHITE NOISE's falling envelope would end subnormal).
TEST_P (AlgorithmHygiene, ThirtySecondsOfSilenceLeaveNoSubnormalState)
{
    const auto c = GetParam();
    Rig rig (c);
    std::optional<juce::ScopedNoDenormals> asTheProcessorRuns;
    if (rig.spec.needsFlushToZero)
        asTheProcessorRuns.emplace();
    volatile float tiny = FLT_MIN;
    if (! rig.spec.needsFlushToZero)
        ASSERT_NE (tiny * 0.5f, 0.0f) << "flush-to-zero is on: the check would prove nothing";

    XorshiftNoise noise (13);
    const int second = static_cast<int> (c.rate);
    for (int n = 0; n < 31 * second; ++n)
    {
        const float a = n < second ? rig.spec.burstLevel : 0.0f;
        rig.process (noise.next (a), noise.next (a));
    }
    EXPECT_TRUE (rig.ringAll (isNotSubnormal)) << "subnormal ring values";
    EXPECT_FALSE (isSubnormal (rig.left()) || isSubnormal (rig.right()));
    for (float* v : rig.state())
        EXPECT_FALSE (isSubnormal (*v)) << *v;
}

// At 96 kHz the 5800 Hz low-passes of SHIMDOWN keep more than half their state per step, so
// without flushing their last subnormal would never round away.
INSTANTIATE_TEST_SUITE_P (AfterSilence, AlgorithmHygiene,
                          testing::ValuesIn (join ({ cases ({ 48000.0 }, { 0.0f, 0.5f, 0.9f, 1.0f }), cases ({ 96000.0 }, { 0.0f }),
                                                     cases ({ 192000.0 }, { 0.5f, 0.9f, 1.0f }) })),
                          caseName);

class AlgorithmPool : public testing::TestWithParam<StabilityCase>
{
};

// At a switch the engine clears only the new algorithm's pool when the ring is large: nothing an
// algorithm reads may come from outside it, so NaN everywhere else must change no output bit, for
// longer than the ring takes to turn once.
TEST_P (AlgorithmPool, NothingOutsideThePoolIsEverRead)
{
    const auto c = GetParam();
    Rig clean (c), poisoned (c);
    poisoned.fillRing (std::numeric_limits<float>::quiet_NaN());
    poisoned.slot().clearPool (poisoned.algo->requiredLength);

    XorshiftNoise noise (21);
    const uint32_t calls = poisoned.slot().bufferLength / 2u + 20000u;
    const float a = clean.spec.burstLevel;
    for (uint32_t n = 0; n < calls; ++n)
    {
        const float l = noise.next (a), r = noise.next (a);
        const auto x = clean.process (l, r);
        const auto y = poisoned.process (l, r);
        ASSERT_EQ (std::memcmp (&x, &y, sizeof x), 0) << "call " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, AlgorithmPool, testing::ValuesIn (cases ({ 48000.0, 96000.0, 192000.0 }, { 0.9f })), caseName);
} // namespace
