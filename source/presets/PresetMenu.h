#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvantis
{

class UvoProcessor;

/**
    The preset box's menu, preset loading and Save As, written against a juce::ComboBox and the
    processor so that they run without a window. The editor's preset members forward here.
    Message thread only.
*/
namespace PresetMenu
{
constexpr int saveAsItemId = 1;
constexpr int rescanItemId = 2;
constexpr int userPresetBaseId = 100;
constexpr int bankIdStep = 1000000;

/** Rescans the banks, adds one submenu per bank other than the user bank to root, hands back the user titles. */
void scanPresetBanks (UvoProcessor& processor, juce::StringArray& userTitles, juce::PopupMenu& root);

/** Rebuilds the whole item list of the box. */
void buildPresetMenu (UvoProcessor& processor, juce::ComboBox& box);

/** Id of the box item that shows the preset title of the bank folder, or -1. */
int findPresetItemId (UvoProcessor& processor, juce::ComboBox& box, const juce::String& title, const juce::String& bank);

/** Shows the processor's current preset in the box without notifying. */
void selectCurrentPreset (UvoProcessor& processor, juce::ComboBox& box);

/**
    Steps the box to the next / previous preset item with asynchronous notification, wrapping around
    and stepping over the actions; without any preset item it selects nothing.
*/
void selectNextPreset (juce::ComboBox& box);
void selectPreviousPreset (juce::ComboBox& box);

/**
    Handles a change of the box's selection: id 1 calls savePresetAs, id 2 rescans, any other id
    loads its preset file. Returns true only when a preset was loaded. A file that is missing, empty
    or unreadable (not a regular file, over 1 MiB) names the current preset and shows its title with
    nothing selected; a text that is refused (not strict plain XML, another root) changes nothing:
    the preset identity, its modified mark and the selection stay as they were.
*/
bool onPresetSelected (UvoProcessor& processor, juce::ComboBox& box, const std::function<void()>& savePresetAs);

/**
    Makes the Save As dialog ("Enter file name to save", in the user folder, on the current
    preset's name), after making sure the preset folders exist. Returns nullptr when there is no user
    folder to save into; whyNot then holds the text to show the user, and the caller puts the box
    back with selectCurrentPreset.
*/
std::unique_ptr<juce::FileChooser> createSaveChooser (UvoProcessor& processor, juce::String& whyNot);

/**
    The file the Save As dialog starts on: the current preset's name, made into one plain file name,
    inside the user folder (never outside it, whatever the restored name holds).
*/
juce::File saveStartFile (const UvoProcessor& processor);

/** Launch flags of the Save As dialog: save mode, files only, no overwrite question. */
int saveChooserFlags();

/**
    Writes the current state as a user preset into file (the dialog's result; an empty file means
    cancelled), updates the preset identity and the menu, and puts the box back on the current preset.
    The name gets ".CorvantisPreset" unless it already ends with that in any case ("Pad v1.2" becomes
    "Pad v1.2.CorvantisPreset"). The text goes into a temporary file in the same folder that is then
    renamed over the target, so a failure leaves any previous file and the preset identity as they
    were. Returns a failure with the text to show the user when the preset could not be saved; a
    cancel (empty file) and a written file are both ok.
*/
juce::Result savePresetToFile (UvoProcessor& processor, juce::ComboBox& box, const juce::File& file);
} // namespace PresetMenu

} // namespace corvantis
