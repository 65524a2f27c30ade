#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class UvoProcessor;
class DspEngine;

/** States of the algorithm switch. */
enum class SwitchState : uint16_t
{
    fadingIn = 0,
    idle = 1,
    fadingOut = 2,
    fadedIn = 3
};

/**
    The algorithm-switch record. The requested (pending) and playing (active) algorithm of each
    selector and the two state words cross threads and are always accessed atomically; the fade
    belongs to the audio thread.
*/
struct EngineState
{
    EngineState (UvoProcessor& p, juce::AudioProcessorValueTreeState& state, DspEngine& e) noexcept
        : processor (p), valueTreeState (state), engine (e)
    {
    }

    UvoProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    DspEngine& engine;

    float switchFade = 0.0f;
    std::atomic<uint16_t> switchState { static_cast<uint16_t> (SwitchState::idle) };
    std::atomic<int32_t> activeAlgorithm[4] { { 3 }, { 4 }, { 7 }, { 8 } };
    std::atomic<int32_t> pendingAlgorithm[4] { { 4 }, { 5 }, { 8 }, { 9 } };
    std::atomic<uint16_t> switchRequested { 0 };

    SwitchState getSwitchState() const noexcept { return static_cast<SwitchState> (switchState.load()); }
    void setSwitchState (SwitchState s) noexcept { switchState.exchange (static_cast<uint16_t> (s)); }
};
