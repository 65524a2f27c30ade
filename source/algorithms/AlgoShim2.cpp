#include "algorithms/AlgoShim2.h"

void AlgoShim2::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

void AlgoShim2::process (float, float) noexcept
{
    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}
