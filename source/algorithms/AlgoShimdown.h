#pragma once

#include "algorithms/AbstractAlgo.h"

/** "SHIMDOWN": not built yet; plays silence. */
class AlgoShimdown : public AbstractAlgo
{
public:
    AlgoShimdown() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
