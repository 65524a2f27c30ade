#pragma once

#include "algorithms/AbstractAlgo.h"

/** "SKYNET1": not built yet; plays silence. */
class AlgoSkynet1 : public AbstractAlgo
{
public:
    AlgoSkynet1() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
