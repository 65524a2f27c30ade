#include "algorithms/AlgoShimnew.h"

void AlgoShimnew::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

void AlgoShimnew::process (float, float) noexcept
{
    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}
