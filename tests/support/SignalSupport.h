#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvantis
{

namespace testsupport
{
/** The one-pole low-pass coefficient for a corner at `hz`: 1 - exp (-2 pi f / fs), in double. */
inline double onePole (double hz, double sampleRate) { return 1.0 - std::exp (-2.0 * M_PI * hz / sampleRate); }

/** The unipolar sine table's value at 16-bit index i, from the quarter-wave rule and its formula. */
inline uint16_t referenceSine (uint32_t i)
{
    auto quarter = [] (uint32_t j) { return static_cast<uint16_t> (std::lround (32768.0 + 32767.0 * std::sin (2.0 * M_PI * j / 65536.0))); };
    if (i < 16384u)
        return quarter (i);
    if (i < 32768u)
        return quarter (32767u - i);
    if (i < 49152u)
        return static_cast<uint16_t> (65535u - quarter (i - 32768u));
    return static_cast<uint16_t> (65535u - quarter (65535u - i));
}

/** Power of x[from..] at frequency f (Goertzel, no window), per sample. */
inline double goertzelPower (const std::vector<float>& x, size_t from, double f, double sampleRate)
{
    const double c = 2.0 * std::cos (2.0 * M_PI * f / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double> (x.size() - from);
}

/** Power of all of x at frequency f with a Hann window (Goertzel in double), divided by n squared. */
inline double hannGoertzelPower (const std::vector<float>& x, double f, double sampleRate)
{
    const double w = 2.0 * M_PI * f / sampleRate;
    const double c = 2.0 * std::cos (w);
    const size_t n = x.size();
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (n - 1));
        const double s = win * x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (static_cast<double> (n) * static_cast<double> (n));
}
} // namespace testsupport

} // namespace corvantis
