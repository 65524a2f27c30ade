/*
 * Zeroes the ring floats under the current pool, splitting the clear in two where it wraps past
 * the ring's end.
 */
#include "engine/AlgoSlot.h"

#include <algorithm>
#include <cstring>

namespace corvantis
{

void AlgoSlot::clearPool (uint32_t frames) noexcept
{
    if (bufferLength == 0)
        return;

    const uint64_t floats = std::min<uint64_t> (static_cast<uint64_t> (frames) * 2u, bufferLength);
    const uint32_t first = writeIndex & (bufferLength - 1u);
    // Length 8, write index 6, 3 frames: floats 6 and 7, then 0 to 3.
    const uint64_t untilEnd = std::min<uint64_t> (floats, bufferLength - first);

    std::memset (buffer.get() + first, 0, static_cast<size_t> (untilEnd) * sizeof (float));
    std::memset (buffer.get(), 0, static_cast<size_t> (floats - untilEnd) * sizeof (float));
}

} // namespace corvantis
