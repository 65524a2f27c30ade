#include "presets/PresetMenu.h"

#include "presets/PresetFiles.h"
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

/**
    One step of the previous / next buttons: walks the items from the selected one in the direction,
    wrapping as the buttons always did, and loads the first preset item that is not refused. Every
    item is visited at most once; the walk ends where it began.
*/
bool stepPreset (UvoProcessor& processor, juce::ComboBox& box, int direction)
{
    const int count = box.getNumItems();
    const int start = box.getSelectedItemIndex();
    auto isPreset = [&box, count] (int index) { return index >= 0 && index < count && box.getItemId (index) > PresetMenu::rescanItemId; };

    int i = start;
    for (int steps = 0; steps < count; ++steps)
    {
        i += direction;
        if (direction > 0 && i >= count)
            i = 2;
        if (direction < 0 && i < 0)
            i = count - 1;
        if (i == start)
            break;
        // A refused file is skipped without a word: the user asked for "the next one", not for it.
        if (isPreset (i) && PresetMenu::loadPresetItem (processor, box, box.getItemId (i)).wasOk())
            return true;
    }
    return false;
}

/**
    Sends a preset item that is picked from the menu while it is the box's selection to the box's
    change handler: the box reports only a changed selection, and picking the current preset again
    is the user's way back to its saved values.
*/
class ReselectCallback : public juce::PopupMenu::CustomCallback
{
public:
    ReselectCallback (juce::ComboBox& owner, int id) : box (&owner), itemId (id) {}

    bool menuItemTriggered() override
    {
        // Called as the menu closes, before the box takes the result (which it then ignores).
        if (box != nullptr && box->getSelectedId() == itemId)
            juce::MessageManager::callAsync ([target = box, id = itemId]
                                             {
                                                 if (target != nullptr && target->getSelectedId() == id && target->onChange != nullptr)
                                                     target->onChange();
                                             });
        return true;
    }

private:
    juce::Component::SafePointer<juce::ComboBox> box;
    const int itemId;
};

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
                // The framework's wildcard ignores case even where names do not, and a file named only
                // ".CorvantisPreset" has no title: listed is only what picking the title would load.
                if (const auto title = file.getFileNameWithoutExtension(); PresetFiles::fileForTitle (folder, title) == file)
                    bank.presetNames.add (title);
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

    for (juce::PopupMenu::MenuItemIterator it (root, true); it.next();)
        if (auto& item = it.getItem(); item.itemID > rescanItemId)
            item.customCallback = new ReselectCallback (box, item.itemID);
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

bool selectNextPreset (UvoProcessor& processor, juce::ComboBox& box)
{
    return stepPreset (processor, box, 1);
}

bool selectPreviousPreset (UvoProcessor& processor, juce::ComboBox& box)
{
    return stepPreset (processor, box, -1);
}

juce::Result loadPresetItem (UvoProcessor& processor, juce::ComboBox& box, int id)
{
    auto& state = processor.engine.engineState;
    const auto title = box.getItemText (box.indexOfItemId (id));
    const auto bank = state.getBankName (id);

    auto problem = PresetFiles::ReadProblem::unreadable;
    std::string text;
    if (const auto folder = bankFolder (processor, bank); folder != juce::File() && title.isNotEmpty())
        if (const auto file = PresetFiles::fileForTitle (folder, title); file.getParentDirectory() == folder)
            text = PresetFiles::read (file.getFullPathName(), problem);

    juce::String why;
    switch (problem)
    {
        case PresetFiles::ReadProblem::empty:      why = "the file is empty"; break;
        case PresetFiles::ReadProblem::tooLarge:   why = "the file is too large"; break;
        case PresetFiles::ReadProblem::unreadable: why = "the file cannot be read"; break;
        case PresetFiles::ReadProblem::none:       break;
    }
    // UTF-16 text can grow past the cap on its way to UTF-8, which the loader refuses as well.
    if (why.isEmpty() && text.size() > PresetText::maxPresetBytes)
        why = "the file is too large";
    if (why.isEmpty() && ! state.loadPreset (std::move (text)))
        why = "it is not a preset file";
    if (why.isNotEmpty())
        return juce::Result::fail ("\"" + title + "\" cannot be loaded: " + why + ".");

    processor.presetSubdir = bank;
    processor.presetName = title;
    processor.presetChanged = 0;
    box.setSelectedId (id, juce::dontSendNotification);
    return juce::Result::ok();
}

bool onPresetSelected (UvoProcessor& processor, juce::ComboBox& box, const std::function<void()>& savePresetAs,
                       const std::function<void (const juce::String&)>& tellUser)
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

    // No item (the box cleared): nothing was picked, so the box only goes back to the current preset.
    if (id == 0)
    {
        selectCurrentPreset (processor, box);
        return false;
    }

    const auto result = loadPresetItem (processor, box, id);
    if (result.wasOk())
        return true;

    selectCurrentPreset (processor, box);
    if (tellUser)
        tellUser (result.getErrorMessage());
    return false;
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
