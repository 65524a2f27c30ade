#include "algorithms/AlgoSkynet2.h"

void AlgoSkynet2::prepare (DspEngine& e, AlgoSlot* s, int index) noexcept
{
    bind (e, s, index);
    requiredLength = 0;
}

void AlgoSkynet2::process (float, float) noexcept
{
    slot().outLeft = 0.0f;
    slot().outRight = 0.0f;
}
