#pragma once

#include "algorithms/AbstractAlgo.h"

#include <algorithm>

namespace corvantis
{

/**
    The middle of every algorithm that plays on its slot's ring: process and processRun run the
    algorithm's frame step, Algo::processFrame (left, right, decay), behind the slot guard, so a
    slot that cannot be played outputs silence instead of reading a ring too small for the pool.

    The members are instantiated only in the algorithm's own file (an extern template in its
    header, the explicit instantiation after its forcedinline processFrame), so the frame step is
    inlined into both.
*/
template <typename Algo, typename Base = AbstractAlgo>
class RingAlgorithm : public Base
{
public:
    using Base::Base;

    /** One frame at the current DECAY, or silence while the slot cannot be played. */
    void process (float left, float right) noexcept override;
    /** The run frame by frame at run.decay, or silence while the slot cannot be played. */
    void processRun (const FrameRun& run) noexcept override;

protected:
    /** processRun's body, for an algorithm whose own processRun falls back to it: the guard is checked once, since only a prepare changes it. */
    static void runGuarded (Algo& algo, const FrameRun& run) noexcept;
};

template <typename Algo, typename Base>
void RingAlgorithm<Algo, Base>::process (float left, float right) noexcept
{
    auto& algo = static_cast<Algo&> (*this);
    if (algo.slotIsPlayable())
        algo.processFrame (left, right, algo.currentDecay());
    else
        algo.outputSilence();
}

template <typename Algo, typename Base>
void RingAlgorithm<Algo, Base>::processRun (const FrameRun& run) noexcept
{
    runGuarded (static_cast<Algo&> (*this), run);
}

template <typename Algo, typename Base>
void RingAlgorithm<Algo, Base>::runGuarded (Algo& algo, const FrameRun& run) noexcept
{
    if (! algo.slotIsPlayable())
    {
        algo.outputSilence();
        std::fill (run.out, run.out + 2 * run.count, 0.0f);
        return;
    }
    AbstractAlgo::runEachFrame (algo, run);
}

} // namespace corvantis
