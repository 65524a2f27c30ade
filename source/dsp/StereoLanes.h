#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Always inlined: a gather calls a function per lane and a conversion fills an array, and only
// inlined do both fold into the step around them.
#if defined(__GNUC__)
#define CORVANTIS_LANES_INLINE inline __attribute__ ((always_inline))
#else
#define CORVANTIS_LANES_INLINE inline
#endif

namespace corvantis
{

/**
    The left and right sample of one stereo frame, computed together. Every operation is the IEEE
    single-precision operation that the scalar code performs on each channel, in the same operand
    order, so the result is bit-identical to running the channels one after the other (SSE obeys the
    same rounding and flush-to-zero settings as scalar float code on x86-64).

    A frame in a slot's ring is two adjacent floats, left first: loadFrame and storeFrame move both.
    FramePairLanes below speaks the same words for two frames, so a step written once as a template
    on the lane type runs on either.
*/
struct StereoLanes
{
    static constexpr int laneCount = 2;

    /** Lane k is laneValue (k): a gather from anywhere. */
    template <typename LaneValue>
    CORVANTIS_LANES_INLINE static StereoLanes fromEach (LaneValue laneValue) noexcept
    {
        return of (laneValue (0), laneValue (1));
    }

    /**
        Each lane truncated toward zero to an int32 and read as a uint32, as
        static_cast<uint32_t> (static_cast<int32_t> (x)) does, into whole[0..1]; returns those
        offsets converted back to float. Meant for offsets from 0 to 2^31 - 1.
    */
    CORVANTIS_LANES_INLINE StereoLanes truncated (uint32_t (&whole)[laneCount]) const noexcept
    {
        whole[0] = static_cast<uint32_t> (static_cast<int32_t> (left()));
        whole[1] = static_cast<uint32_t> (static_cast<int32_t> (right()));
        return of (static_cast<float> (whole[0]), static_cast<float> (whole[1]));
    }

#if defined(__SSE2__)
    __m128 v; // lane 0 left, lane 1 right; lanes 2 and 3 carry nothing

    static StereoLanes of (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
    static StereoLanes both (float x) noexcept { return { _mm_set1_ps (x) }; }
    // The 64-bit moves go through the may-alias vector type, so they are ordinary float accesses to the compiler.
    static StereoLanes loadFrame (const float* frame) noexcept { return { _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i_u*> (frame))) }; }
    static StereoLanes loadPair (const float* left, const float* right) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right)) }; }
    static StereoLanes loadPair (const float (&pair)[2]) noexcept { return loadFrame (pair); }
    static StereoLanes loadPair (float left, float right) noexcept { return of (left, right); }

    void storeFrame (float* frame) const noexcept { _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (frame), _mm_castps_si128 (v)); }
    void storePair (float (&pair)[2]) const noexcept { storeFrame (pair); }
    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend StereoLanes operator/ (StereoLanes a, StereoLanes b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    /** a > b ? a : b on each lane (b when either is NaN). */
    static StereoLanes maximum (StereoLanes a, StereoLanes b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    /** a < b ? a : b on each lane (b when either is NaN). */
    static StereoLanes minimum (StereoLanes a, StereoLanes b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    /** Left lane from l, right lane from r. */
    static StereoLanes pick (StereoLanes l, StereoLanes r) noexcept { return { _mm_move_ss (r.v, l.v) }; }

    /** cleanStored on each lane: a normal finite value stays, anything else (0, subnormal, infinite, NaN) becomes +0. */
    StereoLanes cleaned() const noexcept
    {
        // On the bits: doubling drops the sign, and moved by 0x7f000000 the magnitudes FLT_MIN..FLT_MAX
        // are exactly the signed integers below 0x7e000000; 0 and the subnormals land above, and so do
        // the infinities and NaNs. One compare instead of two, and DAZ does not enter.
        const __m128i bits = _mm_castps_si128 (v);
        const __m128i moved = _mm_add_epi32 (_mm_add_epi32 (bits, bits), _mm_set1_epi32 (0x7f000000));
        const __m128i outside = _mm_cmpgt_epi32 (moved, _mm_set1_epi32 (0x7dffffff));
        return { _mm_andnot_ps (_mm_castsi128_ps (outside), v) };
    }
    /** flushSubnormal on each lane: a value below the normal range (and -0) becomes +0; NaN stays. */
    StereoLanes flushed() const noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
        return { _mm_and_ps (v, _mm_cmpnlt_ps (magnitude, _mm_set1_ps (FLT_MIN))) };
    }
    /** True when neither the left nor the right lane is NaN or infinite. */
    bool bothFinite() const noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
        return (_mm_movemask_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (FLT_MAX))) & 3) == 3;
    }

    /** a.cleaned() stored at frameA and b.cleaned() at frameB, both cleaned in one four-lane step. */
    static void storeCleaned (StereoLanes a, float* frameA, StereoLanes b, float* frameB) noexcept
    {
        const StereoLanes pair { _mm_movelh_ps (a.v, b.v) };
        const __m128 clean = pair.cleaned().v;
        // __m64 is a may-alias type too.
        _mm_storel_pi (reinterpret_cast<__m64*> (frameA), clean);
        _mm_storeh_pi (reinterpret_cast<__m64*> (frameB), clean);
    }
#else
    float l, r;

    static StereoLanes of (float left, float right) noexcept { return { left, right }; }
    static StereoLanes both (float x) noexcept { return { x, x }; }
    static StereoLanes loadFrame (const float* frame) noexcept { return { frame[0], frame[1] }; }
    static StereoLanes loadPair (const float* left, const float* right) noexcept { return { *left, *right }; }
    static StereoLanes loadPair (const float (&pair)[2]) noexcept { return loadFrame (pair); }
    static StereoLanes loadPair (float left, float right) noexcept { return of (left, right); }

    void storeFrame (float* frame) const noexcept { frame[0] = l; frame[1] = r; }
    void storePair (float (&pair)[2]) const noexcept { storeFrame (pair); }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend StereoLanes operator/ (StereoLanes a, StereoLanes b) noexcept { return { a.l / b.l, a.r / b.r }; }
    static StereoLanes maximum (StereoLanes a, StereoLanes b) noexcept { return { a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r }; }
    static StereoLanes minimum (StereoLanes a, StereoLanes b) noexcept { return { a.l < b.l ? a.l : b.l, a.r < b.r ? a.r : b.r }; }
    static StereoLanes pick (StereoLanes l, StereoLanes r) noexcept { return { l.l, r.r }; }

    StereoLanes cleaned() const noexcept { return { cleanOne (l), cleanOne (r) }; }
    StereoLanes flushed() const noexcept { return { flushOne (l), flushOne (r) }; }
    bool bothFinite() const noexcept { return (l < 0.0f ? -l : l) <= FLT_MAX && (r < 0.0f ? -r : r) <= FLT_MAX; }

    static void storeCleaned (StereoLanes a, float* frameA, StereoLanes b, float* frameB) noexcept
    {
        a.cleaned().storeFrame (frameA);
        b.cleaned().storeFrame (frameB);
    }

private:
    static float flushOne (float x) noexcept { return (x < 0.0f ? -x : x) < FLT_MIN ? 0.0f : x; }
    static float cleanOne (float x) noexcept
    {
        const float a = x < 0.0f ? -x : x;
        return (a >= FLT_MIN && a <= FLT_MAX) ? x : 0.0f;
    }
#endif
};

/**
    Two consecutive frames of one ring side by side in four lanes: the frame at the lower address in
    lanes 0 and 1 (left, right), the frame just above it in lanes 2 and 3. Every operation is the one
    StereoLanes performs, on all four lanes, so each half is bit-identical to a StereoLanes step on
    its own frame. loadFrame and storeFrame move both frames, four adjacent floats.
*/
struct FramePairLanes
{
    static constexpr int laneCount = 4;

#if defined(__SSE2__)
    __m128 v;

    static FramePairLanes both (float x) noexcept { return { _mm_set1_ps (x) }; }
    /** The two frames at frames[0..3]. */
    static FramePairLanes loadFrame (const float* frames) noexcept { return { _mm_loadu_ps (frames) }; }
    /** The two frames at frames[0..3] swapped: frames[2..3] in the lower lanes. */
    static FramePairLanes loadSwapped (const float* frames) noexcept
    {
        const __m128 pair = _mm_loadu_ps (frames);
        return { _mm_shuffle_ps (pair, pair, _MM_SHUFFLE (1, 0, 3, 2)) };
    }
    void storeFrame (float* frames) const noexcept { _mm_storeu_ps (frames, v); }

    /** Lanes 0 and 1 as a StereoLanes (its unused lanes zero). */
    StereoLanes lower() const noexcept { return { _mm_movelh_ps (v, _mm_setzero_ps()) }; }
    /** Lanes 2 and 3 as a StereoLanes (its unused lanes zero). */
    StereoLanes upper() const noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), v) }; }

    friend FramePairLanes operator+ (FramePairLanes a, FramePairLanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend FramePairLanes operator- (FramePairLanes a, FramePairLanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend FramePairLanes operator* (FramePairLanes a, FramePairLanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    /** a < b ? a : b on each lane (b when either is NaN). */
    static FramePairLanes minimum (FramePairLanes a, FramePairLanes b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    /** The left lanes (0 and 2) of lefts with the right lanes (1 and 3) of rights. */
    static FramePairLanes pick (FramePairLanes lefts, FramePairLanes rights) noexcept
    {
        const __m128 grouped = _mm_shuffle_ps (lefts.v, rights.v, _MM_SHUFFLE (3, 1, 2, 0)); // l0 l2 r1 r3
        return { _mm_shuffle_ps (grouped, grouped, _MM_SHUFFLE (3, 1, 2, 0)) };
    }
    /** StereoLanes::cleaned on all four lanes. */
    FramePairLanes cleaned() const noexcept { return { StereoLanes { v }.cleaned().v }; }
    /** StereoLanes::flushed on all four lanes. */
    FramePairLanes flushed() const noexcept { return { StereoLanes { v }.flushed().v }; }

    template <typename LaneValue>
    CORVANTIS_LANES_INLINE static FramePairLanes fromEach (LaneValue laneValue) noexcept
    {
        return { _mm_setr_ps (laneValue (0), laneValue (1), laneValue (2), laneValue (3)) };
    }

    CORVANTIS_LANES_INLINE FramePairLanes truncated (uint32_t (&whole)[4]) const noexcept
    {
        const __m128i truncatedLanes = _mm_cvttps_epi32 (v);
        _mm_storeu_si128 (reinterpret_cast<__m128i_u*> (whole), truncatedLanes);
        // Non-negative offsets convert back as int32 in one step; a negative one is read as a uint32, lane by lane.
        if (_mm_movemask_ps (_mm_castsi128_ps (truncatedLanes)) == 0)
            return { _mm_cvtepi32_ps (truncatedLanes) };
        return { _mm_setr_ps (static_cast<float> (whole[0]), static_cast<float> (whole[1]), static_cast<float> (whole[2]), static_cast<float> (whole[3])) };
    }
#else
    StereoLanes lo, hi; // lanes 0 and 1, lanes 2 and 3

    static FramePairLanes both (float x) noexcept { return { StereoLanes::both (x), StereoLanes::both (x) }; }
    static FramePairLanes loadFrame (const float* frames) noexcept { return { StereoLanes::loadFrame (frames), StereoLanes::loadFrame (frames + 2) }; }
    static FramePairLanes loadSwapped (const float* frames) noexcept { return { StereoLanes::loadFrame (frames + 2), StereoLanes::loadFrame (frames) }; }
    void storeFrame (float* frames) const noexcept
    {
        lo.storeFrame (frames);
        hi.storeFrame (frames + 2);
    }

    StereoLanes lower() const noexcept { return lo; }
    StereoLanes upper() const noexcept { return hi; }

    friend FramePairLanes operator+ (FramePairLanes a, FramePairLanes b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
    friend FramePairLanes operator- (FramePairLanes a, FramePairLanes b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
    friend FramePairLanes operator* (FramePairLanes a, FramePairLanes b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
    static FramePairLanes minimum (FramePairLanes a, FramePairLanes b) noexcept { return { StereoLanes::minimum (a.lo, b.lo), StereoLanes::minimum (a.hi, b.hi) }; }
    static FramePairLanes pick (FramePairLanes lefts, FramePairLanes rights) noexcept { return { StereoLanes::pick (lefts.lo, rights.lo), StereoLanes::pick (lefts.hi, rights.hi) }; }
    FramePairLanes cleaned() const noexcept { return { lo.cleaned(), hi.cleaned() }; }
    FramePairLanes flushed() const noexcept { return { lo.flushed(), hi.flushed() }; }

    template <typename LaneValue>
    CORVANTIS_LANES_INLINE static FramePairLanes fromEach (LaneValue laneValue) noexcept
    {
        return { StereoLanes::of (laneValue (0), laneValue (1)), StereoLanes::of (laneValue (2), laneValue (3)) };
    }

    CORVANTIS_LANES_INLINE FramePairLanes truncated (uint32_t (&whole)[4]) const noexcept
    {
        uint32_t lowerWhole[2], upperWhole[2];
        const FramePairLanes result { lo.truncated (lowerWhole), hi.truncated (upperWhole) };
        whole[0] = lowerWhole[0];
        whole[1] = lowerWhole[1];
        whole[2] = upperWhole[0];
        whole[3] = upperWhole[1];
        return result;
    }
#endif

    /** a.cleaned() stored at framesA and b.cleaned() at framesB. */
    static void storeCleaned (FramePairLanes a, float* framesA, FramePairLanes b, float* framesB) noexcept
    {
        a.cleaned().storeFrame (framesA);
        b.cleaned().storeFrame (framesB);
    }
};

/** True when any of values equals x; four compares a step. */
template <size_t count>
inline bool anyEquals (const uint32_t (&values)[count], uint32_t x) noexcept
{
    static_assert (count % 4 == 0, "whole steps of four");
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32 (static_cast<int> (x));
    __m128i hit = _mm_setzero_si128();
    for (size_t k = 0; k < count; k += 4)
        hit = _mm_or_si128 (hit, _mm_cmpeq_epi32 (wanted, _mm_loadu_si128 (reinterpret_cast<const __m128i_u*> (values + k))));
    return _mm_movemask_epi8 (hit) != 0;
#else
    bool hit = false;
    for (uint32_t v : values)
        hit = hit || v == x;
    return hit;
#endif
}

} // namespace corvantis
