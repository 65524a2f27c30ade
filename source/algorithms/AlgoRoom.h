#pragma once

#include "algorithms/AbstractAlgo.h"

/** "CELL": not built yet; plays silence. */
class AlgoRoom : public AbstractAlgo
{
public:
    AlgoRoom() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
