#include "presets/PresetMenu.h"

#include "presets/PresetText.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace corvantis
{

namespace
{
/** The last id of a bank's span: the user bank ends below the first other bank. */
int lastIdOfBank (int base) noexcept
{
    if (base == PresetMenu::userPresetBaseId)
        return PresetMenu::bankIdStep - 1;
    return base > std::numeric_limits<int>::max() - (PresetMenu::bankIdStep - 1) ? std::numeric_limits<int>::max()
                                                                                : base + (PresetMenu::bankIdStep - 1);
}

/** How many items fit into the bank's id span. */
int itemRoom (int base) noexcept
{
    return lastIdOfBank (base) - base + 1;
}

juce::File bankFolder (const UvoProcessor& processor, const juce::String& bank)
{
    const auto& root = processor.engine.presetFolders.root;
    if (bank.isEmpty() || ! juce::File::isAbsolutePath (root))
        return {};
    return juce::File (root).getChildFile (bank);
}

/** One step of the previous/next buttons: up to four tries, landing only on a preset item. */
void stepPreset (juce::ComboBox& box, int direction)
{
    const int count = box.getNumItems();
    int i = box.getSelectedItemIndex();
    auto isPreset = [&box, count] (int index) { return index >= 0 && index < count && box.getItemId (index) > PresetMenu::rescanItemId; };

    for (int tries = 0; tries < 4; ++tries)
    {
        i += direction;
        if (direction > 0 && i >= count)
            i = 2;
        if (direction < 0 && i < 0)
            i = count - 1;
        if (isPreset (i))
            break;
    }

    // Without any preset the search ends on an action or on nothing: select nothing, never an action.
    box.setSelectedId (isPreset (i) ? box.getItemId (i) : 0, juce::sendNotificationAsync);
}

/** Writes text into a hidden temporary file beside target and renames it over target. */
juce::Result writeReplacing (const juce::File& target, const juce::String& text)
{
    if (target.isDirectory())
        return juce::Result::fail ("\"" + target.getFullPathName() + "\" is a folder.");

    const auto* utf8 = text.toRawUTF8();
    const auto length = std::strlen (utf8);

    // Another extension, so that a temporary file left by a crash is never listed as a preset.
    juce::TemporaryFile temp (target.withFileExtension ("tmp"), juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (out.failedToOpen())
            return juce::Result::fail ("Could not write into \"" + target.getParentDirectory().getFullPathName() + "\": "
                                       + out.getStatus().getErrorMessage());

        out.write (utf8, length);
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("Could not write \"" + target.getFullPathName() + "\": " + out.getStatus().getErrorMessage());
    }

    // The stream does not report a short write (a full disk, a file size limit): count the bytes.
    if (temp.getFile().getSize() != static_cast<juce::int64> (length))
        return juce::Result::fail ("Could not write \"" + target.getFullPathName() + "\": the disk may be full.");

    // One rename: the previous file stays whole until the new one is complete. (The framework's own
    // move would fall back to deleting the target and copying, which a failure leaves without a file.)
   #if JUCE_WINDOWS
    const bool replaced = temp.getFile().replaceFileIn (target);
   #else
    const bool replaced = std::rename (temp.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
    if (! replaced)
        return juce::Result::fail ("Could not replace \"" + target.getFullPathName() + "\".");
    return juce::Result::ok();
}
} // namespace

namespace PresetMenu
{
void scanPresetBanks (UvoProcessor& processor, juce::StringArray& userTitles, juce::PopupMenu& root)
{
    auto& state = processor.engine.engineState;
    state.rescanPresetBanks();

    for (auto& bank : state.presetBanks)
    {
        bank.presetNames.clear();
        if (const auto folder = bankFolder (processor, bank.name); folder != juce::File())
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
                bank.presetNames.add (file.getFileNameWithoutExtension());
        bank.presetNames.sort (true);

        if (PresetText::isUserBankName (bank.name))
        {
            userTitles = bank.presetNames;
            continue;
        }

        bank.menu.clear();
        const int count = std::min (bank.presetNames.size(), itemRoom (bank.id));
        for (int i = 0; i < count; ++i)
            bank.menu.addItem (bank.id + i, bank.presetNames[i], true, false);
        root.addSubMenu (bank.name, bank.menu, true);
    }
}

void buildPresetMenu (UvoProcessor& processor, juce::ComboBox& box)
{
    auto& root = *box.getRootMenu();
    root.clear();
    root.addSectionHeader ("Actions:");
    root.addItem (saveAsItemId, "Save As...", true, false);
    root.addItem (rescanItemId, "Rescan Presets", true, false);
    root.addSeparator();
    root.addSectionHeader ("Predefined presets");

    juce::StringArray userTitles;
    scanPresetBanks (processor, userTitles, root);

    root.addSeparator();
    root.addSectionHeader ("User presets:");
    const int count = std::min (userTitles.size(), itemRoom (userPresetBaseId));
    for (int i = 0; i < count; ++i)
        root.addItem (userPresetBaseId + i, userTitles[i], true, false);
    root.addSeparator();
}

int findPresetItemId (UvoProcessor& processor, juce::ComboBox& box, const juce::String& title, const juce::String& bank)
{
    const int base = processor.engine.engineState.findBankId (bank);
    if (base < 0)
        return -1;
    const int last = lastIdOfBank (base);

    // Only preset items of that bank: a preset titled "Save As..." must not find the action.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID > rescanItemId && item.itemID >= base && item.itemID <= last && item.text == title)
            return item.itemID;
    }
    return -1;
}

void selectCurrentPreset (UvoProcessor& processor, juce::ComboBox& box)
{
    int id = findPresetItemId (processor, box, processor.presetName, processor.presetSubdir);
    if (id == -1)
        processor.presetChanged = 1;

    if (processor.presetChanged == 2)
    {
        box.setTextWhenNothingSelected (processor.presetName);
        box.setTextWhenNoChoicesAvailable (processor.presetName);
        id = 0;
    }
    else if (processor.presetChanged == 1)
    {
        processor.presetChangedShown = 0;
    }

    box.setSelectedId (std::max (id, 0), juce::dontSendNotification);
}

void selectNextPreset (juce::ComboBox& box)
{
    stepPreset (box, 1);
}

void selectPreviousPreset (juce::ComboBox& box)
{
    stepPreset (box, -1);
}

bool onPresetSelected (UvoProcessor& processor, juce::ComboBox& box, const std::function<void()>& savePresetAs)
{
    const int id = box.getSelectedId();
    if (id == saveAsItemId)
    {
        if (savePresetAs)
            savePresetAs();
        return false;
    }
    if (id == rescanItemId)
    {
        buildPresetMenu (processor, box);
        selectCurrentPreset (processor, box);
        return false;
    }

    auto& state = processor.engine.engineState;
    const auto title = box.getItemText (box.indexOfItemId (id));
    const auto bank = state.getBankName (id);

    const auto previousName = processor.presetName;
    const auto previousBank = processor.presetSubdir;
    processor.presetSubdir = bank;
    processor.presetName = title;

    std::string text;
    if (const auto folder = bankFolder (processor, bank); folder != juce::File() && title.isNotEmpty())
        if (const auto file = folder.getChildFile (title + presetExtension); file.getParentDirectory() == folder)
            text = EngineState::readPresetFile (file.getFullPathName());

    if (text.empty())
    {
        box.setTextWhenNothingSelected (title);
        box.setSelectedId (0, juce::dontSendNotification);
        return false;
    }

    if (! state.loadPreset (std::move (text)))
    {
        // Not a preset: nothing was applied, so the current preset and its mark stay as they were.
        processor.presetName = previousName;
        processor.presetSubdir = previousBank;
        selectCurrentPreset (processor, box);
        return false;
    }

    processor.presetChanged = 0;
    box.setSelectedId (id, juce::dontSendNotification);
    return true;
}

std::unique_ptr<juce::FileChooser> createSaveChooser (UvoProcessor& processor, juce::String& whyNot)
{
    auto& folders = processor.engine.presetFolders;
    folders.setup();

    if (! juce::File::isAbsolutePath (folders.user))
    {
        whyNot = "Presets cannot be saved: there is no application-data folder to keep them in.";
        return nullptr;
    }

    const juce::File userFolder (folders.user);
    if (! userFolder.isDirectory())
    {
        whyNot = "Presets cannot be saved: the folder \"" + userFolder.getFullPathName() + "\" could not be created.";
        return nullptr;
    }

    whyNot.clear();
    return std::make_unique<juce::FileChooser> ("Enter file name to save", saveStartFile (processor), "*" + presetExtension);
}

juce::File saveStartFile (const UvoProcessor& processor)
{
    const auto& user = processor.engine.presetFolders.user;
    if (! juce::File::isAbsolutePath (user))
        return {};

    // A restored name can hold any text: the start file is one plain name inside the user folder.
    const juce::File userFolder (user);
    auto start = userFolder.getChildFile (PresetText::safePresetFileName (processor.presetName));
    if (start.getParentDirectory() != userFolder)
        start = userFolder.getChildFile (untitledPresetName);
    return start;
}

int saveChooserFlags()
{
    return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
}

juce::Result savePresetToFile (UvoProcessor& processor, juce::ComboBox& box, const juce::File& file)
{
    auto result = juce::Result::ok();
    if (file != juce::File())
    {
        const auto folder = file.getParentDirectory();
        const auto target = folder.getChildFile (PresetText::withPresetExtension (file.getFileName()));

        if (target.getParentDirectory() != folder)
            result = juce::Result::fail ("\"" + file.getFileName() + "\" cannot be used as a preset name.");
        else
            result = writeReplacing (target, processor.engine.engineState.getPresetTextForSave());

        if (result.wasOk())
        {
            processor.presetName = target.getFileNameWithoutExtension();
            processor.presetSubdir = folder.getFileName();
            processor.presetChanged = 0;
            buildPresetMenu (processor, box);
        }
    }

    selectCurrentPreset (processor, box);
    return result;
}
} // namespace PresetMenu

} // namespace corvantis
