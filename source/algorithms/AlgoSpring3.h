#pragma once

#include "algorithms/AbstractAlgo.h"

/** "CAN": not built yet; plays silence. */
class AlgoSpring3 : public AbstractAlgo
{
public:
    AlgoSpring3() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
