#include "algorithms/AlgoSkynet1.h"

namespace corvantis
{

namespace
{
constexpr float rightShort[4] { 25.0f, 31.0f, 38.0f, 44.0f }; // frames at 48 kHz
// LFOs 0/2 at 1.99 Hz, 83 frames deep; 1/3 at 1.59 Hz, 98 frames deep.
constexpr TankLfoDesign lfoDesign { 178062.1875f, 83.0f, 142270.796875f, 98.0f };
constexpr float decayScale = 1.157f;
constexpr float allPassGain = 0.6f;
constexpr float crossFeedback = 0.85f;
constexpr float outputGain = 2.0f;
} // namespace

AlgoSkynet1::AlgoSkynet1() noexcept : RingAlgorithm (rightShort, false) {}

void AlgoSkynet1::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    prepareTank (e, s, index, lfoDesign);

    // A pair's second frame reads each segment one frame short of the first frame's read. That
    // lies inside the segment, where the first frame wrote nothing, when every segment is at least
    // two frames long, the right channel's short reads stay a frame past the diffusers' starts, and
    // the modulated stores stay a frame before the long segments' ends.
    pairsFit = modulationTap.length >= 1u;
    for (int k = 0; k < 4; ++k)
        pairsFit = pairsFit && diffuser[k].length >= diffuserShort[k].length + 2u;
    pairsFit = pairsFit && branch1AllPass.length >= 2u && branch2AllPass.length >= 2u
               && branch1Long.length >= modulationTap.length + 2u && branch2Long.length >= modulationTap.length + 2u;

    const DelaySegment* const all[8] { &diffuser[0], &diffuser[1], &diffuser[2], &diffuser[3],
                                       &branch1AllPass, &branch1Long, &branch2AllPass, &branch2Long };
    int n = 0;
    for (const auto* seg : all)
    {
        pairedAccesses[n++] = seg->start;
        pairedAccesses[n++] = seg->end;
    }
    for (int k = 0; k < 4; ++k)
        pairedAccesses[n++] = diffuser[k].end - diffuserShort[k].length;
    pairedAccesses[n++] = branch1Long.start + modulationTap.length;
    pairedAccesses[n++] = branch2Long.start + modulationTap.length;
    while (n < pairedAccessCount)
        pairedAccesses[n++] = pairedAccesses[0];
}

forcedinline void AlgoSkynet1::processFrame (float left, float right, float d) noexcept
{
    slot().advance();
    const float a = 1.0f - 0.92f * d;
    const float g = tankGain (d, decayScale);

    const auto in = StereoLanes::both (a) * StereoLanes::of (left, right);
    const auto out = StereoLanes::both (outputGain) * diffuseAndTank (in, g, allPassGain, crossFeedback);

    finishFrame (out.left(), out.right());
    modulateAndTick();
}

#if defined(__SSE2__)
forcedinline bool AlgoSkynet1::pairFitsRing() const noexcept
{
    // After the pair's two turns, the second frame's pool position q sits at the ring's last frame:
    // a four-float access there would run past the end.
    const AlgoSlot& s = slot();
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t q = ((s.bufferLength - 2u - ((s.writeIndex - 4u) & mask)) & mask) >> 1;
    const __m128i wanted = _mm_set1_epi32 (static_cast<int> (q));
    __m128i hit = _mm_setzero_si128();
    for (int k = 0; k < pairedAccessCount; k += 4)
        hit = _mm_or_si128 (hit, _mm_cmpeq_epi32 (wanted, _mm_loadu_si128 (reinterpret_cast<const __m128i_u*> (pairedAccesses + k))));
    return _mm_movemask_epi8 (hit) == 0;
}

forcedinline void AlgoSkynet1::processPair (const float* in, float* out, float d) noexcept
{
    AlgoSlot& s = slot();
    s.advance();

    // The first frame's turn; the second frame's ring stands one frame lower, so its frame at any
    // pool position lies just below the first frame's: lanes 0 and 1 the second frame, 2 and 3 the
    // first. Every step is diffuseAndTank's on four lanes; the second frame writes a segment's start
    // where the first frame read the segment before's end, which it has read by then.
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t second = (s.writeIndex - 2u) & mask;
    float* const buffer = s.buffer.get();
    const auto at = [buffer, second, mask] (uint32_t p) noexcept { return buffer + ((second + 2u * p) & mask); };

    const float a = 1.0f - 0.92f * d;
    const float g = tankGain (d, decayScale);
    const auto gain = FramePairLanes::both (allPassGain);

    auto y = FramePairLanes::both (a) * FramePairLanes::loadSwapped (in);
    for (int k = 0; k < 4; ++k)
    {
        const auto& segment = diffuser[k];
        const auto dd = FramePairLanes::leftsAndRights (FramePairLanes::load (at (segment.end)),
                                                        FramePairLanes::load (at (segment.end - diffuserShort[k].length)));
        const auto v = (y + gain * dd).flushed();
        v.store (at (segment.start));
        y = dd - gain * v;
    }
    const auto diffused = y;
    const auto feedback = FramePairLanes::both (crossFeedback);
    const auto tank = FramePairLanes::both (g);

    const auto u1 = diffused + feedback * FramePairLanes::load (at (branch2Long.end));
    const auto d1 = FramePairLanes::load (at (branch1AllPass.end));
    const auto v1 = (u1 - gain * d1).flushed();
    v1.store (at (branch1AllPass.start));
    const auto w1 = (tank * (d1 + gain * v1)).flushed();
    w1.store (at (branch1Long.start));

    const auto u2 = diffused + feedback * FramePairLanes::load (at (branch1Long.end));
    const auto d2 = FramePairLanes::load (at (branch2AllPass.end));
    const auto v2 = (u2 + gain * d2).flushed();
    v2.store (at (branch2AllPass.start));
    const auto w2 = (tank * (d2 - gain * v2)).flushed();
    w2.store (at (branch2Long.start));

    const auto outPair = FramePairLanes::both (outputGain) * (w1 + w2);

    const auto first = outPair.upper();
    const auto next = outPair.lower();
    const bool firstFinite = finishFrame (first.left(), first.right());
    out[0] = s.outLeft;
    out[1] = s.outRight;

    if (firstFinite && isFiniteSample (next.left()) && isFiniteSample (next.right()))
    {
        // Neither frame clears the pool: both modulated reads run side by side too.
        modulatePair (second);
        s.advance();
        finishFrame (next.left(), next.right());
    }
    else
    {
        // In order: each frame's modulated reads see what its clearing left.
        modulateAndTick();
        if (! firstFinite)
        {
            // The first frame cleared the pool, and with it the second frame's stores: the second
            // frame runs again on its own, on the cleared pool.
            processFrame (in[2], in[3], d);
        }
        else
        {
            s.advance();
            finishFrame (next.left(), next.right());
            modulateAndTick();
        }
    }
    out[2] = s.outLeft;
    out[3] = s.outRight;
}

forcedinline void AlgoSkynet1::modulatePair (uint32_t second) noexcept
{
    // modulateAndTick for both frames. The second frame reads its long segments up to T4 past
    // their starts, short of where the first frame stores; it stores one frame below the first
    // frame's store, which the first frame may read, so both read before either stores. The second
    // frame's reads use the LFO values the first frame's ticks leave.
    AlgoSlot& s = slot();
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t firstIndex = s.writeIndex;
    float* const buffer = s.buffer.get();

    alignas (16) float values[2][4]; // per long segment: second frame left, right, first frame left, right
    for (int b = 0; b < 2; ++b)
    {
        values[b][2] = s.lfos[b].value;
        values[b][3] = s.lfos[b + 2].value;
    }
    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);
    for (int b = 0; b < 2; ++b)
    {
        values[b][0] = s.lfos[b].value;
        values[b][1] = s.lfos[b + 2].value;
    }
    for (int k = 0; k < 4; ++k)
        s.tickLfo (k);

    const auto rs = FramePairLanes::both (s.rateRatio);
    const auto limit = FramePairLanes::both (modulationLimit);
    const uint32_t tap = modulationTap.length;
    const DelaySegment* const longSegment[2] { &branch1Long, &branch2Long };
    for (int b = 0; b < 2; ++b)
    {
        const uint32_t start = longSegment[b]->start;
        const FramePairLanes m { _mm_min_ps ((rs * FramePairLanes::load (values[b])).v, limit.v) };

        // The offsets truncated as int, then read back as unsigned, as readInterpolated does; a
        // negative offset (never, with the LFOs' unipolar values) converts lane by lane.
        const __m128i whole = _mm_cvttps_epi32 (m.v);
        alignas (16) uint32_t i[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i), whole);
        const FramePairLanes wholeAsFloat { _mm_movemask_ps (_mm_castsi128_ps (whole)) == 0
                                                ? _mm_cvtepi32_ps (whole)
                                                : _mm_setr_ps (static_cast<float> (i[0]), static_cast<float> (i[1]),
                                                               static_cast<float> (i[2]), static_cast<float> (i[3])) };
        const auto f = m - wholeAsFloat;

        const auto sampleAt = [buffer, mask] (uint32_t index, uint32_t p, uint32_t channel) noexcept
        { return buffer[(index + 2u * p + channel) & mask]; };
        const FramePairLanes a0 { _mm_setr_ps (sampleAt (second, start + i[0], 0u), sampleAt (second, start + i[1], 1u),
                                               sampleAt (firstIndex, start + i[2], 0u), sampleAt (firstIndex, start + i[3], 1u)) };
        const FramePairLanes a1 { _mm_setr_ps (sampleAt (second, start + i[0] + 1u, 0u), sampleAt (second, start + i[1] + 1u, 1u),
                                               sampleAt (firstIndex, start + i[2] + 1u, 0u), sampleAt (firstIndex, start + i[3] + 1u, 1u)) };
        ((FramePairLanes::both (1.0f) - f) * a0 + f * a1).flushed().store (buffer + ((second + 2u * (start + tap)) & mask));
    }
}
#endif

void AlgoSkynet1::processRun (const FrameRun& run) noexcept
{
#if defined(__SSE2__)
    // The second frame of a pair writes its first diffuser's start one frame below the first
    // frame's pool; that must lie outside the pool, which it does when the ring holds more.
    if (pairsFit && slotIsPlayable() && slot().bufferLength / 2u > requiredLength)
    {
        const float d = run.decay;
        const auto oneFrame = [this, &run] (int i) noexcept { runFrame (*this, run, i); };

        int i = 0;
        for (; i + 1 < run.count; i += 2)
        {
            if (pairFitsRing())
            {
                processPair (run.in + 2 * i, run.out + 2 * i, d);
            }
            else
            {
                oneFrame (i);
                oneFrame (i + 1);
            }
        }
        if (i < run.count)
            oneFrame (i);
        return;
    }
#endif
    runGuarded (*this, run);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoSkynet1, SkynetTank>;

} // namespace corvantis
