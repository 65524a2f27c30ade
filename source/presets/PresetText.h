#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvantis
{

/**
    The text transforms of preset loading and saving, as plain functions over UTF-8 text. They work
    row by row with plain string operations, so a row of any length costs linear time and no stack.

    A row here is a run of characters without CR or LF; a row "ends in CR LF" when those two follow it
    directly. Only rows that end in CR LF are ever matched, and a matched row goes together with its
    CR LF, as the framework writes preset files.
*/
namespace PresetText
{
/** Largest preset text that is read or applied: real presets are under a kilobyte. */
constexpr size_t maxPresetBytes = 1u << 20;

/** Replaces every row that holds needle and ends in CR LF, together with its CR LF, by replacement. */
std::string replaceRows (const std::string& text, const std::string& needle, const std::string& replacement);

/**
    The loader's rewrite: every "</CorvantisIdentifier2>" gets the row
    "  <PARAM id="mixlock" value="1.0"/>" (or "0.0") with CR LF before it, so the file's own MIX LOCK
    never takes effect; while mixLockOn, every row holding "<PARAM id="mix"" becomes mixRow (mixPercent).
*/
std::string rewriteForMixLock (const std::string& text, bool mixLockOn, float mixPercent);

/** The mix row that MIX LOCK puts into a loaded text: fixed notation, 16 decimals, ending in a bare LF. */
std::string mixRow (float mixPercent);

/**
    The saver's filter: drops the rows of "editor", "preset" and "settings" elements and the MIX LOCK
    row. An element goes as a whole, also when the framework wrapped its start tag over several rows
    or it has content, so the rest stays well-formed and holds no stray attribute text.
*/
std::string removeRowsForSave (const std::string& text);

/**
    True when the text (trimmed of white space) is a decimal number, optionally signed, with an
    optional fraction and exponent, whose single-precision value is finite. This is the only form the
    framework writes; anything else would reach a parameter as 0, infinity or NaN.
*/
bool isFiniteNumber (const juce::String& text);

/** The file name a saved preset gets: name + ".CorvantisPreset", unless name already ends with that in any case; then its ending is spelled exactly so. */
juce::String withPresetExtension (const juce::String& name);

/**
    A preset name made into one plain file name for the save dialog's start: no path separators or
    characters the platforms refuse, no leading or trailing dots or spaces; "Untitled" when nothing
    usable is left (an empty name, ".", "..").
*/
juce::String safePresetFileName (const juce::String& name);

/**
    Whether a bank folder of this name is the user bank. The file system decides: on a case-insensitive
    one (Windows) any spelling of "User" is that folder, elsewhere only the exact "User" is.
*/
bool isUserBankName (const juce::String& name);
} // namespace PresetText

} // namespace corvantis
