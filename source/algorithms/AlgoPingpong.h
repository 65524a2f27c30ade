#pragma once

#include "algorithms/AbstractAlgo.h"

/** "REVERDOX": not built yet; plays silence. */
class AlgoPingpong : public AbstractAlgo
{
public:
    AlgoPingpong() noexcept = default;

    void prepare (DspEngine& engine, AlgoSlot* slots, int slotIndex) noexcept override;
    void update() noexcept override {}
    void process (float left, float right) noexcept override;
};
