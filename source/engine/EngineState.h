#pragma once

#include "presets/PresetBank.h"

#include "processor/Vocabulary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace corvantis
{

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
    belongs to the audio thread. It also keeps the preset bank list and the preset file routines,
    which belong to the message thread; those members are defined with the presets, in
    source/presets/PresetBanks.cpp and source/presets/PresetFiles.cpp.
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
    std::atomic<int32_t> pendingAlgorithm[4] { { defaultSelectorAlgorithms[0] }, { defaultSelectorAlgorithms[1] },
                                               { defaultSelectorAlgorithms[2] }, { defaultSelectorAlgorithms[3] } };
    std::atomic<uint16_t> switchRequested { 0 };

    SwitchState getSwitchState() const noexcept { return static_cast<SwitchState> (switchState.load()); }
    void setSwitchState (SwitchState s) noexcept { switchState.exchange (static_cast<uint16_t> (s)); }

    // The preset members (source/presets).

    /** The banks of the last menu build: {100, "User"} first, then every other folder of the root. */
    std::vector<PresetBank> presetBanks;

    /** Rebuilds presetBanks from the folders of the preset root (only the user bank without a root). */
    void rescanPresetBanks();
    /** The id of the first bank of that exact name, or -1. */
    int findBankId (const juce::String& bankName) const;
    /** The bank folder of a menu id: "User" for 100 to 999999, else the bank at the id rounded down to a multiple of 1000000, else empty. */
    juce::String getBankName (int menuId) const;

    /**
        Applies a preset text to the parameter tree, after the MIX LOCK rewrite. Returns false and
        changes nothing when the text is larger than 1 MiB, fails the strict markup check, or its root
        is not "CorvantisIdentifier2". Parameter rows whose value is not a finite number are dropped,
        so those parameters keep their values.
    */
    bool loadPreset (std::string text);
    /** The text of a user preset file for the current state: the live tree without the rows that do not belong in a preset. */
    juce::String getPresetTextForSave() const;
    /**
        The bytes of a preset file as UTF-8 text (a UTF-8 byte-order mark dropped, UTF-16 converted), or
        empty when the path is empty or names anything but a regular file of at most 1 MiB. Never
        opens a FIFO or device, so it cannot hang.
    */
    static std::string readPresetFile (const juce::String& path);
};

} // namespace corvantis
