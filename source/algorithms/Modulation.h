#pragma once

#include <cstdint>

namespace corvantis
{

/** One sine LFO of a slot; the phase wraps modulo 2^32 and runs on across algorithm switches. */
struct SlotLfo
{
    uint32_t phaseOffset = 0;
    float value = 0.0f;
    uint32_t phase = 0;
    uint32_t increment = 0;
    float depth = 0.0f;
};

/** One transposer ramp of a slot: position is the read position in 48 kHz frames, 0 <= position < 4096. */
struct PitchRamp
{
    uint32_t phaseOffset = 0;
    float position = 0.0f;
    uint32_t phase = 0;
    uint32_t increment = 0; // two's complement for a rising ramp
};

constexpr float referenceSampleRate = 48000.0f;
constexpr float pitchWindow = 3840.0f;       // frames at 48 kHz
constexpr float pitchFade = 256.0f;          // frames at 48 kHz
constexpr float octaveUpRate = 11.71875f;    // Hz: 48000 / 4096
constexpr float octaveDownRate = -5.859375f; // Hz
constexpr float rampScale = 89478.484f;      // 2^32 / 48000
constexpr uint32_t lfoPhaseOffsets[4] { 0u, 0u, 0x2AAAAAAAu, 0x55555580u };

/** 16384 entries: round (32768 + 32767 sin (2 pi i / 65536)), the first quarter of a sine. */
extern const uint16_t* const quarterSineTable;

/** Full sine from the quarter table, i = 0..65535; unipolar, 0..65535. */
inline uint16_t sineLookup (uint32_t i) noexcept
{
    i &= 0xFFFFu;
    if (i < 16384u)
        return quarterSineTable[i];
    if (i < 32768u)
        return quarterSineTable[32767u - i];
    if (i < 49152u)
        return static_cast<uint16_t> (65535u - quarterSineTable[i - 32768u]);
    return static_cast<uint16_t> (65535u - quarterSineTable[65535u - i]);
}

/** Phase increment per tick for an LFO constant C = f * 2^32 / 48000 at slot ratio rs (0 while rs is 0). */
uint32_t lfoIncrement (float c, float slotRatio) noexcept;

/** Phase increment of a transposer ramp of frequency F Hz at slot ratio rs (0 while rs is 0). */
uint32_t rampIncrement (float frequencyHz, float slotRatio) noexcept;

/** Coefficient of an in-algorithm one-pole step: 1 - exp (-K / (r * 48000)), K = 2 pi f. */
float onePoleCoefficient (float k, float rateRatio) noexcept;

} // namespace corvantis
