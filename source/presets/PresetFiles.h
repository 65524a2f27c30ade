#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvantis
{

/** Reading preset files, with the reason when a file gives no text. Message thread only. */
namespace PresetFiles
{
/** Why a preset file gave no text. */
enum class ReadProblem
{
    none,
    empty,      // no bytes, or only a byte-order mark
    tooLarge,   // over the 1 MiB cap
    unreadable  // missing, not a regular file, or the read failed
};

/**
    The bytes of a preset file as UTF-8 text (a UTF-8 byte-order mark dropped, UTF-16 converted).
    Gives empty text and a problem other than none when the path is not absolute or names anything
    but a readable regular file of 1 to 1 MiB bytes. Never opens a FIFO or device, so it cannot hang.
*/
std::string read (const juce::String& path, ReadProblem& problem);

/**
    The file a preset item of that title in that folder loads: title + ".CorvantisPreset". The menu
    lists a file only when it is this file for its own title, so every listed preset can be loaded.
*/
juce::File fileForTitle (const juce::File& folder, const juce::String& title);
} // namespace PresetFiles

} // namespace corvantis
