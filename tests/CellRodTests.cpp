// CELL and ROD: worked numbers, a plain reference model, stability across rates, recovery from
// overflow, denormal-free tails and what a prepare keeps.
#include "CellRodTestRig.h"
#include "support/SignalSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

using namespace corvantis;

using namespace cellrodtest;
using testsupport::referenceSine;

namespace
{
// ---------------------------------------------------------------------------------------------
// A plain model of both algorithms, written from their signal flow: one circular buffer
// per segment, position k of a segment at the current call being buf[(head + k) % size], the
// head moving back one frame per call. Its LFOs compute the sine themselves.

struct ReferenceLfo
{
    // Each call advances a 32-bit phase by c / r, truncated to an integer. At r = 2 the step is
    // half the 48 kHz step, so one LFO cycle lasts the same time at any rate. The depth in frames
    // is scaled by r and then divided by 65536.
    ReferenceLfo (uint32_t offset, float c, float depthFrames, float r)
        : offset (offset),
          increment (static_cast<uint32_t> (static_cast<int64_t> (c / r))),
          depth ((r * depthFrames) * (1.0f / 65536.0f))
    {
    }

    // The phase moves before the value is computed. The value stays 0 until the first tick, and
    // process reads it before ticking, so each call uses the value left by the previous call.
    void tick()
    {
        phase += increment;
        // The unsigned sum wraps modulo 2^32, and only its top 16 bits index the sine.
        value = static_cast<float> (referenceSine ((offset + phase) >> 16)) * depth;
    }

    uint32_t offset, increment, phase = 0;
    float depth, value = 0.0f;
};

// length is the design length scaled by r and rounded up. size is one more, so positions 0 to
// length are all distinct storage cells.
struct ReferenceLine
{
    ReferenceLine (float designLength, float r)
        : length (static_cast<uint32_t> (std::ceil (r * designLength))),
          size (length + 1u),
          frames { std::vector<float> (size), std::vector<float> (size) }
    {
    }

    // Moving the head back one frame means a value written at position 0 is found at position k
    // after k more calls. For example, with size 229, head 0 becomes 228 and the old position 0 is
    // now position 1.
    void turn() { head = (head + size - 1u) % size; }
    float& at (uint32_t k, int ch) { return frames[ch][(head + k) % size]; }
    // The right channel can read its end rightShortBy frames early, which shortens that channel's
    // effective delay. The left channel always reads at length.
    float end (int ch, uint32_t rightShortBy = 0) { return at (ch == 0 ? length : length - rightShortBy, ch); }

    /** Interpolated read at offset m, never past `limit` (the rewrite position minus one). */
    float modulated (float m, float limit, int ch)
    {
        // Clamping to limit keeps i + 1 at or below the rewrite position, and at m = limit the
        // weight f is 0. Example: m = 2.25 gives 0.75 of position 2 plus 0.25 of position 3.
        m = std::min (m, limit);
        const int i = static_cast<int> (m);
        const float f = m - static_cast<float> (i);
        return (1.0f - f) * at (static_cast<uint32_t> (i), ch) + f * at (static_cast<uint32_t> (i) + 1u, ch);
    }

    // head is the storage index of position 0. It starts at 0, and the first turn moves it to size
    // − 1 before anything is written.
    uint32_t length, size, head = 0;
    std::vector<float> frames[2];
};

// Rounds up. A fractional design such as 926.5 at r = 1 gives 927, and 228 at r = 2 gives 456.
uint32_t scaled (float design, float r) { return static_cast<uint32_t> (std::ceil (r * design)); }

struct ReferenceCell
{
    explicit ReferenceCell (float r) : r (r)
    {
        const float design[] { 228, 326, 487, 802, 1817, 2074, 1437, 1746, 1885, 2049, 1681, 1965, 4146, 3562, 4548, 5113, 4500 };
        for (float d : design)
            lines.emplace_back (d, r);
        const float lfoC[] { 38475.75f, 124375.094f, 38475.75f, 124375.094f };
        const float lfoDepth[] { 59.0f, 31.0f, 59.0f, 31.0f };
        const uint32_t offsets[] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
            lfos.emplace_back (offsets[k], lfoC[k], lfoDepth[k], r);
    }

    // Within a call, every head turns first; then both channels run diffusers, loop and taps; then
    // the modulated rewrites happen; then the LFOs tick. compareWithReference demands bit-equal
    // output, so this order and the order of each float operation matter.
    std::pair<float, float> process (float left, float right, float decay)
    {
        for (auto& l : lines)
            l.turn();

        // These are the right-channel shortenings of the four diffusers, rounded up at the rate.
        // At 44.1 kHz, 35 becomes ceil(0.91875 × 35) = ceil(32.16) = 33.
        const uint32_t shortBy[] { scaled (35, r), scaled (41, r), scaled (48, r), scaled (64, r) };
        const uint32_t rewrite = scaled (501, r);
        float y[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            auto formB = [&] (int seg, uint32_t rightShort, float x, float g) {
                const float d = lines[seg].end (ch, rightShort);
                const float v = x - g * d;
                lines[seg].at (0, ch) = v;
                return d + g * v;
            };
            // The input gain falls with decay: 1 at DECAY 0, 0.65 at 0.5 and 0.3 at 1.
            float x = (1.0f - 0.7f * decay) * (ch == 0 ? left : right);
            x = formB (0, shortBy[0], x, 0.1625f);
            x = formB (1, shortBy[1], x, 0.1625f);
            lines[16].at (0, ch) = x;
            x = formB (2, shortBy[2], x, 0.1625f);
            const float s = formB (3, shortBy[3], x, 0.1625f);

            // The per-stage loop gain grows with decay squared. At 0.5 it is 0.25075 × 0.999977708
            // ≈ 0.25074, and at 1 it stays just under 1.
            const float gd = (decay * decay * 0.999f + 0.001f) * 0.999977708f;
            for (int stage = 0; stage < 4; ++stage)
            {
                const int previousDelay = stage == 0 ? 15 : 11 + stage;
                float u = gd * lines[previousDelay].end (ch);
                // The diffused input enters only at stages 0 and 2.
                if (stage == 0 || stage == 2)
                    u = u + s;
                u = formB (4 + 2 * stage, 0, u, 0.1625f);
                u = formB (5 + 2 * stage, 0, u, 0.5f);
                lines[12 + stage].at (0, ch) = u;
            }

            float sum = 0.0f;
            sum = sum + 0.8f * lines[12].at (scaled (3750, r), ch);
            sum = sum + 0.7f * lines[13].at (scaled (2899, r), ch);
            sum = sum + 0.6f * lines[14].at (scaled (1875, r), ch);
            sum = sum + 0.5f * lines[15].at (scaled (2999, r), ch);
            sum = sum + 0.8f * lines[16].at (scaled (194, r), ch);
            sum = sum + 0.6f * lines[16].at (scaled (926.5f, r), ch);
            sum = sum + 0.5f * lines[16].at (scaled (1659, r), ch);
            y[ch] = 0.6f * sum;
        }

        // Reads are held at rewrite − 1 or below, so the interpolation never uses the position
        // being overwritten.
        const float limit = static_cast<float> (rewrite - 1u);
        lines[4].at (rewrite, 0) = lines[4].modulated ((lfos[0].value + 1.0f) * r, limit, 0);
        lines[4].at (rewrite, 1) = lines[4].modulated ((lfos[2].value + 1.0f) * r, limit, 1);
        lines[8].at (rewrite, 0) = lines[8].modulated ((lfos[1].value + 1.0f) * r, limit, 0);
        lines[8].at (rewrite, 1) = lines[8].modulated ((lfos[3].value + 1.0f) * r, limit, 1);
        // Ticking last means the rewrites of call n use the LFO values set at the end of call n −
        // 1.
        for (auto& lfo : lfos)
            lfo.tick();
        return { y[0], y[1] };
    }

    float r;
    std::vector<ReferenceLine> lines;
    std::vector<ReferenceLfo> lfos;
};

// The ROD model has four form-A diffusers and then a four-stage loop. Each stage is an all-pass
// into a delay, followed by a one-pole high-pass, a one-pole low-pass and a gain. The last stage's
// output is held as feedback for stage 0 on the next call.
struct ReferenceRod
{
    // Both filter coefficients use the actual rate r · 48000, so they change with the rate. At 48
    // kHz the low-pass coefficient is about 0.8 and the high-pass about 0.020.
    explicit ReferenceRod (float r)
        : r (r),
          lowPass (1.0f - std::exp (-77253.02f / (r * 48000.0f))),
          highPass (1.0f - std::exp (-973.89374f / (r * 48000.0f)))
    {
        const float design[] { 180, 328, 799, 1271, 3837, 3795, 3496, 3924, 1905, 2786, 3180, 2052 };
        for (float d : design)
            lines.emplace_back (d, r);
        const float lfoC[] { 2084.8486f, 2621.7197f, 2084.8486f, 2621.7197f };
        const float lfoDepth[] { 53.0f, 47.0f, 53.0f, 47.0f };
        const uint32_t offsets[] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };
        for (int k = 0; k < 4; ++k)
            lfos.emplace_back (offsets[k], lfoC[k], lfoDepth[k], r);
    }

    std::pair<float, float> process (float left, float right, float decay)
    {
        for (auto& l : lines)
            l.turn();

        // The right-channel shortening is the same as in CELL. The rewrite position sits much
        // closer to the head here, at 60 design frames.
        const uint32_t shortBy[] { scaled (35, r), scaled (41, r), scaled (48, r), scaled (64, r) };
        const uint32_t rewrite = scaled (60, r);
        float y[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // Form A mirrors form B's signs: v = x + g·d is stored and d − g·v is returned, so an
            // empty line passes −g·x. Four diffusers at 0.65 therefore give 0.65⁴ ≈ 0.1785 of the
            // input, with positive sign.
            auto formA = [&] (int seg, uint32_t rightShort, float x, float g) {
                const float d = lines[seg].end (ch, rightShort);
                const float v = x + g * d;
                lines[seg].at (0, ch) = v;
                return d - g * v;
            };
            float x = (1.0f - 0.7f * decay) * (ch == 0 ? left : right);
            for (int k = 0; k < 4; ++k)
                x = formA (k, shortBy[k], x, 0.65f);
            const float s = x;

            // The stage gain runs from 0.15 × 1.02537 at DECAY 0 up to 1.02537 at DECAY 1. This
            // model applies no cap, and compareWithReference keeps DECAY between 0.3 and 0.95.
            const float gp = (0.85f * decay + 0.15f) * 1.02537f;
            float o[4];
            for (int k = 0; k < 4; ++k)
            {
                float u;
                // Stage 0 takes the diffused input plus last call's feedback, and each later stage
                // takes the previous stage's output. The input is added again at stages 2 and 3 on
                // the left but at stages 1 and 2 on the right, so the channels differ.
                if (k == 0)
                    u = s + feedback[ch];
                else if (k == 1)
                    u = ch == 0 ? o[0] : o[0] + s;
                else if (k == 2)
                    u = o[1] + s;
                else
                    u = ch == 0 ? o[2] + s : o[2];

                // The all-pass output goes into the stage delay at position 0. e, read at the
                // delay's end, is what entered length frames ago.
                lines[4 + k].at (0, ch) = formA (8 + k, 0, u, 0.65f);
                const float e = lines[4 + k].end (ch);
                float& hs = highState[2 * k + ch];
                // hs tracks e, and subtracting it gives the high-pass h; the low-pass then smooths
                // h. States are indexed 2·k + ch, so each stage and channel has its own pair.
                hs = (e - hs) * highPass + hs;
                const float h = e - hs;
                float& ls = lowState[2 * k + ch];
                ls = (h - ls) * lowPass + ls;
                // In exact arithmetic this equals ls · gp. The written form fixes the float
                // rounding, which matters because compareWithReference requires bit-equal output.
                o[k] = (h - (h - ls)) * gp;
            }
            // Stored after the loop, so stage 0 sees o[3] only on the next call.
            feedback[ch] = o[3];

            float sum = 0.0f;
            sum = sum + 0.45f * lines[4].at (scaled (2778, r), ch);
            sum = sum + 0.45f * lines[5].at (scaled (1823, r), ch);
            sum = sum + 0.45f * lines[6].at (scaled (713, r), ch);
            sum = sum + 0.35f * lines[7].at (scaled (1142, r), ch);
            y[ch] = 1.4f * sum;
        }

        const float limit = static_cast<float> (rewrite - 1u);
        for (int k = 0; k < 4; ++k)
            for (int ch = 0; ch < 2; ++ch)
                lines[8 + k].at (rewrite, ch) = lines[8 + k].modulated ((lfos[k / 2 + 2 * ch].value + 1.0f) * r, limit, ch);
        for (auto& lfo : lfos)
            lfo.tick();
        return { y[0], y[1] };
    }

    float r, lowPass, highPass;
    // Filter states, one per stage and channel, and one feedback value per channel. All start at
    // zero and persist across calls.
    float lowState[8] {}, highState[8] {}, feedback[2] {};
    std::vector<ReferenceLine> lines;
    std::vector<ReferenceLfo> lfos;
};

// ---------------------------------------------------------------------------------------------

const double stabilityRates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
const float stabilityDecays[] { 0.5f, 0.9f, 1.0f };

/** Level in dB of each window of `seconds` of a stereo run, from the energy of both channels. */
struct LevelTrack
{
    // The window length in frames is truncated from rate × seconds; for example, 2 s at 44.1 kHz
    // is 88200 frames.
    LevelTrack (double sampleRate, double seconds) : window (static_cast<int> (sampleRate * seconds)) {}

    void add (float l, float r)
    {
        // Energy is summed in double over both channels until the window fills. peak and finite
        // cover every sample, including those in an unfinished last window.
        energy += static_cast<double> (l) * l + static_cast<double> (r) * r;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
        finite = finite && std::isfinite (l) && std::isfinite (r);
        if (++count == window)
        {
            // This is the mean power per sample per channel, in dB. The 1e-30 floor turns an
            // all-zero window into −300 dB rather than minus infinity, which is why checkBurst
            // treats −290 and below as silent. Frames after the last full window add no level.
            levels.push_back (10.0 * std::log10 (energy / (2.0 * window) + 1.0e-30));
            energy = 0.0;
            count = 0;
        }
    }

    int window;
    int count = 0;
    double energy = 0.0;
    float peak = 0.0f;
    bool finite = true;
    std::vector<double> levels;
};

// Builds a fresh rig, plays Noise (11, 0.5) for burstSeconds, then plays silence. Only the silence
// after skipSeconds is measured. ScopedNoDenormals flushes subnormals to zero for the whole
// render.
template <typename Algo>
LevelTrack renderBurst (double rate, float decay, double burstSeconds, double silenceSeconds, double window, double skipSeconds = 0.0)
{
    juce::ScopedNoDenormals noDenormals;
    SoloAlgorithm<Algo> rig (rate, decay);
    Noise noise (11, 0.5f);
    const int burst = static_cast<int> (rate * burstSeconds);
    for (int n = 0; n < burst; ++n)
        rig.process (noise.next(), noise.next());

    LevelTrack tail (rate, window);
    const int skip = static_cast<int> (rate * skipSeconds);
    const int silence = static_cast<int> (rate * silenceSeconds);
    for (int n = 0; n < silence; ++n)
    {
        const auto [l, r] = rig.process (0.0f, 0.0f);
        if (n >= skip)
            tail.add (l, r);
    }
    return tail;
}

// Drives the entire run with Noise (12, 0.1) and measures from the first call, so the first window
// includes the build-up.
template <typename Algo>
LevelTrack renderNoise (double rate, float decay, double seconds, double window)
{
    juce::ScopedNoDenormals noDenormals;
    SoloAlgorithm<Algo> rig (rate, decay);
    Noise noise (12, 0.1f); // peaks at -20 dBFS
    LevelTrack out (rate, window);
    const int frames = static_cast<int> (rate * seconds);
    for (int n = 0; n < frames; ++n)
    {
        const auto [l, r] = rig.process (noise.next(), noise.next());
        out.add (l, r);
    }
    return out;
}

struct StabilityCase
{
    int algorithm;
    double rate;
    float decay;
};

// 2 algorithms × 4 rates × 3 decays = 24 cases, with the algorithm as the outermost loop.
std::vector<StabilityCase> stabilityCases()
{
    std::vector<StabilityCase> cases;
    for (int algorithm : { cellIndex, rodIndex })
        for (double rate : stabilityRates)
            for (float decay : stabilityDecays)
                cases.push_back ({ algorithm, rate, decay });
    return cases;
}

// Produces names such as Rod_96000Hz_Decay90. Rounding makes 0.9f, which is stored slightly off
// 0.9, still print as 90.
std::string caseName (const ::testing::TestParamInfo<StabilityCase>& info)
{
    const auto& c = info.param;
    return std::string (c.algorithm == cellIndex ? "Cell" : "Rod") + "_" + std::to_string (static_cast<int> (c.rate)) + "Hz_Decay"
           + std::to_string (static_cast<int> (std::lround (c.decay * 100.0f)));
}

// gtest calls this to print a case in failure messages.
void PrintTo (const StabilityCase& c, std::ostream* os)
{
    *os << (c.algorithm == cellIndex ? "CELL" : "ROD") << " at " << c.rate << " Hz, DECAY " << c.decay;
}

/** A burst of noise, then silence: finite, bounded, and each block of `block` seconds quieter than the one before. */
void checkBurst (const StabilityCase& c, double silenceSeconds, double block)
{
    // Plays one second of burst, then silence cut into blocks. 6 s in 2 s blocks gives 3 levels
    // and 60 s in 5 s blocks gives 12, which the size assertion relies on.
    const auto tail = c.algorithm == cellIndex ? renderBurst<AlgoRoom> (c.rate, c.decay, 1.0, silenceSeconds, block)
                                               : renderBurst<AlgoPlate> (c.rate, c.decay, 1.0, silenceSeconds, block);
    ASSERT_TRUE (tail.finite);
    EXPECT_LT (tail.peak, 2.0f);
    ASSERT_GE (tail.levels.size(), 3u);

    // Only blocks above the silence margin must keep falling, because an exactly silent block may
    // equal the one before. The last audible block must also sit at least 1 dB under the first,
    // which rules out a long plateau of tiny drops.
    constexpr double silent = -290.0;
    for (size_t i = 1; i < tail.levels.size(); ++i)
        if (tail.levels[i] > silent)
            EXPECT_LT (tail.levels[i], tail.levels[i - 1]) << "block " << i;
    if (tail.levels.back() > silent)
        EXPECT_LT (tail.levels.back(), tail.levels.front() - 1.0);
}

/** Continuous noise at -20 dBFS: finite, and bounded well below full scale after the whole run. */
void checkNoise (const StabilityCase& c, double seconds)
{
    // Uses 1 s windows, so the last level covers the final second. It must stay under −15 dB for
    // input noise peaking at −20 dBFS.
    const auto out = c.algorithm == cellIndex ? renderNoise<AlgoRoom> (c.rate, c.decay, seconds, 1.0)
                                              : renderNoise<AlgoPlate> (c.rate, c.decay, seconds, 1.0);
    ASSERT_TRUE (out.finite);
    EXPECT_LT (out.peak, 1.0f);
    EXPECT_LT (out.levels.back(), -15.0);
}

// Parameterised over stabilityCases. This suite holds the short runs; the minute-long versions
// follow below.
class CellRodStability : public ::testing::TestWithParam<StabilityCase>
{
};

TEST_P (CellRodStability, BurstThenSilenceDecays) { checkBurst (GetParam(), 6.0, 2.0); }
TEST_P (CellRodStability, ContinuousNoiseStaysBounded) { checkNoise (GetParam(), 10.0); }

INSTANTIATE_TEST_SUITE_P (CellRod, CellRodStability, ::testing::ValuesIn (stabilityCases()), caseName);

// The same table with a minute of audio per case.
class LongCellRodStability : public ::testing::TestWithParam<StabilityCase>
{
};

TEST_P (LongCellRodStability, BurstThenAMinuteOfSilenceDecays) { checkBurst (GetParam(), 60.0, 5.0); }
TEST_P (LongCellRodStability, AMinuteOfNoiseStaysBounded) { checkNoise (GetParam(), 60.0); }

INSTANTIATE_TEST_SUITE_P (LongCellRod, LongCellRodStability, ::testing::ValuesIn (stabilityCases()), caseName);

// ---------------------------------------------------------------------------------------------
// Worked numbers

struct LengthRow
{
    int algorithm;
    double rate;
    uint32_t requiredLength;
};

TEST (CellRodLayout, RequiredLengthsAndRodDiffuserLayout)
{
    // Expected pool sizes in frames for each algorithm and rate. Each is checked on the instance
    // at index 1 of that algorithm's row, prepared on slot 1.
    const LengthRow rows[] {
        { cellIndex, 48000.0, 38383 }, { cellIndex, 44100.0, 35275 }, { cellIndex, 96000.0, 76749 },
        { rodIndex, 48000.0, 27565 },  { rodIndex, 44100.0, 25333 },  { rodIndex, 96000.0, 55118 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.algorithm) + " at " + std::to_string (row.rate));
        PreparedProcessor host (row.rate);
        auto* algo = host.engine().algorithms[row.algorithm][1];
        algo->prepare (host.engine(), host.engine().slots, 1);
        EXPECT_EQ (algo->requiredLength, row.requiredLength);
    }

    SoloAlgorithm<AlgoPlate> rod (48000.0);
    const DelaySegment* diffusers = rod.algo->diffuser;
    // Each diffuser segment begins one past the previous end and spans its ROD design length plus
    // one. For example, 0..180 is 181 frames and 181..509 is 329, the same length + 1 sizing as
    // ReferenceLine.
    const uint32_t starts[] { 0, 181, 510, 1310 };
    const uint32_t ends[] { 180, 509, 1309, 2581 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (diffusers[i].start, starts[i]) << "D" << i;
        EXPECT_EQ (diffusers[i].end, ends[i]) << "D" << i;
    }

    SoloAlgorithm<AlgoRoom> cell (48000.0);
    EXPECT_EQ (cell.algo->outputTap[5].length, 927u); // T9: 926.5 frames rounded up
}

struct ImpulseRow
{
    int algorithm;
    int firstCall;
    // value is compared within a few ULPs; formula is compared exactly.
    float value;    // as worked out by hand
    float formula;  // the same path in single precision
};

/** Impulse on one input into a fresh slot at DECAY 0.5, then noise on that input only. */
template <typename Algo>
void checkImpulse (const ImpulseRow& row, int channel)
{
    // 72000 calls is 1.5 s at 48 kHz.
    SoloAlgorithm<Algo> rig (48000.0, 0.5f);
    Noise noise (3, 0.5f);
    const int other = 1 - channel;
    bool otherSilent = true;
    for (int n = 0; n < 72000; ++n)
    {
        float in[2] { 0.0f, 0.0f };
        // A unit impulse on call 0, zeros through firstCall and noise afterwards. The noise only
        // serves to show that the other output stays silent for the whole run.
        in[channel] = n == 0 ? 1.0f : (n > row.firstCall ? noise.next() : 0.0f);
        const auto [l, r] = rig.process (in[0], in[1]);
        const float out[2] { l, r };

        // Before firstCall the driven output must be exactly 0, which proves no shorter path
        // exists. EXPECT_FLOAT_EQ allows 4 ULPs against the hand value; EXPECT_EQ requires the
        // single-precision path exactly.
        if (n < row.firstCall)
            ASSERT_EQ (out[channel], 0.0f) << "call " << n;
        else if (n == row.firstCall)
        {
            EXPECT_FLOAT_EQ (out[channel], row.value);
            EXPECT_EQ (out[channel], row.formula);
        }
        // No path may cross between channels: the other output must be exactly zero on every call,
        // even while noise plays.
        otherSilent = otherSilent && out[other] == 0.0f;
    }
    EXPECT_TRUE (otherSilent) << "input " << channel << " reached the other output";
}

TEST (CellRodImpulse, FirstOutputSampleAndSeparateChannels)
{
    // The input gain at DECAY 0.5 is 1 − 0.35 = 0.65.
    const float x = 1.0f - 0.7f * 0.5f;
    // CELL: two form-B diffusers pass 0.1625 each at once, then D16 tap T8, weight 0.8, factor 0.6.
    const float cellPath = 0.6f * (0.0f + 0.8f * (0.0f + 0.1625f * (0.0f + 0.1625f * x)));
    // ROD: four form-A diffusers pass -0.65 each, the stage-2 all-pass -0.65, D6 tap T3, weights 0.45 and 1.4.
    float rodPath = x;
    for (int i = 0; i < 4; ++i)
        rodPath = 0.0f - 0.65f * rodPath;
    // Worked for ROD: 0.65⁵ ≈ 0.11603, times −0.65 ≈ −0.075419, times 0.45 × 1.4 = 0.63 gives
    // −0.047514. Worked for CELL: 0.65 × 0.1625² ≈ 0.017164, times 0.48 gives 0.0082387.
    rodPath = 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * rodPath));

    const ImpulseRow cell { cellIndex, 194, 0.0082387496f, cellPath };
    const ImpulseRow rod { rodIndex, 713, -0.047513891f, rodPath };
    for (int channel : { 0, 1 })
    {
        SCOPED_TRACE (channel == 0 ? "left input" : "right input");
        checkImpulse<AlgoRoom> (cell, channel);
        checkImpulse<AlgoPlate> (rod, channel);
    }
}

// ---------------------------------------------------------------------------------------------
// The whole structure against the plain model: forms, order, right-channel taps, modulated
// rewrites and LFO timing, bit for bit, with DECAY moving from call to call.

template <typename Algo, typename Reference>
void compareWithReference (double rate, float decayFrom, float decayTo)
{
    // Rig and model both start from zeroed rings and LFOs. Setting decay before every call keeps
    // the two on the same value.
    SoloAlgorithm<Algo> rig (rate);
    Reference reference (static_cast<float> (rate / 48000.0));
    Noise noise (5, 0.5f);
    const int frames = static_cast<int> (rate * 1.5);
    const int burst = static_cast<int> (rate * 0.4);
    for (int n = 0; n < frames; ++n)
    {
        // DECAY ramps linearly but never quite reaches decayTo: the last call uses decayFrom +
        // (decayTo − decayFrom) · (frames − 1) / frames.
        const float decay = decayFrom + (decayTo - decayFrom) * static_cast<float> (n) / static_cast<float> (frames);
        // Noise plays for the first 0.4 s and then silence for the tail. Left is drawn before
        // right, so both sides receive the same sequence.
        const float l = n < burst ? noise.next() : 0.0f;
        const float r = n < burst ? noise.next() : 0.0f;
        rig.setDecay (decay);
        const auto got = rig.process (l, r);
        const auto want = reference.process (l, r, decay);
        // ASSERT stops at the first differing call, so the message shows where the two models
        // part.
        ASSERT_EQ (got.first, want.first) << "left, call " << n;
        ASSERT_EQ (got.second, want.second) << "right, call " << n;
    }
}

TEST (CellRodReference, CellMatchesThePlainModelBitForBit)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        compareWithReference<AlgoRoom, ReferenceCell> (rate, 0.3f, 0.95f);
    }
}

// At 96 kHz the modulated reads are held below the rewrite position (a mended fault).
TEST (CellRodReference, RodMatchesThePlainModelBitForBit)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        compareWithReference<AlgoPlate, ReferenceRod> (rate, 0.3f, 0.95f);
    }
}

// ---------------------------------------------------------------------------------------------
// Sound

TEST (CellRodSound, TailEnergyRisesWithDecay)
{
    const float decays[] { 0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };
    for (int algorithm : { cellIndex, rodIndex })
    {
        SCOPED_TRACE (algorithm);
        // Each DECAY step must raise the tail level by more than 1 dB over the step before.
        double previous = -1.0e9;
        for (float decay : decays)
        {
            // The two seconds from 1 s after a burst on, past the direct sound and early ringing.
            const auto tail = algorithm == cellIndex ? renderBurst<AlgoRoom> (48000.0, decay, 0.7, 3.0, 2.0, 1.0)
                                                     : renderBurst<AlgoPlate> (48000.0, decay, 0.7, 3.0, 2.0, 1.0);
            // A 0.7 s burst, 3 s of silence, a 1 s skip and a 2 s window give exactly one full
            // window, from 1 s to 3 s after the burst.
            ASSERT_EQ (tail.levels.size(), 1u);
            EXPECT_GT (tail.levels[0], previous + 1.0) << "DECAY " << decay;
            previous = tail.levels[0];
        }
    }
}

// The decay rate in dB per second may not depend on the sample rate: at 96 and 192 kHz an
// unbounded modulated read would cut ROD's loop and kill the tail within a second or two.
TEST (CellRodSound, DecayRateBarelyDependsOnTheSampleRate)
{
    for (int algorithm : { cellIndex, rodIndex })
    {
        SCOPED_TRACE (algorithm);
        double reference = 0.0;
        for (double rate : { 48000.0, 44100.0, 96000.0, 192000.0 })
        {
            const auto tail = algorithm == cellIndex ? renderBurst<AlgoRoom> (rate, 0.9f, 1.0, 4.0, 1.0)
                                                     : renderBurst<AlgoPlate> (rate, 0.9f, 1.0, 4.0, 1.0);
            // Four 1 s windows follow the burst. The slope runs from the second to the fourth over
            // 2 s, so the first second of silence is skipped.
            const double dbPerSecond = (tail.levels[3] - tail.levels[1]) / 2.0;
            // 48 kHz comes first in the list, so the reference is set before any other rate is
            // compared.
            if (rate == 48000.0)
                reference = dbPerSecond;
            EXPECT_NEAR (dbPerSecond, reference, 0.25 * std::abs (reference)) << rate;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ROD's loop at the top of DECAY

// Peak gain of one round trip (four stages of high-pass, low-pass and gain), by a frequency sweep.
double peakRoundTripGain (double rate, float stageGain)
{
    const float r = static_cast<float> (rate / 48000.0);
    // The same coefficients as ReferenceRod, computed in float and then widened to double.
    const double cl = 1.0f - std::exp (-77253.02f / (r * 48000.0f));
    const double ch = 1.0f - std::exp (-973.89374f / (r * 48000.0f));
    double peak = 0.0;
    for (double f = 20.0; f < 20000.0; f += 0.5)
    {
        // z1 is e^(−jω), the unit delay at frequency f.
        const auto z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
        const auto lp = cl / (1.0 - (1.0 - cl) * z1);
        // The high-pass is 1 minus a one-pole low-pass, matching h = e − hs in ReferenceRod.
        const auto hp = 1.0 - ch / (1.0 - (1.0 - ch) * z1);
        // One stage's magnitude is stageGain · |hp · lp|, raised to the fourth power for four
        // stages in series. The peak over 20 Hz to 20 kHz, in 0.5 Hz steps, stands for the loop's
        // worst frequency.
        peak = std::max (peak, std::pow (std::abs (static_cast<double> (stageGain) * hp * lp), 4.0));
    }
    return peak;
}

// Same formula as ReferenceRod: 1.02537 at DECAY 1 and 0.9915 × 1.02537 ≈ 1.0166 at 0.99.
float uncappedStageGain (float decay) { return (0.85f * decay + 0.15f) * 1.02537f; }

TEST (CellRodLoopGain, RodRoundTripStaysBelowUnityAtTheTopOfDecay)
{
    // The sweep reproduces the uncapped loop: 1.015 at DECAY 100, 0.98 at 99 (48 kHz).
    EXPECT_NEAR (peakRoundTripGain (48000.0, uncappedStageGain (1.0f)), 1.015, 0.002);
    EXPECT_NEAR (peakRoundTripGain (48000.0, uncappedStageGain (0.99f)), 0.98, 0.002);

    // With the gain capped by stageGainLimit at each rate, the round trip must land between 0.99
    // and 0.998. That keeps it below 1, but close enough that the top of DECAY still rings long.
    for (double rate : stabilityRates)
    {
        SCOPED_TRACE (rate);
        const float limit = AlgoPlate::stageGainLimit (static_cast<float> (rate / 48000.0));
        const float top = std::min (uncappedStageGain (1.0f), limit);
        EXPECT_LT (peakRoundTripGain (rate, top), 0.998);
        EXPECT_GT (peakRoundTripGain (rate, top), 0.99);
    }

    // At 48 kHz only the top half percent of DECAY is affected.
    EXPECT_GT (AlgoPlate::stageGainLimit (1.0f), uncappedStageGain (0.994f));
}

TEST (CellRodLoopGain, FeedbackLimitIsTheIdentityBelowTheKneeAndBoundedAbove)
{
    // Inside ±4 the limit must return its argument bit for bit, including −0 and a tiny value.
    // memcmp is used because == treats 0 and −0 as equal.
    for (float x : { 0.0f, -0.0f, 1.0e-30f, 0.3f, -1.0f, 2.5f, 3.9999998f, 4.0f, -4.0f })
    {
        const float y = AlgoPlate::limitFeedback (x);
        EXPECT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << x;
    }

    float previous = AlgoPlate::limitFeedback (4.0f);
    // Steps up by a factor of 1.5 to 1e30. The output must rise strictly under 1000, never fall
    // after that, never exceed 8, and be odd-symmetric.
    for (float x = 4.001f; x < 1.0e30f; x *= 1.5f)
    {
        const float y = AlgoPlate::limitFeedback (x);
        if (x < 1000.0f)
            EXPECT_GT (y, previous) << x;
        EXPECT_GE (y, previous) << x;
        EXPECT_LE (y, 8.0f) << x;
        EXPECT_EQ (AlgoPlate::limitFeedback (-x), -y);
        previous = y;
    }
    // Slope 1 at the knee: no step where the limit starts.
    EXPECT_NEAR (AlgoPlate::limitFeedback (4.01f), 4.01f, 1.0e-4f);
}

// ---------------------------------------------------------------------------------------------
// Robustness

// The engine clears only the new algorithm's pool when the ring is large: nothing read may come
// from outside it, so NaN everywhere else must change nothing.
TEST (CellRodPool, ReadsStayInsideThePool)
{
    // Fills the poisoned rig's whole ring with NaN, then lets clearPool restore only
    // requiredLength frames. With identical input, any read outside the pool would make the
    // outputs differ, since NaN compares unequal even to itself.
    auto run = [] (auto& clean, auto& poisoned, double seconds) {
        auto& s = poisoned.slot();
        std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, std::numeric_limits<float>::quiet_NaN());
        s.clearPool (poisoned.algo->requiredLength);

        Noise noise (9, 0.5f);
        const int frames = static_cast<int> (seconds * clean.slot().rateRatio * 48000.0f);
        for (int n = 0; n < frames; ++n)
        {
            const float l = noise.next(), r = noise.next();
            const auto a = clean.process (l, r);
            const auto b = poisoned.process (l, r);
            ASSERT_EQ (a, b) << "call " << n;
            ASSERT_TRUE (std::isfinite (a.first) && std::isfinite (a.second));
        }
    };

    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        SoloAlgorithm<AlgoRoom> cellClean (rate, 0.9f), cellPoisoned (rate, 0.9f);
        run (cellClean, cellPoisoned, 1.5);
        SoloAlgorithm<AlgoPlate> rodClean (rate, 0.9f), rodPoisoned (rate, 0.9f);
        run (rodClean, rodPoisoned, 1.5);
    }
}

// Checks both channels at positions 0 to frames − 1, as seen through the slot's at.
bool poolIsFinite (AlgoSlot& s, uint32_t frames)
{
    for (uint32_t p = 0; p < frames; ++p)
        if (! std::isfinite (s.at (p, 0)) || ! std::isfinite (s.at (p, 1)))
            return false;
    return true;
}

// Huge finite input overflows inside the loop; the algorithm drops what overflowed and plays on.
template <typename Algo>
void checkRecovery()
{
    juce::ScopedNoDenormals noDenormals;
    // Full-scale float input of random sign at DECAY 0 (input level 1) overflows the first all-pass.
    SoloAlgorithm<Algo> rig (48000.0, 0.0f);
    const float huge = std::numeric_limits<float>::max();
    // This noise is used only for its sign, which picks ±max for each sample.
    Noise signs (2, 1.0f);
    bool finite = true;
    for (int n = 0; n < 4000; ++n)
    {
        const float l = signs.next() < 0.0f ? -huge : huge;
        const float r = signs.next() < 0.0f ? -huge : huge;
        const auto [yl, yr] = rig.process (l, r);
        finite = finite && std::isfinite (yl) && std::isfinite (yr);
    }
    EXPECT_TRUE (finite);

    // What overflowed is dropped when it reaches an output; what stayed finite decays like any tail.
    for (int n = 0; n < 20 * 48000; ++n)
        rig.process (0.0f, 0.0f);
    // After 20 s of silence, the pool must hold no inf or NaN left over from the overflow.
    EXPECT_TRUE (poolIsFinite (rig.slot(), rig.algo->requiredLength));

    // Then plays noise at DECAY 0.5 for 1 s. The output must be finite, above 0.01 and below 2.
    rig.setDecay (0.5f);
    Noise noise (4, 0.5f);
    float peak = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        const auto [l, r] = rig.process (noise.next(), noise.next());
        finite = finite && std::isfinite (l) && std::isfinite (r);
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.01f); // playing again, not silenced
    EXPECT_LT (peak, 2.0f);
}

TEST (CellRodRecovery, HugeFiniteInputLeavesNoNonFiniteState)
{
    checkRecovery<AlgoRoom>();
    checkRecovery<AlgoPlate>();

    // Runs ROD again with lowest() and max() and checks its state directly: all eight filter
    // states of each kind and both feedback values must stay finite.
    SoloAlgorithm<AlgoPlate> rod (48000.0, 0.0f);
    Noise signs (3, 1.0f);
    for (int n = 0; n < 4000; ++n)
        rod.process (signs.next() < 0.0f ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max(),
                     signs.next() < 0.0f ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (std::isfinite (rod.algo->lowPassState[i]));
        EXPECT_TRUE (std::isfinite (rod.algo->highPassState[i]));
    }
    EXPECT_TRUE (std::isfinite (rod.algo->feedback[0]) && std::isfinite (rod.algo->feedback[1]));
}

// ---------------------------------------------------------------------------------------------
// Through the processor

bool hasSubnormal (const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::fpclassify (values[i]) == FP_SUBNORMAL)
            return true;
    return false;
}

void renderThroughProcessor (PreparedProcessor& host, Noise& noise, double seconds, bool silent)
{
    auto& processor = *host.processor;
    const int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Renders whole blocks only. For example, 30 s at 48 kHz is 1440000 / 512 = 2812 blocks,
    // dropping 256 frames. The left block is filled with noise before the right.
    const int blocks = static_cast<int> (processor.getSampleRate() * seconds) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, silent ? 0.0f : noise.next());
        processor.processBlock (buffer, midi);
    }
}

// After 30 s of silence every tail has decayed to nothing: rings, filter states and feedback
// must hold exact zeros or normal values, never subnormals.
TEST (CellRodProcessor, ThirtySecondsOfSilenceLeaveNoSubnormalState)
{
    for (int algorithm : { cellIndex, rodIndex })
        for (float decay : { 0.0f, 50.0f })
        {
            SCOPED_TRACE (std::to_string (algorithm) + " DECAY " + std::to_string (decay));
            // PreparedProcessor sets every selector to this algorithm before prepare. DECAY and
            // MIX are then set as plain values.
            PreparedProcessor host (48000.0, algorithm);
            setPlain (*host.processor, decayId, decay);
            setPlain (*host.processor, mixId, 100.0f);
            Noise noise (21, 0.5f);
            renderThroughProcessor (host, noise, 1.0, false);
            // The same processor and noise source continue: 1 s of noise, then 30 s of zeros.
            renderThroughProcessor (host, noise, 30.0, true);

            auto& engine = host.engine();
            // Every slot's whole ring is scanned, not only the pool in use, along with each plate
            // instance's filter states and feedback.
            for (auto& s : engine.slots)
                EXPECT_FALSE (hasSubnormal (s.buffer.get(), s.bufferLength));
            for (auto& plate : engine.plateInstances)
            {
                EXPECT_FALSE (hasSubnormal (plate.lowPassState, 8));
                EXPECT_FALSE (hasSubnormal (plate.highPassState, 8));
                EXPECT_FALSE (hasSubnormal (plate.feedback, 2));
            }
        }
}

// Runs a processor at DECAY 90 in 256-frame blocks: noise for the first 100 blocks (about 0.27 s
// at 96 kHz), then silence. The output is collected interleaved as left, right.
std::vector<float> renderInterleaved (int algorithm, double rate)
{
    PreparedProcessor host (rate, algorithm);
    setPlain (*host.processor, decayId, 90.0f);
    auto& processor = *host.processor;
    Noise noise (31, 0.5f);
    const int blockSize = 256;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int b = 0; b < static_cast<int> (rate * 1.5) / blockSize; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, b < 100 ? noise.next() : 0.0f);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                out.push_back (buffer.getSample (c, i));
    }
    return out;
}

TEST (CellRodProcessor, TwoFreshProcessorsGiveIdenticalOutput)
{
    for (int algorithm : { cellIndex, rodIndex })
    {
        SCOPED_TRACE (algorithm);
        const auto first = renderInterleaved (algorithm, 96000.0);
        const auto second = renderInterleaved (algorithm, 96000.0);
        ASSERT_EQ (first.size(), second.size());
        // The outputs are compared byte for byte, so any difference in starting state between the
        // two processors would show. The peak check stops two silent runs from passing.
        EXPECT_TRUE (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)) == 0);
        EXPECT_GT (*std::max_element (first.begin(), first.end()), 0.01f);
    }
}

// ---------------------------------------------------------------------------------------------
// What a prepare keeps

// CELL keeps everything in its slot, which a prepare does not touch: the output runs on unchanged.
TEST (CellRodPrepare, CellPrepareChangesNothingAudible)
{
    // Two identical rigs run side by side. One is prepared again mid-run, 10000 calls after its
    // noise ended, while its tail still rings.
    SoloAlgorithm<AlgoRoom> plain (48000.0, 0.8f), reprepared (48000.0, 0.8f);
    Noise noise (6, 0.5f);
    for (int n = 0; n < 40000; ++n)
    {
        if (n == 20000)
            reprepared.algo->prepare (reprepared.host.engine(), reprepared.host.engine().slots, 0);
        const float l = n < 10000 ? noise.next() : 0.0f;
        // The right input is the left input negated.
        const auto a = plain.process (l, -l);
        const auto b = reprepared.process (l, -l);
        ASSERT_EQ (a, b) << "call " << n;
    }
}

// ROD clears its filters but keeps its feedback, which re-enters the loop after a switch: with a
// cleared ring and no input, the kept value appears through stage 0's all-pass at tap T1 of D4.
TEST (CellRodPrepare, RodKeepsItsFeedbackAcrossARestart)
{
    // 30000 calls of noise at DECAY 0.8 leave a nonzero feedback value on both channels.
    SoloAlgorithm<AlgoPlate> rig (48000.0, 0.8f);
    Noise noise (8, 0.5f);
    for (int n = 0; n < 30000; ++n)
        rig.process (noise.next(), noise.next());

    auto& algo = *rig.algo;
    const float kept[2] { algo.feedback[0], algo.feedback[1] };
    ASSERT_NE (kept[0], 0.0f);
    ASSERT_NE (kept[1], 0.0f);
    // Copies the slot's first LFO so the test can show the prepare leaves its phase and value
    // unchanged.
    const auto lfo0 = rig.slot().lfos[0];

    // A switch: the engine clears the ring and prepares the instance again.
    auto& s = rig.slot();
    // The same steps as the rig's constructor, minus the LFO reset.
    std::fill (s.buffer.get(), s.buffer.get() + s.bufferLength, 0.0f);
    algo.prepare (rig.host.engine(), rig.host.engine().slots, 0);

    EXPECT_EQ (algo.feedback[0], kept[0]);
    EXPECT_EQ (algo.feedback[1], kept[1]);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (algo.lowPassState[i] == 0.0f && algo.highPassState[i] == 0.0f);
    EXPECT_EQ (s.lfos[0].phase, lfo0.phase);
    EXPECT_EQ (s.lfos[0].value, lfo0.value);

    // With ring, filters and input all zero, the kept feedback enters stage 0 on the first call.
    // It passes stage 0's all-pass as −0.65 · kept into D4 and reaches that line's 2778-frame tap,
    // so every earlier output is exactly zero.
    for (int n = 0; n < 2778; ++n)
    {
        const auto [l, r] = rig.process (0.0f, 0.0f);
        ASSERT_TRUE (l == 0.0f && r == 0.0f) << "call " << n;
    }
    const auto [l, r] = rig.process (0.0f, 0.0f);
    // The single path is 1.4 × 0.45 × (−0.65 · kept), written in the same order as the reference
    // models form it.
    EXPECT_EQ (l, 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * kept[0])));
    EXPECT_EQ (r, 1.4f * (0.0f + 0.45f * (0.0f - 0.65f * kept[1])));
}
} // namespace
