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

/**
    Rebuilds the whole item list of the box. Picking the preset item that is already selected from
    the box's menu sends it to the box's change handler again (the box itself reports only a changed
    selection), so that the preset can be loaded again.
*/
void buildPresetMenu (UvoProcessor& processor, juce::ComboBox& box);

/** Id of the box item that shows the preset title of the bank folder, or -1. */
int findPresetItemId (UvoProcessor& processor, juce::ComboBox& box, const juce::String& title, const juce::String& bank);

/** Shows the processor's current preset in the box without notifying. */
void selectCurrentPreset (UvoProcessor& processor, juce::ComboBox& box);

/**
    The previous / next buttons: steps from the selected item to the next / previous preset item,
    wrapping around (next from the last item to the first preset, previous from the first preset to
    the last item) and stepping over the actions, and loads it. An item that is refused is skipped
    silently in the same direction, until a preset loads or every other preset item was tried once;
    then nothing changes. Returns true when a preset was loaded.
*/
bool selectNextPreset (UvoProcessor& processor, juce::ComboBox& box);
bool selectPreviousPreset (UvoProcessor& processor, juce::ComboBox& box);

/**
    Loads the preset file of the item id and makes it the current preset: its name and bank, no
    modified mark, the item selected without notifying. A file that gives no text (missing, empty,
    not a regular file, over 1 MiB) is refused like a text that is not a preset (not strict plain
    XML, another root): nothing is applied and the preset identity, its mark and the box stay as
    they were. A refusal carries the text to show the user: which preset, and why in a few words.
*/
juce::Result loadPresetItem (UvoProcessor& processor, juce::ComboBox& box, int id);

/**
    Handles a change of the box's selection: id 1 calls savePresetAs, id 2 rescans, a preset item
    is loaded by loadPresetItem. When that refuses the file, the box goes back to the current preset
    and tellUser (if any) gets the text to show. Picking the selected preset item again from the
    menu reaches this handler too, so it reloads the preset. Returns true only when a preset was loaded.
*/
bool onPresetSelected (UvoProcessor& processor, juce::ComboBox& box, const std::function<void()>& savePresetAs,
                       const std::function<void (const juce::String&)>& tellUser = {});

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
