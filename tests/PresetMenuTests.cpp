/*
 * Tests how PresetMenu fills the preset combo box from the preset root and how its ids map to
 * banks and back. It checks how selecting, stepping and loading keep the box text, the processor's
 * preset name and its modified mark in step. A bank's presets take ids from its million-step base,
 * user presets start at 100, and items 1 and 2 are the Save As and Rescan actions. The fixture
 * supplies the processor, the box, file helpers and menu queries. BadDayTest adds a user folder
 * with unloadable files, to check that a refused load leaves the playing preset and its name in
 * place.
 */
#include "PresetFixture.h"
#include "PresetTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdlib>

using namespace corvantis;

namespace fs = std::filesystem;

namespace
{
// The repository's preset folders; each bank's expected menu titles are derived from the files
// here.
const fs::path presetSources { CORVANTIS_PRESET_SOURCE_DIR };

/** The preset titles of one bank folder of the repository, sorted ignoring case. */
std::vector<std::string> sourceTitles (const std::string& bank)
{
    std::vector<std::string> titles;
    // Directory order is unspecified, so the titles are sorted below.
    for (const auto& entry : fs::directory_iterator (presetSources / bank))
        titles.push_back (entry.path().stem().string());
    // Comparing lowercase copies gives a case-insensitive order for ASCII names.
    auto lower = [] (std::string s) {
        std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return s;
    };
    std::sort (titles.begin(), titles.end(), [&] (const auto& a, const auto& b) { return lower (a) < lower (b); });
    return titles;
}

/** The root menu's own rows: headings, actions, submenus and separators. */
std::vector<std::string> topLevelRows (juce::ComboBox& box)
{
    // Only the root menu's rows are listed; the bank submenus' contents are left out, so banks
    // appear as single rows.
    std::vector<std::string> rows;
    // false keeps the iterator at the top level instead of descending into submenus.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), false); it.next();)
    {
        // Separators and headings are tested before submenus and plain items, so each row is
        // reported as exactly one kind.
        const auto& item = it.getItem();
        if (item.isSeparator)
            rows.push_back ("separator");
        else if (item.isSectionHeader)
            rows.push_back ("heading " + item.text.toStdString());
        else if (item.subMenu != nullptr)
            rows.push_back ("submenu " + item.text.toStdString() + (item.isEnabled ? "" : " (disabled)"));
        else
            rows.push_back (std::to_string (item.itemID) + " " + item.text.toStdString());
    }
    // Rows read like "1 Save As..." or "submenu Factory (disabled)", so a whole menu can be
    // compared as one vector.
    return rows;
}

// The banks in the engine's own order, as id and folder name, exactly as the menu ids are
// assigned.
std::vector<std::pair<int, std::string>> bankList (const UvoProcessor& p)
{
    std::vector<std::pair<int, std::string>> banks;
    for (const auto& bank : p.engine.engineState.presetBanks)
        banks.emplace_back (bank.id, bank.name.toStdString());
    return banks;
}

// Uses the shared fixture unchanged; the alias only names these tests.
class PresetMenuTest : public PresetFixture
{
};
} // namespace

// Checks the fresh-install menu layout, the bank ids, every item's id and which item is selected
// at start.
TEST_F (PresetMenuTest, FreshInstallListsActionsAndEveryBankWithItsIds)
{
    // The user section has a heading but no items, because a fresh User folder is empty.
    EXPECT_EQ (topLevelRows (box), (std::vector<std::string> { "heading Actions:", "1 Save As...", "2 Rescan Presets", "separator",
                                                               "heading Predefined presets", "submenu Factory", "submenu Quorvel",
                                                               "submenu Talvor Lab", "separator", "heading User presets:", "separator" }));

    // User always has 100; the bank folders follow in name order at 1000000, 2000000 and 3000000.
    EXPECT_EQ (bankList (*processor), (std::vector<std::pair<int, std::string>> { { 100, "User" }, { 1000000, "Factory" }, { 2000000, "Quorvel" }, { 3000000, "Talvor Lab" } }));

    // The expected ids repeat the numbering rule: a bank's presets count up from its base in
    // case-insensitive title order.
    std::vector<std::pair<int, std::string>> expected { { 1, "Save As..." }, { 2, "Rescan Presets" } };
    int base = 1000000;
    // Each bank's base is one million above the previous one's.
    for (const auto* bank : { "Factory", "Quorvel", "Talvor Lab" })
    {
        int i = 0;
        for (const auto& title : sourceTitles (bank))
            expected.emplace_back (base + i++, title);
        base += 1000000;
    }
    EXPECT_EQ (menuItems(), expected);
    // Index 3 is the second Factory preset, after the two actions and Classic, so Default gets
    // 1000000 + 1.
    EXPECT_EQ (expected[3], (std::pair<int, std::string> { 1000001, "Default" }));
    // Talvor Lab's 34 presets run from 3000000 to 3000033.
    EXPECT_EQ (expected.back().first, 3000033);

    // A new processor is "Default" in "Factory", marked modified: the box shows that item.
    EXPECT_EQ (box.getSelectedId(), 1000001);
    // A new processor starts with the modified mark set to 1.
    EXPECT_EQ (processor->presetChanged.load(), 1);
}

// Extra folders and oddly named files show how banks are renumbered, which files are listed, and
// that a title is looked up only within its bank.
TEST_F (PresetMenuTest, AddedFoldersRenumberBanksAndPresetsAreFoundOnlyInTheirBank)
{
    const auto text = presettexts::defaultPresetText;
    // A new folder in the root becomes a bank; Ambient sorts first, so every existing bank moves
    // up by one million.
    writeBytes (root() / "Ambient" / "Pad.CorvantisPreset", text);
    // On a case-insensitive file system this lands in User instead, so the expectations below hold
    // where names are case-sensitive.
    writeBytes (root() / "user" / "Lower.CorvantisPreset", text); // another folder where names are case-sensitive
    writeBytes (user() / "Default.CorvantisPreset", text);
    writeBytes (user() / "Save As....CorvantisPreset", text);
    // A file with only the extension has an empty title and must not be listed.
    writeBytes (user() / ".CorvantisPreset", text); // no title: picking ".CorvantisPreset" could not load it
    // Files without the preset extension are left out of the list.
    writeBytes (user() / "Notes.txt", text);
    // Only files directly in a bank folder are listed; subfolders are not searched.
    writeBytes (user() / "Deeper" / "Hidden.CorvantisPreset", text);
    // A plain file in the root is not a bank, so it gets no id.
    writeBytes (root() / "Corvantis.settings", "");
    // The fixture's menu is rebuilt so the new files and folders are listed.
    rebuildMenu();

    // Uppercase sorts before lowercase here, so "user" takes the last bank id, 5000000, while User
    // keeps 100.
    EXPECT_EQ (bankList (*processor), (std::vector<std::pair<int, std::string>> {
                                          { 100, "User" }, { 1000000, "Ambient" }, { 2000000, "Factory" }, { 3000000, "Quorvel" },
                                          { 4000000, "Talvor Lab" }, { 5000000, "user" } }));

    // The last three items are the lowercase bank's one preset, then the User presets in order.
    const auto items = menuItems();
    // A preset titled like an action still gets an ordinary user id, 101.
    const std::vector<std::pair<int, std::string>> userItems (items.end() - 3, items.end());
    EXPECT_EQ (userItems, (std::vector<std::pair<int, std::string>> { { 5000000, "Lower" }, { 100, "Default" }, { 101, "Save As..." } }));

    struct Row
    {
        const char* title;
        const char* bank;
        int id;
    };
    // An action title is never found as a preset, a title is found only in its own bank, bank
    // names are matched with case, and an empty bank finds nothing.
    const Row rows[] {
        { "Pad", "Ambient", 1000000 },      { "Default", "Factory", 2000001 }, { "Default", "User", 100 },
        { "Save As...", "User", 101 },      { "Save As...", "Factory", -1 },   { "Rescan Presets", "User", -1 },
        { "Lower", "user", 5000000 },       { "Lower", "User", -1 },           { "Default", "Nowhere", -1 },
        { "Pad", "", -1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (idOf (row.title, row.bank), row.id) << row.title << " in " << row.bank;

    // A current preset titled like an action selects the preset, not the action.
    processor->presetName = "Save As...";
    // The current preset is set by hand to the user preset titled like the first action.
    processor->presetSubdir = "User";
    // With the mark cleared, a preset found in the menu is selected and the mark stays 0.
    processor->presetChanged = 0;
    // Must pick id 101, the preset, not id 1, the action.
    PresetMenu::selectCurrentPreset (*processor, box);
    EXPECT_EQ (box.getSelectedId(), 101);
    EXPECT_EQ (processor->presetChanged.load(), 0);

    // Not in the menu: no selection, marked modified, the mark drawn again.
    processor->presetName = "Gone";
    // presetChangedShown is set so its reset to 0 shows the mark will be drawn again.
    processor->presetChangedShown = 1;
    // "Gone" is not in the User bank, so nothing can be selected.
    PresetMenu::selectCurrentPreset (*processor, box);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (processor->presetChanged.load(), 1);
    EXPECT_EQ (processor->presetChangedShown, 0);

    // Restored without a mark: the name is the box's text, nothing selected.
    processor->presetName = "Default";
    // Factory's Default is in the menu, but a mark of 2 keeps it from being selected.
    processor->presetSubdir = "Factory";
    // With mark 2, the name is shown as the box's text with no item selected.
    processor->presetChanged = 2;
    PresetMenu::selectCurrentPreset (*processor, box);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Default");
}

// Checks every range boundary of the id-to-bank mapping and the exact-name lookup of bank ids.
TEST_F (PresetMenuTest, MenuIdsMapBackToTheirBankFolders)
{
    // Only the engine state's bank list is queried; the box is not involved.
    const auto& state = processor->engine.engineState;
    // Ids 0 to 99 are actions or unused, ids from 100 to 999999 are User, each million belongs to
    // one bank, and ids beyond the last bank or below zero belong to none.
    const std::pair<int, const char*> rows[] {
        { 0, "" },          { 1, "" },           { 2, "" },           { 99, "" },          { 100, "User" },
        { 999999, "User" }, { 1000000, "Factory" }, { 1000004, "Factory" }, { 2999999, "Quorvel" }, { 3000033, "Talvor Lab" },
        { 4000000, "" },    { -5, "" },          { -1000000, "" },    { 2147483647, "" },
    };
    for (const auto& [id, bank] : rows)
        EXPECT_EQ (state.getBankName (id), juce::String (bank)) << id;

    // findBankId matches case exactly, so "factory" is -1 even though "Factory" exists.
    EXPECT_EQ (state.findBankId ("User"), 100);
    EXPECT_EQ (state.findBankId ("Talvor Lab"), 3000000);
    EXPECT_EQ (state.findBankId ("factory"), -1);
    EXPECT_EQ (state.findBankId (""), -1);
}

// Adds two user presets, A at 100 and B at 101, and steps through the menu from many starting
// points.
TEST_F (PresetMenuTest, PreviousAndNextWrapAroundAndSkipTheActions)
{
    // A and B are added so the wrap runs from the user section back to the first bank.
    writeBytes (user() / "A.CorvantisPreset", presettexts::defaultPresetText);
    writeBytes (user() / "B.CorvantisPreset", presettexts::defaultPresetText);
    rebuildMenu();

    // Counts change notifications, to show that a step loads the preset without one.
    int notifications = 0;
    box.onChange = [&notifications] { ++notifications; };

    struct Row
    {
        int from;
        bool next;
        int to;
    };
    // Stepping goes in menu order across bank borders and wraps at both ends. Next from B (101)
    // wraps to Classic (1000000), previous from 100 wraps to 3000033, and nothing selected (0)
    // starts at the first or the last preset.
    const Row rows[] {
        { 101, true, 1000000 },   { 1000000, false, 101 },  { 1000001, true, 1000002 }, { 1000004, true, 2000000 },
        { 2000000, false, 1000004 }, { 100, false, 3000033 }, { 0, true, 1000000 },       { 0, false, 101 },
    };
    for (const auto& row : rows)
    {
        // Setting the start id without a notification keeps the fixture from loading that preset
        // first.
        box.setSelectedId (row.from, juce::dontSendNotification);
        // The mark is set before each step so that its reset to 0 shows the step loaded a preset.
        processor->presetChanged = 1;
        // Both step functions return whether they moved to a preset.
        EXPECT_TRUE (row.next ? PresetMenu::selectNextPreset (*processor, box) : PresetMenu::selectPreviousPreset (*processor, box));
        EXPECT_EQ (box.getSelectedId(), row.to) << row.from << (row.next ? " next" : " previous");

        // The step loads the preset itself; the box's change handler is not involved.
        EXPECT_EQ (processor->presetName, box.getText()) << row.from << (row.next ? " next" : " previous");
        EXPECT_EQ (processor->presetChanged.load(), 0);
        // Runs any queued asynchronous notification, so a stray one would be counted below.
        deliverPendingMessages();
        // The counter stays 0 because the step changes the selection without a notification.
        EXPECT_EQ (notifications, 0);
    }
}

// An empty HOME leaves no preset root; the menu must then offer only the actions, and both the
// steps and saving must refuse.
TEST_F (PresetMenuTest, WithoutPresetFoldersOnlyTheActionsAreListedAndNothingIsSaved)
{
    // No application-data folder: setup leaves the root empty.
    setenv ("HOME", "", 1);
    // setup runs again after HOME is emptied, so the root it computes is empty.
    processor->engine.presetFolders.setup();
    ASSERT_TRUE (processor->engine.presetFolders.root.isEmpty());
    // The menu is rebuilt from the empty root.
    rebuildMenu();

    // The predefined heading is followed directly by its separator, since no bank folders are
    // listed.
    EXPECT_EQ (topLevelRows (box), (std::vector<std::string> { "heading Actions:", "1 Save As...", "2 Rescan Presets", "separator",
                                                               "heading Predefined presets", "separator", "heading User presets:", "separator" }));
    // The User bank keeps id 100 even without any folder.
    EXPECT_EQ (bankList (*processor), (std::vector<std::pair<int, std::string>> { { 100, "User" } }));

    // Neither button may land on an action: that would open the save dialog or rescan.
    box.onChange = [this] { PresetMenu::onPresetSelected (*processor, box, [this] { ++saveAsCalls; }); };
    // Both directions start from no selection; the only items left are the two actions.
    for (const bool next : { true, false })
    {
        // The starting id is set without notifying, so the handler cannot count a call here.
        box.setSelectedId (0, juce::dontSendNotification);
        EXPECT_FALSE (next ? PresetMenu::selectNextPreset (*processor, box) : PresetMenu::selectPreviousPreset (*processor, box));
        EXPECT_EQ (box.getSelectedId(), 0);
        deliverPendingMessages();
    }
    // The handler never counted a save-as call, so no step reached the Save As action.
    EXPECT_EQ (saveAsCalls, 0);

    // With no root, createSaveChooser returns no chooser and fills in a reason for the user.
    juce::String whyNot;
    EXPECT_EQ (PresetMenu::createSaveChooser (*processor, whyNot), nullptr);
    EXPECT_TRUE (whyNot.isNotEmpty());
    // The save start file is the default, empty File.
    EXPECT_EQ (PresetMenu::saveStartFile (*processor), juce::File());
}

namespace
{
/** A user folder after a bad day: Alpha a preset with DECAY 13, Beta 0 bytes, Gamma random bytes. */
class BadDayTest : public PresetFixture
{
protected:
    // Alpha carries DECAY 13 so a load of it can be told apart from Default's 50 and from a knob's
    // 70.
    void SetUp() override
    {
        PresetFixture::SetUp();
        // withValue gives the shared preset text with one parameter changed.
        writeBytes (user() / "Alpha.CorvantisPreset", presettexts::withValue ("dk", "13.0"));
        // An empty file, which loading must refuse with the "empty" reason.
        writeBytes (user() / "Beta.CorvantisPreset", "");
        std::string noise;
        // A fixed seed makes the noise the same on every run.
        juce::Random random (21);
        for (int i = 0; i < 4096; ++i)
            noise += static_cast<char> (random.nextInt (256));
        // 4096 random bytes, which loading must refuse as not a preset file.
        writeBytes (user() / "Gamma.CorvantisPreset", noise);
        rebuildMenu();
        // The save-as callback is empty and each refusal reason is collected, so the tests can
        // check exactly what the user was told.
        box.onChange = [this] { PresetMenu::onPresetSelected (*processor, box, {}, [this] (const juce::String& why) { toldUser.add (why); }); };
    }

    /**
        Picks an item from the box's menu as the framework's popup does: the item's own callback as
        the menu closes, then the box takes the result with its usual asynchronous notification.
    */
    void pickFromMenu (const juce::String& title)
    {
        // true descends into the bank submenus, so user and bank presets are both reachable.
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
        {
            auto& item = it.getItem();
            // Ids up to rescanItemId are the actions, so they are skipped. The first item with the
            // title in menu order wins, so "Default" picks Factory's.
            if (item.itemID > PresetMenu::rescanItemId && item.text == title)
            {
                // Items with their own callback run it first, as the popup does when the menu
                // closes.
                if (item.customCallback != nullptr)
                    item.customCallback->menuItemTriggered();
                // setSelectedId notifies asynchronously by default, so the change handler runs
                // only in the delivery below.
                box.setSelectedId (item.itemID);
                // Runs the box's change handler, which loads the picked preset or reports why it
                // cannot.
                deliverPendingMessages();
                return;
            }
        }
        // Reached only when no preset has this title, which means the step list is wrong.
        FAIL() << "no item " << title;
    }
};
} // namespace

// Runs step sequences mixing steps, menu picks, knob moves and file deletions, and after each step
// checks that the box text, the preset name, DECAY, the mark and any message to the user agree.
TEST_F (BadDayTest, TheBoxAlwaysNamesThePresetThatPlays)
{
    enum class Do
    {
        previous,
        next,
        pick,         // from the menu, by title
        moveDecay,    // to 70, as a knob would
        emptyFactory  // every bank file but the user's deleted after the menu was built
    };
    struct Step
    {
        Do action;
        const char* title;  // the item picked, or nullptr
        const char* shows;  // the box's text and the preset name afterwards
        float decay;        // DECAY afterwards; NaN: not checked (a factory preset's own value)
        int mark;           // presetChanged afterwards
        const char* told;   // the reason the user was told, or nullptr
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    // NaN marks a DECAY not to check, since NaN never compares equal and is tested with isnan
    // below.
    const float any = std::numeric_limits<float>::quiet_NaN();
    const char* const notPreset = "\"Gamma\" cannot be loaded: it is not a preset file.";
    const char* const empty = "\"Beta\" cannot be loaded: the file is empty.";

    // Stepping skips files that cannot be loaded, without telling the user. A refused pick keeps
    // the playing preset, its edits and its mark, and reports the reason. Picking the current
    // preset again reloads it from disk. With every other file gone, the steps change nothing.
    const Sequence sequences[] {
        { "previous twice from Default: Gamma and Beta skipped",
          { { Do::pick, "Default", "Default", 50.0f, 0, nullptr },
            { Do::previous, nullptr, "Classic", any, 0, nullptr },
            { Do::previous, nullptr, "Alpha", 13.0f, 0, nullptr } } },
        { "next from Alpha: Beta and Gamma skipped, wraps to the first preset",
          { { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr },
            { Do::next, nullptr, "Classic", any, 0, nullptr },
            { Do::previous, nullptr, "Alpha", 13.0f, 0, nullptr } } },
        { "Gamma, Beta, Alpha picked in turn from a modified Default",
          { { Do::pick, "Default", "Default", 50.0f, 0, nullptr },
            { Do::moveDecay, nullptr, "Default", 70.0f, 1, nullptr },
            { Do::pick, "Gamma", "Default", 70.0f, 1, notPreset },
            { Do::pick, "Beta", "Default", 70.0f, 1, empty },
            { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr } } },
        { "the current preset picked again, modified or not",
          { { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr },
            { Do::moveDecay, nullptr, "Alpha", 70.0f, 1, nullptr },
            { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr },
            { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr } } },
        { "every other preset refused: the steps change nothing",
          { { Do::pick, "Alpha", "Alpha", 13.0f, 0, nullptr },
            { Do::moveDecay, nullptr, "Alpha", 70.0f, 1, nullptr },
            { Do::emptyFactory, nullptr, "Alpha", 70.0f, 1, nullptr },
            { Do::next, nullptr, "Alpha", 70.0f, 1, nullptr },
            { Do::previous, nullptr, "Alpha", 70.0f, 1, nullptr } } },
    };

    // Every sequence continues from the state the previous one left; each begins with a pick to
    // set its own start.
    for (const auto& sequence : sequences)
    {
        int stepNumber = 0;
        for (const auto& step : sequence.steps)
        {
            SCOPED_TRACE (std::string (sequence.name) + ", step " + std::to_string (++stepNumber));
            // Cleared before each step, so a reason shows up only at the step that caused it.
            toldUser.clear();
            switch (step.action)
            {
                case Do::previous:  PresetMenu::selectPreviousPreset (*processor, box); break;
                case Do::next:      PresetMenu::selectNextPreset (*processor, box); break;
                case Do::pick:      pickFromMenu (step.title); break;
                // Moving DECAY to 70 sets the mark to 1 while the name stays the same.
                case Do::moveDecay: setValue (decayId, 70.0f); break;
                case Do::emptyFactory:
                    // The menu still lists the deleted presets, so steps must try each one and
                    // skip it when loading fails.
                    for (const auto* bank : { "Factory", "Quorvel", "Talvor Lab" })
                        for (const auto& entry : fs::directory_iterator (root() / bank))
                            fs::remove (entry.path());
                    break;
            }
            // Any notification queued by the step is delivered before the checks.
            deliverPendingMessages();

            EXPECT_EQ (box.getText(), juce::String (step.shows));
            EXPECT_EQ (processor->presetName, juce::String (step.shows));
            // NaN steps skip the DECAY check, because a factory preset's own value is not fixed
            // here.
            if (! std::isnan (step.decay))
                EXPECT_EQ (value (decayId), step.decay);
            EXPECT_EQ (processor->presetChanged.load(), step.mark);
            // A step that reports nothing must leave the list empty, and one that reports must add
            // exactly one reason.
            EXPECT_EQ (toldUser, step.told != nullptr ? juce::StringArray (step.told) : juce::StringArray());
        }
    }
}

// Writes presets under names that differ in case and dots, then checks which are listed on this
// file system and that every listed one loads.
TEST_F (PresetMenuTest, EveryListedPresetLoads)
{
    // Where names are case-sensitive the framework's listing still ignores case, but a title is
    // loaded from title + ".CorvantisPreset": only files spelled so are listed there.
    const bool caseCounts = juce::File::areFileNamesCaseSensitive();
    struct Row
    {
        const char* file;
        const char* title;             // nullptr: never listed
        bool listedWhereCaseCounts;
        bool listedElsewhere;
    };
    // The two flags say whether a file is listed where names are case-sensitive and elsewhere.
    const Row rows[] {
        { "Exact.CorvantisPreset", "Exact", true, true },
        { "Lower.corvantispreset", "Lower", false, true },
        { "UPPER.CORVANTISPRESET", "UPPER", false, true },
        { "Twin.CorvantisPreset", "Twin", true, true },
        { "Twin.corvantisPreset", "Twin", false, false }, // the same file where case does not count
        { "Two.Dots.CorvantisPreset", "Two.Dots", true, true },
        { ".CorvantisPreset", nullptr, false, false },
        { "Exact.CorvantisPreset.txt", nullptr, false, false },
    };
    // Every file holds DECAY 21, so each successful load is visible against the 70 set before it.
    for (const auto& row : rows)
        writeBytes (user() / row.file, presettexts::withValue ("dk", "21.0"));
    rebuildMenu();

    // expected is built from the flags for this file system, and listed from the menu's user ids.
    std::vector<std::string> expected, listed;
    for (const auto& row : rows)
        if (caseCounts ? row.listedWhereCaseCounts : row.listedElsewhere)
            expected.push_back (row.title);
    // Ids from userPresetBaseId up to bankIdStep are the User bank's presets.
    for (const auto& [id, title] : menuItems())
        if (id >= PresetMenu::userPresetBaseId && id < PresetMenu::bankIdStep)
            listed.push_back (title);
    // Sorted ignoring case, as the menu orders its titles.
    std::sort (expected.begin(), expected.end(), [] (const auto& a, const auto& b) { return juce::String (a).compareIgnoreCase (b) < 0; });
    EXPECT_EQ (listed, expected);

    // Resetting DECAY to 70 before each pick means reading 21 afterwards shows this pick loaded.
    for (const auto& title : listed)
    {
        // Moving the knob first also sets the mark, so each pick loads over a modified state.
        setValue (decayId, 70.0f);
        EXPECT_TRUE (pick (idOf (title, "User"))) << title;
        EXPECT_EQ (value (decayId), 21.0f) << title;
    }
    // No listed preset may fail to load, so nothing was reported to the user.
    EXPECT_TRUE (toldUser.isEmpty());
}
