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

AlgoSkynet1::AlgoSkynet1() noexcept : SkynetTank (rightShort, false) {}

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

    // The modulated reads and LFO ticks stay in order: each frame reads what its branches just
    // wrote, with the LFO values the frame before left.
    const auto first = outPair.upper();
    const bool firstFinite = finishFrame (first.left(), first.right());
    out[0] = s.outLeft;
    out[1] = s.outRight;
    modulateAndTick();

    if (! firstFinite)
    {
        // The first frame cleared the pool, and with it the second frame's stores: the second frame
        // runs again on its own, on the cleared pool.
        processFrame (in[2], in[3], d);
    }
    else
    {
        s.advance();
        const auto next = outPair.lower();
        finishFrame (next.left(), next.right());
        modulateAndTick();
    }
    out[2] = s.outLeft;
    out[3] = s.outRight;
}
#endif

void AlgoSkynet1::process (float left, float right) noexcept
{
    processGuarded (*this, left, right);
}

void AlgoSkynet1::processRun (const FrameRun& run) noexcept
{
#if defined(__SSE2__)
    // The second frame of a pair writes its first diffuser's start one frame below the first
    // frame's pool; that must lie outside the pool, which it does when the ring holds more.
    if (pairsFit && slotIsPlayable() && slot().bufferLength / 2u > requiredLength)
    {
        const float d = run.decay;
        const auto oneFrame = [this, &run, d] (int i) noexcept
        {
            processFrame (run.in[2 * i], run.in[2 * i + 1], d);
            run.out[2 * i] = slot().outLeft;
            run.out[2 * i + 1] = slot().outRight;
        };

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

} // namespace corvantis
