#include "algorithms/AlgoRoom.h"

void AlgoRoom::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

void AlgoRoom::process (float, float) noexcept
{
    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}
