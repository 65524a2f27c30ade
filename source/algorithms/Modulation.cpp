/*
 * Builds the 16384-entry quarter-sine table once at static initialisation and publishes it through
 * quarterSineTable for sineLookup. It also converts rate constants into per-tick 32-bit phase
 * increments scaled by the slot ratio, and computes one-pole coefficients.
 */
#include "algorithms/Modulation.h"

#include <array>
#include <cmath>

namespace corvantis
{

namespace
{
// M_PI is no standard C++: strict-mode Windows headers leave it out.
constexpr double pi = 3.14159265358979323846;

std::array<uint16_t, 16384> makeQuarterSine()
{
    std::array<uint16_t, 16384> table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t> (std::lround (32768.0 + 32767.0 * std::sin (2.0 * pi * static_cast<double> (i) / 65536.0)));
    return table;
}

const std::array<uint16_t, 16384> quarterSine = makeQuarterSine();
} // namespace

const uint16_t* const quarterSineTable = quarterSine.data();

uint32_t lfoIncrement (float c, float slotRatio) noexcept
{
    if (slotRatio <= 0.0f)
        return 0;
    // A larger slot ratio gives a smaller increment: at rs = 2 the phase steps half as far per
    // tick.
    return static_cast<uint32_t> (static_cast<int64_t> (c / slotRatio));
}

uint32_t rampIncrement (float frequencyHz, float slotRatio) noexcept
{
    if (slotRatio <= 0.0f)
        return 0;
    if (frequencyHz >= 0.0f)
        return static_cast<uint32_t> (static_cast<int64_t> (frequencyHz * rampScale / slotRatio));
    // A negative frequency becomes the two's complement of its magnitude, so the phase runs
    // backward modulo 2^32. For octaveDownRate, 5.859375 x 89478.484 = 524288, which gives 2^32 -
    // 524288.
    return 0u - static_cast<uint32_t> (static_cast<int64_t> (-frequencyHz * rampScale / slotRatio));
}

float onePoleCoefficient (float k, float rateRatio) noexcept
{
    // rateRatio x 48000 is the rate the step runs at, so the coefficient keeps the cutoff fixed in
    // Hz.
    return 1.0f - std::exp (-k / (rateRatio * 48000.0f));
}

} // namespace corvantis
