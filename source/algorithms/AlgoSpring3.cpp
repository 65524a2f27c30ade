#include "algorithms/AlgoSpring3.h"

#include "dsp/SampleHygiene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace corvantis
{

namespace
{
constexpr float chainGain = 0.85f;
constexpr float diffuserGain = 0.6f;
constexpr float branchGain = 0.6f;
constexpr float crossGain = 0.85f;
constexpr float outputGain = 1.75f;
constexpr float modulatedStoreFrames = 138.0f; // at 48 kHz, truncated after scaling

// The right channel's diffusers read this many frames short of the end, at every sample rate.
constexpr uint32_t diffuserRightShort[4] { 25u, 21u, 8u, 4u };

constexpr int branch1Allpass = 4;
constexpr int branch1Delay = 5;
constexpr int branch2Allpass = 6;
constexpr int branch2Delay = 7;
constexpr int firstChainStage = 8;

/** DECAY's two gains: each branch's loop gain g and the input's scale a. */
struct DecayGains
{
    float g, a;
};

DecayGains decayGains (float d) noexcept
{
    return { (0.6375f * d + 0.3625f) * 1.157f, 1.0f - 0.92f * d };
}
} // namespace

const float AlgoSpring3::designLengths[canSegmentCount] {
    80.0f, 40.0f, 20.0f, 10.0f,                                           // diffusers
    3823.0f, 1584.0f, 4731.0f, 1968.0f,                                   // tank
    51.0f, 48.0f, 46.0f, 44.0f, 42.0f, 40.0f, 38.0f, 36.0f, 34.0f, 32.0f, // chain 1..10
    31.0f, 29.0f, 27.0f, 26.0f, 24.0f, 23.0f, 21.0f, 20.0f, 18.0f, 17.0f, // chain 11..20
    16.0f, 14.0f, 13.0f, 12.0f, 11.0f, 10.0f, 9.0f, 8.0f, 7.0f, 6.0f,     // chain 21..30
    6.0f, 5.0f, 4.0f, 4.0f, 3.0f, 3.0f, 2.0f, 2.0f, 1.0f, 1.0f            // chain 31..40
};

void AlgoSpring3::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);

    // 1.266 Hz and 1.71 Hz as C = f 2^32 / 48000; depths 47 and 43 frames at 48 kHz.
    setupLfos (113279.765625f, 47.0f, 153008.21875f, 43.0f);

    // Truncated lengths, laid end to end one frame apart.
    uint32_t running = 0;
    for (int k = 0; k < canSegmentCount; ++k)
    {
        canSegments[k].start = running;
        canSegments[k].end = running + static_cast<uint32_t> (rateRatio * designLengths[k]);
        running = canSegments[k].end + 1u;
    }
    requiredLength = running;

    const uint32_t chainStart = canSegments[firstChainStage].start;
    for (int k = 0; k < canChainStages; ++k)
    {
        const CanSegment& seg = canSegments[firstChainStage + k];
        chainStages[k] = { 2u * (seg.end - chainStart), 2u * (seg.start - chainStart) };
    }
    chainSpanFloats = 2u * (canSegments[canSegmentCount - 1].end + 1u - chainStart);

    pairedStages = 0;
    while (pairedStages < canChainStages
           && canSegments[firstChainStage + pairedStages].end - canSegments[firstChainStage + pairedStages].start >= 2u)
        ++pairedStages;

    modulatedStore = static_cast<uint32_t> (modulatedStoreFrames * rateRatio);
    // Frames past the store position are copies stored earlier: reading them would re-circulate
    // stale values (excursion r^2 x 47 passes 138 r above about 140 kHz).
    modulatedReadLimit = static_cast<float> (std::max (modulatedStore, 1u) - 1u);
}

template <typename Lanes, typename FrameAt>
forcedinline Lanes AlgoSpring3::runChain (FrameAt frameAt, Lanes u, int from, int to) const noexcept
{
    // Each stage an A(0.85) all-pass read at its segment's end, on every lane at once.
    const auto chainG = Lanes::both (chainGain);
    int k = from;
    for (; k + 1 < to; k += 2)
    {
        const CanChainStage& first = chainStages[k];
        const CanChainStage& second = chainStages[k + 1];
        const auto e1 = Lanes::loadFrame (frameAt (first.read));
        const auto v1 = u + chainG * e1;
        u = e1 - chainG * v1;
        const auto e2 = Lanes::loadFrame (frameAt (second.read));
        const auto v2 = u + chainG * e2;
        u = e2 - chainG * v2;
        Lanes::storeCleaned (v1, frameAt (first.write), v2, frameAt (second.write));
    }
    if (k < to)
    {
        const CanChainStage& stage = chainStages[k];
        const auto e = Lanes::loadFrame (frameAt (stage.read));
        const auto v = u + chainG * e;
        u = e - chainG * v;
        v.cleaned().storeFrame (frameAt (stage.write));
    }
    return u;
}

forcedinline void AlgoSpring3::processFrame (float left, float right, float d) noexcept
{
    const auto [g, a] = decayGains (d);

    AlgoSlot& s = slot();
    s.advance();
    const auto ring = s.view();

    // Both channels in one two-lane step throughout; every stored value and the output are cleaned
    // as cleanStored does.
    const auto x = StereoLanes::both (a) * StereoLanes::of (left, right);

    // The chain is a short stretch of the pool and mostly lies in one piece of the ring: then its
    // frames are plain offsets from its first one.
    float* const buffer = s.buffer.get();
    const uint32_t chainFirst = (s.writeIndex + 2u * canSegments[firstChainStage].start) & ring.mask;
    const auto u = chainFirst + chainSpanFloats <= s.bufferLength
                       ? runChain ([first = buffer + chainFirst] (uint32_t offset) noexcept { return first + offset; }, x, 0, canChainStages)
                       : runChain ([buffer, chainFirst, mask = ring.mask] (uint32_t offset) noexcept { return buffer + ((chainFirst + offset) & mask); },
                                   x, 0, canChainStages);
    const auto feedback = StereoLanes::loadFrame (ring.frame (canSegments[branch2Delay].end));
    finishCanFrame (s, ring, x, u, feedback, g);
}

forcedinline void AlgoSpring3::finishCanFrame (AlgoSlot& s, const RingView& ring, StereoLanes x, StereoLanes u, StereoLanes feedback, float g) noexcept
{
    auto y = u - StereoLanes::both (0.25f) * x;

    // Diffusers: A(0.6) S0..S3; the right channel reads short of the end; both reads before the write.
    const auto diffuserG = StereoLanes::both (diffuserGain);
    for (int k = 0; k < 4; ++k)
    {
        const CanSegment& seg = canSegments[k];
        const auto e = StereoLanes::loadPair (ring.sample (seg.end, 0), ring.sample (seg.end - diffuserRightShort[k], 1));
        const auto v = y + diffuserG * e;
        v.cleaned().storeFrame (ring.frame (seg.start));
        y = e - diffuserG * v;
    }

    const CanSegment& s4 = canSegments[branch1Allpass];
    const CanSegment& s5 = canSegments[branch1Delay];
    const CanSegment& s6 = canSegments[branch2Allpass];
    const CanSegment& s7 = canSegments[branch2Delay];
    const auto branchG = StereoLanes::both (branchGain);
    const auto crossG = StereoLanes::both (crossGain);
    const auto loopG = StereoLanes::both (g);

    // Branch 1: fed back from S7's end, B(0.6) S4, into S5.
    StereoLanes w1;
    {
        const auto in = y + crossG * feedback;
        const auto e = StereoLanes::loadFrame (ring.frame (s4.end));
        const auto v = in - branchG * e;
        v.cleaned().storeFrame (ring.frame (s4.start));
        w1 = (loopG * (e + branchG * v)).cleaned();
        w1.storeFrame (ring.frame (s5.start));
    }

    // Branch 2: fed back from S5's end (after branch 1's write), A(0.6) S6, into S7.
    StereoLanes w2;
    {
        const auto in = y + crossG * StereoLanes::loadFrame (ring.frame (s5.end));
        const auto e = StereoLanes::loadFrame (ring.frame (s6.end));
        const auto v = in + branchG * e;
        v.cleaned().storeFrame (ring.frame (s6.start));
        w2 = (loopG * (e - branchG * v)).cleaned();
        w2.storeFrame (ring.frame (s7.start));
    }

    const auto out = (StereoLanes::both (outputGain) * (w1 + w2)).cleaned();
    s.outLeft = out.left();
    s.outRight = out.right();

    // Modulated reads with the values the previous call's ticks left, stored at trunc (138 r);
    // LFOs 0 and 2 move S5's read (left, right), 1 and 3 S7's.
    const auto rs = StereoLanes::both (s.rateRatio);
    const auto limit = StereoLanes::both (modulatedReadLimit);
    const auto modulate = [&] (const CanSegment& seg, StereoLanes value) noexcept
    {
        // rs value > limit ? limit : rs value
        const auto m = StereoLanes::minimum (limit, rs * value);
        readInterpolated (ring, seg.start, m).cleaned().storeFrame (ring.frame (seg.start + modulatedStore));
    };
    modulate (s5, StereoLanes::of (s.lfos[0].value, s.lfos[2].value));
    modulate (s7, StereoLanes::of (s.lfos[1].value, s.lfos[3].value));

    s.tickLfo (0);
    s.tickLfo (1);
    s.tickLfo (2);
    s.tickLfo (3);
}

forcedinline bool AlgoSpring3::pairFitsRing() const noexcept
{
    // S8's start for the first frame, after its turn of the ring; the second frame's chain lies one
    // frame (two floats) below it.
    const AlgoSlot& s = slot();
    const uint32_t chainFirst = (s.writeIndex - 2u + 2u * canSegments[firstChainStage].start) & (s.bufferLength - 1u);
    return chainFirst >= 2u && chainFirst + chainSpanFloats <= s.bufferLength;
}

forcedinline AlgoSpring3::ChainedPair AlgoSpring3::chainPair (const float* in, float a) noexcept
{
    AlgoSlot& s = slot();
    ChainedPair pair;
    s.advance();
    pair.rings[0] = s.view();
    s.advance();
    pair.rings[1] = s.view();

    // Lanes 0 and 1 the second frame, 2 and 3 the first: the first frame's chain sits two floats
    // above the second frame's, so one four-float access moves a stage's frame for both.
    float* const pairChain = s.buffer.get() + ((s.writeIndex + 2u * canSegments[firstChainStage].start) & (s.bufferLength - 1u));
    const auto x = FramePairLanes::both (a) * FramePairLanes::loadSwapped (in);

    // The second frame's S8 start is the first frame's S7 end, and the next pair's first frame
    // writes its S8 start at the second frame's S7 end: read both feedbacks before the chains.
    const CanSegment& s7 = canSegments[branch2Delay];
    pair.feedback[0] = StereoLanes::loadFrame (pair.rings[0].frame (s7.end));
    pair.feedback[1] = StereoLanes::loadFrame (pair.rings[1].frame (s7.end));

    // The paired stages: the second frame reads each segment one frame short of the first frame's
    // read, inside the segment, where neither frame writes; it writes the segment before's end,
    // which the first frame read a stage earlier.
    const auto atPair = [pairChain] (uint32_t offset) noexcept { return pairChain + offset; };
    const auto u = runChain (atPair, x, 0, pairedStages);

    // The remaining stages, on segments shorter than two frames: there the second frame may read
    // what the first one wrote, so the first frame's go first.
    pair.u[0] = runChain ([first = pairChain + 2] (uint32_t offset) noexcept { return first + offset; }, u.upper(), pairedStages, canChainStages);
    pair.u[1] = runChain (atPair, u.lower(), pairedStages, canChainStages);
    pair.x[0] = x.upper();
    pair.x[1] = x.lower();
    return pair;
}

forcedinline void AlgoSpring3::finishPair (const ChainedPair& pair, float g, float* out) noexcept
{
    AlgoSlot& s = slot();
    for (int f = 0; f < 2; ++f)
    {
        finishCanFrame (s, pair.rings[f], pair.x[f], pair.u[f], pair.feedback[f], g);
        out[2 * f] = s.outLeft;
        out[2 * f + 1] = s.outRight;
    }
}

void AlgoSpring3::processRun (const FrameRun& run) noexcept
{
    if (pairedStages > 0 && slotIsPlayable())
    {
        const auto [g, a] = decayGains (run.decay);
        const auto oneFrame = [this, &run] (int i) noexcept { runFrame (*this, run, i); };

        // A pair's chain runs before the rest of the pair ahead of it: the next chain does not wait
        // for that rest, and neither touches what the other reads or writes (both S7 ends are read
        // in advance), so the two overlap.
        ChainedPair pending {};
        float* pendingOut = nullptr;
        int i = 0;
        for (; i + 1 < run.count; i += 2)
        {
            if (pairFitsRing())
            {
                const auto next = chainPair (run.in + 2 * i, a);
                if (pendingOut != nullptr)
                    finishPair (pending, g, pendingOut);
                pending = next;
                pendingOut = run.out + 2 * i;
            }
            else
            {
                // Either frame's chain would wrap around the ring's end: one frame at a time.
                if (pendingOut != nullptr)
                    finishPair (pending, g, pendingOut);
                pendingOut = nullptr;
                oneFrame (i);
                oneFrame (i + 1);
            }
        }
        if (pendingOut != nullptr)
            finishPair (pending, g, pendingOut);
        if (i < run.count)
            oneFrame (i);
        return;
    }
    runGuarded (*this, run);
}

// process and processRun, with processFrame inlined.
template class RingAlgorithm<AlgoSpring3>;

} // namespace corvantis
