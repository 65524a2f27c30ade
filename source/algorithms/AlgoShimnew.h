#pragma once

#include "algorithms/AbstractAlgo.h"

/** "SHIMUP1": not built yet; plays silence. */
class AlgoShimnew : public AbstractAlgo
{
public:
    AlgoShimnew() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
