#include "algorithms/AlgoShimdown.h"

void AlgoShimdown::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

void AlgoShimdown::process (float, float) noexcept
{
    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}
