/*
 * Fills the increment table once at construction; each k lowers 2^32 by k/192 octave, so k = 192
 * gives 2^31.
 */
#include "engine/WarpStepTable.h"

#include <cmath>

namespace corvantis
{

WarpStepTable::WarpStepTable() noexcept
{
    steps[0] = 0;
    for (int k = 1; k <= warpSteps; ++k)
        steps[k] = static_cast<uint32_t> (std::llround (std::pow (2.0, 32.0 - static_cast<double> (k) / warpStepsPerOctave)));
}

} // namespace corvantis
