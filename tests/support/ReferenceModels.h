#pragma once

// Building blocks of the plain reference models that the algorithm tests compare against bit for
// bit: delay lines and LFOs written directly from the signal flow, with none of the ring's tricks.
#include "support/AlgorithmRig.h"
#include "support/SignalSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/** ceil (r x design): a design length in frames at 48 kHz scaled to the rate. */
inline uint32_t scaledLength (float design, float r) { return static_cast<uint32_t> (std::ceil (r * design)); }

/** An LFO that computes its sine itself: value = sine (offset + phase) x depth, stepping per tick. */
struct ReferenceLfo
{
    ReferenceLfo (uint32_t offset, float c, float depthFrames, float r)
        : offset (offset),
          increment (static_cast<uint32_t> (static_cast<int64_t> (c / r))),
          depth ((r * depthFrames) * (1.0f / 65536.0f))
    {
    }

    void tick()
    {
        phase += increment;
        value = static_cast<float> (referenceSine ((offset + phase) >> 16)) * depth;
    }

    uint32_t offset, increment, phase = 0;
    float depth, value = 0.0f;
};

/**
    One circular buffer per delay segment: position k at the current call is buf[(head + k) % size],
    the head moving back one frame per call.
*/
struct ReferenceLine
{
    ReferenceLine (float designLength, float r)
        : length (scaledLength (designLength, r)),
          size (length + 1u),
          frames { std::vector<float> (size), std::vector<float> (size) }
    {
    }

    void turn() { head = (head + size - 1u) % size; }
    float& at (uint32_t k, int ch) { return frames[ch][(head + k) % size]; }
    float end (int ch, uint32_t rightShortBy = 0) { return at (ch == 0 ? length : length - rightShortBy, ch); }

    /** Interpolated read at offset m, never past `limit` (the rewrite position minus one). */
    float modulated (float m, float limit, int ch)
    {
        m = std::min (m, limit);
        const int i = static_cast<int> (m);
        const float f = m - static_cast<float> (i);
        return (1.0f - f) * at (static_cast<uint32_t> (i), ch) + f * at (static_cast<uint32_t> (i) + 1u, ch);
    }

    uint32_t length, size, head = 0;
    std::vector<float> frames[2];
};

/**
    What the plain models of CELL and ROD share: a line per segment from its design length, four
    LFOs (0 and 2 at one rate and depth, 1 and 3 at the other, with the fixed phase offsets), the
    right channel's shortened diffuser reads, and modulated rewrites held below the rewrite position.
*/
struct ReferenceNetwork
{
    ReferenceNetwork (float r, std::initializer_list<float> designLengths, float c02, float c13, float depth02, float depth13, float rewriteDesign)
        : r (r),
          shortBy { scaledLength (35, r), scaledLength (41, r), scaledLength (48, r), scaledLength (64, r) },
          rewrite (scaledLength (rewriteDesign, r))
    {
        for (float d : designLengths)
            lines.emplace_back (d, r);
        for (int k = 0; k < 4; ++k)
            lfos.emplace_back (lfoPhaseOffsets[k], k % 2 == 0 ? c02 : c13, k % 2 == 0 ? depth02 : depth13, r);
    }

    /** Turns every line one frame, as a call begins. */
    void turn()
    {
        for (auto& l : lines)
            l.turn();
    }

    /**
        The all-passes on line `seg`, channel ch, whose end the right channel reads `rightShort`
        frames sooner. Form A stores v = x + g d and passes d - g v; form B stores v = x - g d and
        passes d + g v.
    */
    float allpassA (int seg, int ch, uint32_t rightShort, float x, float g)
    {
        const float d = lines[seg].end (ch, rightShort);
        const float v = x + g * d;
        lines[seg].at (0, ch) = v;
        return d - g * v;
    }

    float allpassB (int seg, int ch, uint32_t rightShort, float x, float g)
    {
        const float d = lines[seg].end (ch, rightShort);
        const float v = x - g * d;
        lines[seg].at (0, ch) = v;
        return d + g * v;
    }

    /** Rewrites channel ch of line `seg` at the rewrite position from its read at LFO `lfo`'s offset. */
    void rewriteModulated (int seg, int lfo, int ch)
    {
        const float limit = static_cast<float> (rewrite - 1u);
        lines[seg].at (rewrite, ch) = lines[seg].modulated ((lfos[lfo].value + 1.0f) * r, limit, ch);
    }

    void tickLfos()
    {
        for (auto& lfo : lfos)
            lfo.tick();
    }

    float r;
    uint32_t shortBy[4]; // how much sooner the right channel reads the four diffusers' ends
    uint32_t rewrite;
    std::vector<ReferenceLine> lines;
    std::vector<ReferenceLfo> lfos;
};

/** An unbounded tape instead of the ring: pool position p at call t is tape entry p - t + calls. */
class Tape
{
public:
    Tape (size_t calls, size_t poolFrames) : offset (calls), data { std::vector<float> (calls + poolFrames + 4, 0.0f), std::vector<float> (calls + poolFrames + 4, 0.0f) } {}

    void advance() { --offset; }
    float& at (int64_t p, int c) { return data[c][static_cast<size_t> (p + static_cast<int64_t> (offset))]; }

private:
    size_t offset;
    std::vector<float> data[2];
};

inline bool bitEqual (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/**
    Runs an algorithm and its reference model side by side, DECAY and input given per call;
    returns the first call whose output differs in any bit, or -1. The reference's
    process (left, right, decay) returns its output pair.
*/
template <typename Algo, typename Reference>
int64_t firstMismatch (Solo<Algo>& rig, Reference& reference, size_t calls, const std::function<float (size_t)>& decayAt,
                       const std::function<std::pair<float, float> (size_t)>& inputAt)
{
    for (size_t t = 0; t < calls; ++t)
    {
        const float d = decayAt (t);
        const auto [l, r] = inputAt (t);
        const auto want = reference.process (l, r, d);
        rig.setDecay (d);
        const auto got = rig.process (l, r);
        if (! bitEqual (got.first, want.first) || ! bitEqual (got.second, want.second))
            return static_cast<int64_t> (t);
    }
    return -1;
}
} // namespace testsupport

} // namespace corvantis
