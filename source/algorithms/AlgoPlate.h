#pragma once

#include "algorithms/AbstractAlgo.h"

/** "ROD": not built yet; plays silence. */
class AlgoPlate : public AbstractAlgo
{
public:
    AlgoPlate() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
