/*
 * Exercises preset files end to end, starting with the PresetText transforms, which are checked
 * against regular-expression references. Loading, picking, saving and refusing files are then
 * driven through PresetMenu, using the processor and combo box from PresetFixture under a
 * temporary HOME. The fixture's pick() sets a menu id and calls the selection handler; what the
 * user would be told goes to toldUser, and Save As requests are counted in saveAsCalls.
 * File-system failures are produced with folder permissions, a file-size rlimit and a FIFO. A
 * Watchdog thread aborts the run if a load blocks.
 */
#include "PresetFixture.h"
#include "PresetTexts.h"
#include "presets/PresetText.h"
#include "processor/StrictXml.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <regex>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvantis;

namespace fs = std::filesystem;
using presettexts::defaultPresetText;
using presettexts::replaced;

namespace
{
// The root's end tag with its CR LF; tests insert rows just before it by replacing this text.
const std::string closeTag = "</CorvantisIdentifier2>\r\n";

/** The row transform as a regular expression replace: the independent reference (short rows only). */
std::string regexReplaceRows (const std::string& text, const std::string& needle, const std::string& replacement)
{
    // In ECMAScript regex '.' matches neither CR nor LF, so each match is one whole row that
    // contains the needle and ends in CR LF; a row ending in a bare LF or in CR CR LF does not
    // match.
    return std::regex_replace (text, std::regex (".*" + needle + ".*\r\n"), replacement);
}

/** Aborts the test program if a step does not finish in time, instead of hanging the test run. */
class Watchdog
{
public:
    // The thread waits up to limit for finished. wait_for with a predicate returns false only when
    // it times out with finished still false, and abort then ends the whole process so a hung step
    // fails instead of stalling.
    explicit Watchdog (std::chrono::seconds limit)
        : thread ([this, limit] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! done.wait_for (lock, limit, [this] { return finished; }))
              {
                  std::fprintf (stderr, "watchdog: a preset step hung\n");
                  std::abort();
              }
          })
    {
    }

    // finished is set under the lock before notifying, so the waiter cannot miss the wake-up
    // between its predicate check and its wait; join makes the thread end before the members it
    // uses are destroyed.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared after mutex, done and finished, because members are initialised in declaration
    // order and the thread's lambda uses those three as soon as it starts.
    std::thread thread;
};

class PresetFileTest : public PresetFixture
{
protected:
    // For each block, fills both channels with noise in [-0.25, 0.25) from seed 7, processes the
    // block in place and ANDs the finiteness of every output sample into allFinite. The caller
    // must start allFinite at true.
    void playBlocks (int blocks, bool& allFinite)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    allFinite = allFinite && std::isfinite (buffer.getSample (ch, i));
        }
    }

    // Both calls use 48 kHz and 512 samples, the same block size that playBlocks processes.
    void prepare()
    {
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }

    // Saves through PresetMenu, which on success also updates the processor's preset name, bank
    // and changed mark as well as the box, as the tests below check.
    juce::Result save (const fs::path& chosen)
    {
        return PresetMenu::savePresetToFile (*processor, box, juce::File (juce::String (chosen.string())));
    }

    // Sorted, so listings compare equal to fixed vectors whatever order the directory yields.
    std::vector<std::string> folderListing (const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator (folder))
            names.push_back (entry.path().filename().string());
        std::sort (names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F (PresetFileTest, RowTransformsMatchTheRegularExpressionsRowByRow)
{
    // Each text covers a row-splitting edge case; for every pairing of text, needle and
    // replacement, replaceRows must agree with regexReplaceRows.
    const std::string texts[] {
        defaultPresetText,
        "a<preset x\r\n<preset y\r\nz",                      // two matches, last row without CR LF
        "x\r<PARAM id=\"mix\" value=\"1\"/>\r\nrest\r\n",    // a bare CR starts a new row
        "<PARAM id=\"mix\" value=\"1\"/>\n<PARAM id=\"mix\"\r\r\n", // bare LF, CR CR LF: no match
        "  <editor a=\"1\"/>  <editor b=\"2\"/>\r\n\r\n",
        "<PARAM id=\"mixlock\" value=\"1.0\"/>\r\n<PARAM id=\"mix\" value=\"3\"/>\r\n",
        "",
        "<preset",
    };
    // The closing quote in the mix needle stops it from matching the mixlock row, which the sixth
    // text covers.
    const std::string needles[] { "<PARAM id=\"mix\"", "<editor", "<preset", "<PARAM id=\"mixlock\"" };
    for (const auto& text : texts)
        for (const auto& needle : needles)
            for (const std::string replacement : { std::string(), PresetText::mixRow (50.0f) })
                EXPECT_EQ (PresetText::replaceRows (text, needle, replacement), regexReplaceRows (text, needle, replacement))
                    << "needle " << needle << " in " << text;

    // mixRow writes the value with sixteen decimals and ends the row in a bare LF.
    EXPECT_EQ (PresetText::mixRow (50.0f), "<PARAM id=\"mix\" value=\"50.0000000000000000\"/>\n");

    // The load rewrite as the regular expressions describe it.
    for (const bool on : { false, true })
    {
        const auto insert = std::string ("  <PARAM id=\"mixlock\" value=\"") + (on ? "1" : "0") + ".0\"/>\r\n</CorvantisIdentifier2>\r\n";
        auto expected = std::regex_replace (defaultPresetText, std::regex ("</CorvantisIdentifier2>"), insert);
        if (on)
            expected = regexReplaceRows (expected, "<PARAM id=\"mix\"", PresetText::mixRow (30.0f));
        EXPECT_EQ (PresetText::rewriteForMixLock (defaultPresetText, on, 30.0f), expected) << on;
    }

    // The save filter; a start tag wrapped over rows goes as a whole.
    const std::string state = replaced (defaultPresetText, closeTag,
                                        "  <PARAM id=\"mixlock\" value=\"1.0\"/>\r\n  <editor sizeX=\"600\"/>\r\n  <settings a=\"1\"/>\r\n"
                                        "  <preset name=\"Default\" subdir=\"Factory\" changed=\"1\" sizeX=\"600\"\r\n          sizeY=\"775\"/>\r\n"
                                        "  <monoIn monoInState=\"0\"/>\r\n" + closeTag);
    // removeRowsForSave drops the editor, settings, preset and mixlock rows, and the preset start
    // tag that spans two rows goes as a whole, so only the monoIn row remains added to the default
    // text.
    EXPECT_EQ (PresetText::removeRowsForSave (state), replaced (defaultPresetText, closeTag, "  <monoIn monoInState=\"0\"/>\r\n" + closeTag));
    // Joins the wrapped preset tag onto one row, so the row-wise regex reference can be applied to
    // it.
    const auto unwrapped = replaced (state, "\"600\"\r\n          sizeY", "\"600\" sizeY");
    auto expected = unwrapped;
    for (const auto* needle : { "<editor", "<preset", "<settings", "<PARAM id=\"mixlock\"" })
        expected = regexReplaceRows (expected, needle, {});
    EXPECT_EQ (PresetText::removeRowsForSave (unwrapped), expected);

    // An element with content goes up to its own end tag, so the rest stays well-formed.
    const std::string nested = "<CorvantisIdentifier2>\r\n  <editor a=\"1\">\r\n    <editor b=\"2\">\r\n      <x/>\r\n    </editor>\r\n"
                               "  </editor>\r\n  <PARAM id=\"dk\" value=\"1.0\"/>\r\n</CorvantisIdentifier2>\r\n";
    // The outer editor element and everything up to its own end tag are removed, including the
    // nested editor of the same name.
    EXPECT_EQ (PresetText::removeRowsForSave (nested), "<CorvantisIdentifier2>\r\n  <PARAM id=\"dk\" value=\"1.0\"/>\r\n</CorvantisIdentifier2>\r\n");
}

TEST_F (PresetFileTest, NumbersNamesAndExtensions)
{
    // Accepted are decimal forms with an optional sign, an exponent or surrounding spaces that
    // give a finite float. Refused are nan, infinities, 1e39 (beyond float range), hex, and
    // incomplete or trailing text.
    const std::pair<const char*, bool> numbers[] {
        { "50.0", true }, { "-1e3", true }, { " 7 ", true }, { "+.5", true }, { "1.413000106811523", true },
        { "nan", false }, { "inf", false }, { "-infinity", false }, { "1e39", false }, { "", false },
        { "abc", false }, { "1.0x", false }, { ".", false }, { "1e", false }, { "0x10", false },
    };
    for (const auto& [text, finite] : numbers)
        EXPECT_EQ (PresetText::isFiniteNumber (text), finite) << text;

    // The extension is appended unless the name already ends in it in any case; then only the
    // suffix is rewritten to the exact case, and Pad.txt keeps its .txt.
    const std::pair<const char*, const char*> extensions[] {
        { "Pad", "Pad.CorvantisPreset" },           { "Pad v1.2", "Pad v1.2.CorvantisPreset" },
        { "Pad.txt", "Pad.txt.CorvantisPreset" },   { "pad.corvantispreset", "pad.CorvantisPreset" },
        { "Pad.CorvantisPreset", "Pad.CorvantisPreset" },
    };
    for (const auto& [name, file] : extensions)
        EXPECT_EQ (PresetText::withPresetExtension (name), juce::String (file)) << name;

    // Whatever the restored name, Save As starts on one plain file name inside the user folder.
    const std::pair<const char*, const char*> starts[] {
        { "Pad", "Pad" },        { "../../evil", "evil" }, { "a/b\\c", "abc" },     { "..", "Untitled" },
        { "", "Untitled" },      { " . ", "Untitled" },    { "Con:*?|", "Con" },    { "/etc/passwd", "etcpasswd" },
    };
    const juce::File userFolder (juce::String (user().string()));
    for (const auto& [name, file] : starts)
    {
        processor->presetName = name;
        // For every case here, separators, dot segments and characters such as : * ? | are
        // removed, Untitled is used when nothing usable remains, and the parent is the user
        // folder.
        const auto start = PresetMenu::saveStartFile (*processor);
        EXPECT_EQ (start.getParentDirectory(), userFolder) << name;
        EXPECT_EQ (start.getFileName(), juce::String (file)) << name;
    }

    EXPECT_TRUE (PresetText::isUserBankName ("User"));
    EXPECT_FALSE (PresetText::isUserBankName ("user")); // names are case-sensitive here
}

TEST_F (PresetFileTest, StrayTextInsideTheRootIsIgnoredInPresetsOnly)
{
    // What an older save left of a wrapped preset row: attribute text inside the root.
    const auto stray = replaced (replaced (defaultPresetText, "\"dk\" value=\"50.0\"", "\"dk\" value=\"12.0\""), closeTag,
                                 "          sizeY=\"775\"/>\r\n" + closeTag);
    using StrictXml::Content;
    // The stray attribute text is character content inside the root: elementsOnly rejects it,
    // elementsAndText accepts it, and loadPreset still accepts the file and applies dk 12.
    EXPECT_EQ (StrictXml::parse (stray.data(), stray.size(), Content::elementsOnly), nullptr);
    EXPECT_NE (StrictXml::parse (stray.data(), stray.size(), Content::elementsAndText), nullptr);
    EXPECT_TRUE (processor->engine.engineState.loadPreset (stray));
    EXPECT_EQ (value (decayId), 12.0f);

    // Text mode still rejects an unknown entity, a bare ampersand and any text outside the root
    // element.
    for (const std::string text : { "<a>x &b; y</a>", "<a>x & y</a>", "<a></a>tail", "text<a/>" })
        EXPECT_EQ (StrictXml::parse (text.data(), text.size(), Content::elementsAndText), nullptr) << text;
    // Predefined and numeric character references are accepted.
    const std::string references = "<a>x &amp; &#65; &#x42; y</a>";
    EXPECT_NE (StrictXml::parse (references.data(), references.size(), Content::elementsAndText), nullptr);
}

TEST_F (PresetFileTest, MixLockKeepsTheCurrentXMixAndItsOwnState)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool lockOn;
        bool audioRan;
        float mixAfter;
    };
    // The mix row ends in a bare LF, so the row rewrite misses it and X-MIX comes from the file
    // (50) even with the lock on.
    const auto bareLf = replaced (defaultPresetText, "value=\"50.0\"/>\r\n  <PARAM id=\"srr\"", "value=\"50.0\"/>\n  <PARAM id=\"srr\"");
    const auto noMixRow = replaced (defaultPresetText, "  <PARAM id=\"mix\" value=\"50.0\"/>\r\n", "");
    const auto ownLockOn = replaced (defaultPresetText, closeTag, "  <PARAM id=\"mixlock\" value=\"1.0\"/>\r\n" + closeTag);
    const auto ownLockOff = replaced (defaultPresetText, closeTag, "  <PARAM id=\"mixlock\" value=\"0.0\"/>\r\n" + closeTag);
    // mixAfter is 30, the value set before loading, whenever the lock is on and the mix row
    // matches, or when the file has no mix row; otherwise the file's 50 applies. The file's own
    // mixlock row never changes the lock.
    const Row rows[] {
        { "off", defaultPresetText, false, true, 50.0f },
        { "on", defaultPresetText, true, true, 30.0f },
        { "on before any audio", defaultPresetText, true, false, 30.0f },
        { "on, mix row ends in bare LF", bareLf, true, true, 50.0f },
        { "off, no mix row", noMixRow, false, true, 30.0f },
        { "on, no mix row", noMixRow, true, true, 30.0f },
        { "off, file says lock on", ownLockOn, false, true, 50.0f },
        { "on, file says lock off", ownLockOff, true, true, 30.0f },
    };

    for (const auto& row : rows)
    {
        // Each row gets a fresh processor so no state leaks between cases; assigning to the
        // unique_ptr destroys the previous one.
        processor = std::make_unique<UvoProcessor>();
        setValue (mixId, 30.0f);
        setValue (mixLockId, row.lockOn ? 1.0f : 0.0f);
        // Some rows process one block first, so the rewrite is checked both before and after audio
        // has run.
        if (row.audioRan)
        {
            prepare();
            bool finite = true;
            playBlocks (1, finite);
        }

        EXPECT_TRUE (processor->engine.engineState.loadPreset (row.text)) << row.name;
        EXPECT_NEAR (value (mixId), row.mixAfter, 1.0e-4f) << row.name;
        EXPECT_EQ (value (mixLockId), row.lockOn ? 1.0f : 0.0f) << row.name;
        EXPECT_EQ (value (decayId), 50.0f) << row.name;
    }
}

TEST_F (PresetFileTest, PickingAPresetLoadsItAndAMissingFileIsRefused)
{
    setValue (mixId, 30.0f);
    setValue (decayId, 12.0f);
    // In this fixture, id 1000001 is the Default factory preset; loading it restores 50 for both
    // values and clears the changed mark.
    EXPECT_TRUE (pick (1000001));
    EXPECT_EQ (value (mixId), 50.0f);
    EXPECT_EQ (value (decayId), 50.0f);
    EXPECT_EQ (box.getSelectedId(), 1000001);
    EXPECT_EQ (processor->presetChanged.load(), 0);

    // Deleted after the menu was built: nothing loads, and the preset that plays stays the one named.
    fs::remove (root() / "Factory" / "Space.CorvantisPreset");
    setValue (decayId, 12.0f);
    EXPECT_FALSE (pick (1000004));
    EXPECT_EQ (value (decayId), 12.0f);
    EXPECT_EQ (box.getSelectedId(), 1000001);
    // The refused load keeps the changed mark from the setValue above and keeps Default selected,
    // and the saved state still names Default.
    EXPECT_EQ (processor->presetChanged.load(), 1);
    EXPECT_EQ (toldUser, juce::StringArray ("\"Space\" cannot be loaded: the file cannot be read."));
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto xml = UvoProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("preset")->getStringAttribute ("name"), "Default");

    // The two actions.
    EXPECT_FALSE (pick (1));
    EXPECT_EQ (saveAsCalls, 1);
    EXPECT_FALSE (pick (2));
    EXPECT_EQ (box.getSelectedId(), 1000001);
    EXPECT_EQ (toldUser.size(), 1);
}

TEST_F (PresetFileTest, SavedPresetHoldsTheParametersWithoutStateRowsAndLoadsBack)
{
    // Right after construction the live tree is the default preset, parameter for parameter.
    EXPECT_TRUE (save (user() / "Pad").wasOk());
    // The saved bytes equal the default preset text exactly, CR LF row endings included.
    EXPECT_EQ (readBytes (user() / "Pad.CorvantisPreset"), defaultPresetText);
    EXPECT_EQ (processor->presetName, "Pad");
    EXPECT_EQ (processor->presetSubdir, "User");
    EXPECT_EQ (processor->presetChanged.load(), 0);
    // The new file is listed as id 100, the last item, and is selected.
    EXPECT_EQ (menuItems().back(), (std::pair<int, std::string> { 100, "Pad" }));
    EXPECT_EQ (box.getSelectedId(), 100);

    // Once the state block was fetched the tree has preset (wrapped over two rows) and monoIn children.
    juce::MemoryBlock block;
    // Fetching the state adds preset and monoIn children to the live tree; the next save keeps
    // monoIn and drops the preset row.
    processor->getStateInformation (block);
    setValue (decayId, 12.0f);
    // A name that already ends in the extension overwrites Pad.CorvantisPreset instead of gaining
    // a second suffix.
    EXPECT_TRUE (save (user() / "Pad.CorvantisPreset").wasOk());
    const auto expected = replaced (replaced (defaultPresetText, "\"dk\" value=\"50.0\"", "\"dk\" value=\"12.0\""), closeTag,
                                    "  <monoIn monoInState=\"0\"/>\r\n" + closeTag);
    EXPECT_EQ (readBytes (user() / "Pad.CorvantisPreset"), expected);

    setValue (decayId, 70.0f);
    // Picking the saved item loads 12 back over 70.
    EXPECT_TRUE (pick (100));
    EXPECT_EQ (value (decayId), 12.0f);

    // A factory preset's editor row is not saved.
    EXPECT_TRUE (pick (idOf ("Lo-Fi - Crushed Particles", "Talvor Lab")));
    EXPECT_TRUE (save (user() / "Crushed").wasOk());
    EXPECT_EQ (readBytes (user() / "Crushed.CorvantisPreset").find ("<editor"), std::string::npos);
}

TEST_F (PresetFileTest, SaveNamesFilesByTheExtensionRuleAndCancelWritesNothing)
{
    // Each row holds the chosen name, the file that results and the preset title; the title drops
    // the extension only when it is the preset extension.
    const std::tuple<const char*, const char*, const char*> rows[] {
        { "Pad.txt", "Pad.txt.CorvantisPreset", "Pad.txt" },
        { "Pad v1.2", "Pad v1.2.CorvantisPreset", "Pad v1.2" },
        { "Loud.CORVANTISPRESET", "Loud.CorvantisPreset", "Loud" },
    };
    for (const auto& [chosen, file, title] : rows)
    {
        EXPECT_TRUE (save (user() / chosen).wasOk()) << chosen;
        EXPECT_EQ (readBytes (user() / file), defaultPresetText) << chosen;
        EXPECT_EQ (processor->presetName, juce::String (title)) << chosen;
        EXPECT_EQ (box.getText(), juce::String (title)) << chosen; // listed and selected
    }
    EXPECT_EQ (folderListing (user()), (std::vector<std::string> { "Loud.CorvantisPreset", "Pad v1.2.CorvantisPreset", "Pad.txt.CorvantisPreset" }));

    setValue (decayId, 12.0f);
    box.setSelectedId (1, juce::dontSendNotification); // the box shows "Save As..." while the dialog is open
    // An empty juce::File means the dialog was cancelled: the result is ok and nothing is written.
    // The identity stays Loud, the box goes back from Save As to Loud, and the change stays
    // marked.
    EXPECT_TRUE (PresetMenu::savePresetToFile (*processor, box, juce::File()).wasOk());
    EXPECT_EQ (folderListing (user()).size(), 3u);
    EXPECT_EQ (processor->presetName, "Loud");
    EXPECT_EQ (box.getText(), "Loud");
    EXPECT_EQ (processor->presetChanged.load(), 1);
}

TEST_F (PresetFileTest, FailedSaveKeepsThePreviousFileAndTheIdentity)
{
    const std::string oldBytes = "previous preset\r\n";
    struct Row
    {
        const char* name;
        std::function<void()> arrange, restore;
        bool skipAsRoot;
    };
    // Kept so the disk-full row can restore the original file-size limit.
    rlimit previousLimit {};
    getrlimit (RLIMIT_FSIZE, &previousLimit);
    const Row rows[] {
        { "read-only user folder", [this] { fs::permissions (user(), fs::perms::owner_read | fs::perms::owner_exec); },
          [this] { fs::permissions (user(), fs::perms::owner_all); }, true },
        { "disk full", [&] {
              // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
              // the process.
              signal (SIGXFSZ, SIG_IGN);
              rlimit small = previousLimit;
              // With a 64-byte limit, writing the full preset text exceeds the limit, so the write
              // fails part way.
              small.rlim_cur = 64;
              setrlimit (RLIMIT_FSIZE, &small);
          },
          [&] { setrlimit (RLIMIT_FSIZE, &previousLimit); }, false },
    };

    for (const auto& row : rows)
    {
        if (row.skipAsRoot && geteuid() == 0)
            continue; // permissions do not bind root; the disk-full row still runs

        // Each row starts from an existing Pad file and a marked Default identity, and a failed
        // save must leave both as they are.
        writeBytes (user() / "Pad.CorvantisPreset", oldBytes);
        processor->presetName = "Default";
        processor->presetSubdir = "Factory";
        processor->presetChanged = 1;
        rebuildMenu();

        // restore runs right after the save, so the assertions and later rows see normal
        // permissions and limits.
        row.arrange();
        const auto result = save (user() / "Pad");
        row.restore();

        EXPECT_TRUE (result.failed()) << row.name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << row.name;
        EXPECT_EQ (readBytes (user() / "Pad.CorvantisPreset"), oldBytes) << row.name;
        // No temporary or partial file may remain beside the old one.
        EXPECT_EQ (folderListing (user()), std::vector<std::string> { "Pad.CorvantisPreset" }) << row.name;
        EXPECT_EQ (processor->presetName, "Default") << row.name;
        EXPECT_EQ (processor->presetSubdir, "Factory") << row.name;
        EXPECT_EQ (processor->presetChanged.load(), 1) << row.name;
        EXPECT_EQ (box.getSelectedId(), 1000001) << row.name;
    }

    // A folder where the file should go is never replaced.
    fs::create_directories (user() / "Box.CorvantisPreset");
    EXPECT_TRUE (save (user() / "Box").failed());
    EXPECT_TRUE (fs::is_directory (user() / "Box.CorvantisPreset"));
    EXPECT_EQ (processor->presetName, "Default");
}

TEST_F (PresetFileTest, HostileFilesLeaveTheStateAsItWas)
{
    struct Row
    {
        std::string name;
        std::string bytes;
        const char* why = nullptr;   // the reason the user is told; nullptr: applied, without its bad rows
        bool lockOn = false;
        const char* keeps = nullptr; // parameter whose bad row must be dropped
    };
    constexpr auto notPreset = "it is not a preset file";

    std::vector<Row> rows;
    for (auto& [name, bytes] : presettexts::hostilePresets())
    {
        // By default a file is refused as not a preset; empty gets its own reason, and long-row,
        // nan-in-algoa and nan-in-mix are applied with their bad row dropped.
        Row row { name, bytes, notPreset };
        if (name == "empty")
            row.why = "the file is empty";
        if (name == "long-row")
            row = { name, bytes, nullptr, true, "mix" };
        if (name == "nan-in-algoa")
            row = { name, bytes, nullptr, false, "algoa" };
        if (name == "nan-in-mix")
            row = { name, bytes, nullptr, false, "mix" };
        rows.push_back (row);
    }
    // A full maxPresetBytes of padding after the whole default text puts the file over the limit.
    rows.push_back ({ "oversized", defaultPresetText + std::string (PresetText::maxPresetBytes, ' '), "the file is too large" });
    // Opening a FIFO for reading blocks until a writer appears, so this row relies on the Watchdog
    // to fail instead of hang.
    rows.push_back ({ "fifo", {}, "the file cannot be read" });
    rows.push_back ({ "byte-order mark only", "\xef\xbb\xbf", "the file is empty" });
    rows.push_back ({ "white space", " \r\n", notPreset });
    // UTF-16 little-endian: the byte-order mark FF FE, then each ASCII byte followed by a zero
    // byte; this file is expected to load like the plain text.
    std::string utf16 = "\xff\xfe";
    for (const char c : defaultPresetText)
        utf16 += std::string { c, '\0' };
    rows.push_back ({ "utf16", utf16 }); // a byte-order mark is honoured, as the framework reads files

    for (const auto& row : rows)
    {
        const auto path = user() / (row.name + ".CorvantisPreset");
        if (row.name == "fifo")
            ASSERT_EQ (mkfifo (path.c_str(), 0600), 0);
        else
            writeBytes (path, row.bytes);
        rebuildMenu();

        // A known state: the default preset, then three changes (marked modified).
        ASSERT_TRUE (pick (1000001));
        setValue (algorithmIds[0], 7.0f);
        setValue (mixId, 30.0f);
        setValue (mixLockId, row.lockOn ? 1.0f : 0.0f);
        // The snapshot to compare against: a refused file must leave every value as it is here,
        // and an applied one must keep the value of the parameter named by keeps.
        const auto before = parameterValues();
        toldUser.clear();

        const int id = idOf (row.name, "User");
        // Ids 1 and 2 are the actions, so a preset's id has to be above 2.
        ASSERT_GT (id, 2) << row.name;
        bool loaded = false;
        {
            // The watchdog lives only for the pick; its destructor stops the timer once pick
            // returns.
            Watchdog watchdog (std::chrono::seconds (10));
            loaded = pick (id);
        }

        EXPECT_EQ (loaded, row.why == nullptr) << row.name;
        for (const auto& [param, v] : parameterValues())
        {
            EXPECT_TRUE (std::isfinite (v)) << row.name << " " << param;
            // Every value stays finite, and a refused file, or the dropped row of an applied one,
            // leaves the value as it was before.
            if (row.why != nullptr || (row.keeps != nullptr && param == row.keeps))
                EXPECT_EQ (v, before.at (param)) << row.name << " " << param;
        }

        if (row.why != nullptr)
        {
            // Refused: identity, mark and selection as they were, and the user is told which and why.
            EXPECT_EQ (processor->presetName, "Default") << row.name;
            EXPECT_EQ (processor->presetSubdir, "Factory") << row.name;
            EXPECT_EQ (processor->presetChanged.load(), 1) << row.name;
            EXPECT_EQ (box.getSelectedId(), 1000001) << row.name;
            EXPECT_EQ (toldUser, juce::StringArray ("\"" + row.name + "\" cannot be loaded: " + row.why + ".")) << row.name;
        }
        else
        {
            EXPECT_EQ (processor->presetName, juce::String (row.name)) << row.name;
            EXPECT_EQ (processor->presetChanged.load(), 0) << row.name;
            EXPECT_EQ (box.getSelectedId(), id) << row.name;
            EXPECT_TRUE (toldUser.isEmpty()) << row.name;
        }
        // Removed so that the next row's menu does not list this file.
        fs::remove (path);
    }
}

TEST_F (PresetFileTest, EveryFactoryPresetLoadsAndPlaysFiniteAudio)
{
    prepare();
    int presets = 0;
    for (const auto& [id, title] : menuItems())
    {
        // Ids 1 and 2 are the action items; every other item is a preset.
        if (id <= 2)
            continue;
        ++presets;
        EXPECT_TRUE (pick (id)) << title;
        bool finite = true;
        playBlocks (48, finite); // half a second: any algorithm switch has finished
        EXPECT_TRUE (finite) << title;
    }
    EXPECT_EQ (presets, 44);
}
