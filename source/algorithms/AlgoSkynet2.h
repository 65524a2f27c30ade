#pragma once

#include "algorithms/AbstractAlgo.h"

/** "SKYNET2": not built yet; plays silence. */
class AlgoSkynet2 : public AbstractAlgo
{
public:
    AlgoSkynet2() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
