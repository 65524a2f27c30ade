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

forcedinline bool AlgoSkynet1::pairFitsRing() const noexcept
{
    // After the pair's two turns, the second frame's pool position q sits at the ring's last frame:
    // a four-float access there would run past the end.
    const AlgoSlot& s = slot();
    const uint32_t mask = s.bufferLength - 1u;
    const uint32_t q = ((s.bufferLength - 2u - ((s.writeIndex - 4u) & mask)) & mask) >> 1;
    return ! anyEquals (pairedAccesses, q);
}

forcedinline void AlgoSkynet1::processPair (const float* in, float* out, float d) noexcept
{
    AlgoSlot& s = slot();
    s.advance();

    // The first frame's turn; the second frame's ring stands one frame lower, so its frame at any
    // pool position lies just below the first frame's: lanes 0 and 1 the second frame, 2 and 3 the
    // first. The second frame writes a segment's start where the first frame read the segment
    // before's end, which it has read by then.
    const FrameRings<2> rings { { { s.buffer.get(), s.bufferLength - 1u, (s.writeIndex - 2u) & (s.bufferLength - 1u) }, s.view() } };
    const float a = 1.0f - 0.92f * d;
    const float g = tankGain (d, decayScale);

    const auto x = FramePairLanes::both (a) * FramePairLanes::loadSwapped (in);
    const auto outPair = FramePairLanes::both (outputGain) * diffuseAndTank (rings, x, g, allPassGain, crossFeedback);

    const auto first = outPair.upper();
    const auto next = outPair.lower();
    const bool firstFinite = finishFrame (first.left(), first.right());
    out[0] = s.outLeft;
    out[1] = s.outRight;

    if (firstFinite && isFiniteSample (next.left()) && isFiniteSample (next.right()))
    {
        // Neither frame clears the pool: both modulated reads run side by side too.
        modulatePair (rings);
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

forcedinline void AlgoSkynet1::modulatePair (const FrameRings<2>& rings) noexcept
{
    // modulateAndTick for both frames. The second frame reads its long segments up to T4 past
    // their starts, short of where the first frame stores; it stores one frame below the first
    // frame's store, which the first frame may read, so both read before either stores. The second
    // frame's reads use the LFO values the first frame's ticks leave.
    AlgoSlot& s = slot();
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

    const FramePairLanes lanes[2] { FramePairLanes::loadFrame (values[0]), FramePairLanes::loadFrame (values[1]) };
    storeModulatedReads (rings, lanes);
}

void AlgoSkynet1::processRun (const FrameRun& run) noexcept
{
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
    runGuarded (*this, run);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoSkynet1, SkynetTank>;

} // namespace corvantis
