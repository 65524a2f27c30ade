#pragma once

#include "algorithms/AbstractAlgo.h"

/** "SHIMUP2": not built yet; plays silence. */
class AlgoShim2 : public AbstractAlgo
{
public:
    AlgoShim2() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
