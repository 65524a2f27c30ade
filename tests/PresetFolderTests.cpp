/*
 * Checks how PresetFolders lays out the preset root under HOME: it unpacks the embedded factory
 * archive on a fresh install, repairs only some kinds of damage on a later setup, and never writes
 * through symbolic links or into the file-system root. Each test builds its expected state as a
 * Snapshot, a map from relative path to a kind-and-content description. It then compares that with
 * a Snapshot of the real folder, so any extra, missing or altered file shows up as a map
 * difference. The embedded archive is also read directly, byte by byte, to pin its entry order,
 * compression methods and time stamps.
 */
#include "PresetTexts.h"
#include "ScopedHome.h"
#include "presets/PresetFolders.h"
#include "processor/UvoProcessor.h"

#include <FactoryPresetData.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace corvantis;

namespace fs = std::filesystem;

namespace
{
// The repository folder holding the preset files the archive is built from; the expected contents
// of every unpacked file are read from here.
const fs::path presetSources { CORVANTIS_PRESET_SOURCE_DIR };

// Bank titles in archive order (case-insensitive name order within a bank).
const std::vector<std::pair<std::string, std::vector<std::string>>> factoryBanks {
    { "Factory", { "Classic", "Default", "Lo-Fi", "Shimmer", "Space" } },
    { "Quorvel",
      { "Guitar - Broken Cosmospeaker - INSERT", "Guitar - Lush Space - BUS", "Lo-Fi - Dry Crush - BUS",
        "Melodic - Vintage Gritty Reflections - BUS", "Vocal - Dark Space - BUS" } },
    { "Talvor Lab",
      { "Ambient - Cold Outer Space", "Ambient - Shimmer Down", "Ambient - Shimmer Up", "Ambient - Shimmer UpDown",
        "Drums - Bright Space", "Drums - Cymbal Trails", "Drums - Dark Space", "Drums - Deep Space Pad",
        "Drums - Factory Floor", "Drums - Hall", "Drums - Hangar", "Drums - Percussion Space Echos",
        "Generator - Dark Matter", "Generator - High Drone", "Generator - Low Drone", "Generator - Midfreque Drone",
        "Generator - Space Octave", "Generator - Space Sub", "Lo-Fi - Bad Radio", "Lo-Fi - Crushed Particles",
        "Lo-Fi - Dictaphone Hall", "Lo-Fi - Lost Definition", "Lo-Fi - Noisy Hall", "Lo-Fi - Sparkle",
        "Lo-Fi - Starnoiser", "Lo-Fi - Weak Signal", "Melodic - Classic Space", "Melodic - Dreamy Space",
        "Melodic - Galactic Orchestra 1", "Melodic - Galactic Orchestra 2", "Melodic - Lo-Fi Journey",
        "Melodic - Mystic Galaxy", "Melodic - Radiation Noise", "Melodic - Warm Pad" } },
};

// Every preset file name is its title followed by this extension, matched case-sensitively in the
// paths built below.
const std::string extension = ".CorvantisPreset";

// Reads the whole file in binary mode, so line endings and any byte values come back unchanged.
std::string readBytes (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes into a temporary stream that flushes and closes at the end of the statement; truncation
// makes a shorter text fully replace an older, longer one.
void writeBytes (const fs::path& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes;
}

/** A short, comparable description of a file's content: its size and an FNV-1a hash. */
std::string describe (const std::string& bytes)
{
    // These are the standard 64-bit FNV-1a offset basis and prime. Each byte is cast to uint8_t
    // before the xor so that negative chars on a signed-char platform hash the same as elsewhere.
    uint64_t hash = 14695981039346656037ull;
    for (const auto c : bytes)
        hash = (hash ^ static_cast<uint8_t> (c)) * 1099511628211ull;
    std::ostringstream text;
    text << "file of " << bytes.size() << " bytes, hash " << std::hex << hash;
    return text.str();
}

// Describes a repository preset file, so an unpacked copy can be compared with it by size and
// hash.
std::string sourceFile (const std::string& relativePath)
{
    return describe (readBytes (presetSources / relativePath));
}

/** Everything below a folder, without following links: relative path -> kind and content. */
using Snapshot = std::map<std::string, std::string>;

// Directories map to "folder", links to their target text, and plain files to describe() of their
// bytes. A missing folder gives an empty map rather than throwing.
Snapshot snapshot (const fs::path& folder)
{
    Snapshot result;
    // symlink_status counts a root that is itself a dangling link as existing, so the iterator
    // below is still reached for it.
    if (! fs::exists (fs::symlink_status (folder)))
        return result;

    // With default options the iterator does not descend into linked directories, so a bank folder
    // replaced by a link appears as one entry and nothing outside is read.
    for (const auto& item : fs::recursive_directory_iterator (folder))
    {
        // Generic separators keep the keys in the same "Bank/Title.ext" form the expected maps
        // use, on every platform.
        const auto relative = item.path().lexically_relative (folder).generic_string();
        // Links are tested first because is_directory follows a link, and a link to a folder must
        // not be recorded as a folder.
        if (item.is_symlink())
            result[relative] = "link to " + fs::read_symlink (item.path()).string();
        else if (item.is_directory())
            result[relative] = "folder";
        else
            result[relative] = describe (readBytes (item.path()));
    }
    return result;
}

// The layout a fresh install must produce: an empty User folder, then each bank folder holding
// exactly its listed titles, byte-equal to the repository files.
Snapshot factoryInstall()
{
    // User has no entries beneath it, so an extra file there would appear as an unexpected key.
    Snapshot expected { { "User", "folder" } };
    for (const auto& [bank, titles] : factoryBanks)
    {
        expected[bank] = "folder";
        for (const auto& title : titles)
            expected[bank + "/" + title + extension] = sourceFile (bank + "/" + title + extension);
    }
    return expected;
}

// Every test here starts from its own home folder, and all expected paths are derived from it.
class PresetFolderTest : public ::testing::Test
{
protected:
    // An empty home folder would make root() a relative path, so the test stops before touching
    // anything.
    void SetUp() override { ASSERT_FALSE (home.folder.empty()); }

    /** The preset root: "Corvantis" in the application-data folder, ~/.config on Linux. */
    fs::path root() const { return home.folder / ".config" / "Corvantis"; }

    ScopedHome home;
};
} // namespace

// A setup in an empty home must create the whole tree, with the public accessors agreeing with the
// fields.
TEST_F (PresetFolderTest, FreshInstallCreatesEmptyUserFolderAndAllFactoryPresets)
{
    PresetFolders folders;
    // setup() is the only call here; everything checked below must already exist once it returns.
    folders.setup();

    // The application-data folder follows HOME at every call.
    EXPECT_EQ (folders.root.toStdString(), root().string());
    EXPECT_EQ (folders.user.toStdString(), (root() / "User").string());
    EXPECT_EQ (folders.factory.toStdString(), (root() / "Factory").string());
    EXPECT_EQ (folders.getRootFolder(), folders.root);
    EXPECT_EQ (folders.getUserFolder(), folders.user);

    // User empty, 5/5/34 presets byte-equal to the repository's files, nothing else.
    EXPECT_EQ (snapshot (root()), factoryInstall());
    // Ties the unpacked default preset to the shared text that other tests load, and pins that
    // text's length so an edit to either side fails here.
    EXPECT_EQ (readBytes (root() / "Factory" / "Default.CorvantisPreset"), presettexts::defaultPresetText);
    EXPECT_EQ (presettexts::defaultPresetText.size(), 557u);
}

// Each case installs once, damages the tree, predicts the result by editing a snapshot of the
// damaged tree, then runs setup again and compares.
TEST_F (PresetFolderTest, SetupRepairsOnlyWhatItsRulesCover)
{
    // arrange damages the installed tree; expectedChange turns the damaged snapshot into what the
    // second setup must leave.
    struct Case
    {
        const char* name;
        std::function<void (const fs::path&)> arrange;
        std::function<void (Snapshot&)> expectedChange; // applied to the snapshot after arrange
    };

    const std::string sparkle = "Talvor Lab/Lo-Fi - Sparkle" + extension;
    const std::string defaultPreset = "Factory/Default" + extension;
    const std::string classic = "Factory/Classic" + extension;

    // The cases show the rules. A missing Factory folder brings back every archive file in every
    // bank. A missing default file with Factory present brings back that file alone. A missing
    // User folder is recreated empty. Anything else, including a path of the wrong kind, is left
    // as it is.
    const Case cases[] {
        { "nothing missing: nothing changes", [] (const fs::path&) {}, [] (Snapshot&) {} },
        { "factory deleted: archive files replaced, added files kept",
          [&] (const fs::path& r)
          {
              // The edited Sparkle must come back with the archive's bytes, while the user's added
              // file in the same bank must survive the unpack.
              writeBytes (r / sparkle, "edited by the user");
              writeBytes (r / "Talvor Lab" / ("Mine" + extension), "added by the user");
              // With Factory gone the whole archive is unpacked again, which also restores the
              // edited file above.
              fs::remove_all (r / "Factory");
          },
          [&] (Snapshot& s)
          {
              // Every archive file is expected with its repository contents; Mine stays untouched
              // because it is already in the snapshot.
              for (const auto& [bank, titles] : factoryBanks)
                  for (const auto& title : titles)
                      s[bank + "/" + title + extension] = sourceFile (bank + "/" + title + extension);
              s["Factory"] = "folder";
          } },
        { "default missing: only the default comes back",
          [&] (const fs::path& r)
          {
              // Classic and the whole Quorvel bank also vanish, but only the default comes back,
              // because Factory itself still exists.
              fs::remove (r / defaultPreset);
              fs::remove (r / classic);
              fs::remove_all (r / "Quorvel");
          },
          [&] (Snapshot& s) { s[defaultPreset] = sourceFile (defaultPreset); } },
        { "default is a folder: nothing written",
          [&] (const fs::path& r)
          {
              // A folder now sits where the default file belongs; setup must neither replace it
              // nor write into it.
              fs::remove (r / defaultPreset);
              fs::create_directory (r / defaultPreset);
          },
          [] (Snapshot&) {} },
        { "user is a plain file: it stays a file",
          [] (const fs::path& r)
          {
              // Replacing the User folder with a plain file checks that setup does not delete a
              // file to make room for the folder.
              fs::remove_all (r / "User");
              writeBytes (r / "User", "not a folder");
          },
          [] (Snapshot&) {} },
        { "user and a bank deleted: only user comes back, empty",
          [] (const fs::path& r)
          {
              // The user's preset is written first and then deleted with the folder, so the
              // recreated User folder is expected empty, not restored.
              writeBytes (r / "User" / ("Pad" + extension), "user preset");
              fs::remove_all (r / "User");
              fs::remove_all (r / "Quorvel");
          },
          [] (Snapshot& s) { s["User"] = "folder"; } },
    };

    // Each case gets a fresh home of its own, so damage from one case cannot leak into the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // caseHome replaces the fixture's home for this iteration, which is why caseRoot is built
        // from it rather than from root().
        ScopedHome caseHome;
        const auto caseRoot = caseHome.folder / ".config" / "Corvantis";
        PresetFolders folders;
        folders.setup();
        // arrange runs after the first setup, so it damages a complete install.
        c.arrange (caseRoot);

        // Taking the snapshot after arrange means expectedChange only describes what the second
        // setup adds back.
        auto expected = snapshot (caseRoot);
        c.expectedChange (expected);
        // The second setup is the call under test; it must repair according to the rules above.
        folders.setup();

        EXPECT_EQ (snapshot (caseRoot), expected);
        // The user path is set even when User is a plain file, so it follows the layout rather
        // than what is on disk.
        EXPECT_EQ (folders.user.toStdString(), (caseRoot / "User").string());
    }
}

// An outside folder with a sentinel file must look identical before and after the second setup,
// whatever links lead out of the root.
TEST_F (PresetFolderTest, UnpackingNeverWritesThroughSymbolicLinks)
{
    struct Case
    {
        const char* name;
        std::function<void (const fs::path& root, const fs::path& outside)> arrange;
        std::function<void (Snapshot&)> expectedChange;
    };

    // In each case a link points outside the root, and a repair that wrote through it would change
    // the outside snapshot.
    const Case cases[] {
        // The framework deletes the existing file before it checks the path for links.
        { "bank folder links out of the root, factory deleted",
          [] (const fs::path& r, const fs::path& o)
          {
              // The real bank is moved outside and a link put in its place, so a write into Talvor
              // Lab would land outside.
              fs::rename (r / "Talvor Lab", o / "bank");
              fs::create_directory_symlink (o / "bank", r / "Talvor Lab");
              fs::remove_all (r / "Factory");
          },
          [] (Snapshot& s)
          {
              // Only Factory's five files return; the linked Talvor Lab bank keeps its link entry,
              // and nothing is written through it.
              for (const auto& title : factoryBanks[0].second)
                  s["Factory/" + title + extension] = sourceFile ("Factory/" + title + extension);
              s["Factory"] = "folder";
          } },
        // The framework writes through a dangling link that does not "exist".
        { "default preset is a dangling link out of the root",
          [] (const fs::path& r, const fs::path& o)
          {
              // The default file is replaced by a link to a file that does not exist, so an
              // existence check alone would treat it as missing.
              fs::remove (r / "Factory" / ("Default" + extension));
              fs::create_symlink (o / "written.txt", r / "Factory" / ("Default" + extension));
          },
          [] (Snapshot&) {} },
        { "bank file is a dangling link out of the root, factory deleted",
          [] (const fs::path& r, const fs::path& o)
          {
              // This link sits inside a real bank, and deleting Factory makes setup unpack every
              // archive file, this one included.
              fs::remove (r / "Quorvel" / ("Vocal - Dark Space - BUS" + extension));
              fs::create_symlink (o / "written.txt", r / "Quorvel" / ("Vocal - Dark Space - BUS" + extension));
              fs::remove_all (r / "Factory");
          },
          [] (Snapshot& s)
          {
              // The expected tree is the full fresh install, so the link must become a plain file
              // with the archive's bytes.
              s = factoryInstall(); // the link is replaced by a plain file
          } },
    };

    // Same two-setup pattern as the repair test, plus an outside folder watched for any write.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedHome caseHome;
        const auto caseRoot = caseHome.folder / ".config" / "Corvantis";
        // The outside folder sits beside the root under the same home, so links to it leave the
        // root but stay within the test's own folder.
        const auto caseOutside = caseHome.folder / "outside";
        PresetFolders folders;
        folders.setup();
        // The outside folder is created after the first setup so that setup cannot have touched
        // it.
        fs::create_directory (caseOutside);
        writeBytes (caseOutside / "sentinel.txt", "outside the root");
        c.arrange (caseRoot, caseOutside);

        // The outside snapshot is taken after arrange because arrange itself moves a bank there.
        const auto outsideBefore = snapshot (caseOutside);
        auto expected = snapshot (caseRoot);
        c.expectedChange (expected);
        // The repair under test; it must leave both the outside folder and any link untouched
        // except where a case expects a replacement.
        folders.setup();

        // Any file created or changed outside, including one written through a dangling link,
        // breaks this equality.
        EXPECT_EQ (snapshot (caseOutside), outsideBefore);
        EXPECT_EQ (snapshot (caseRoot), expected);
    }
}

// Feeds the unpack functions archives built in memory, with missing, escaping and wrongly cased
// entries, and checks what lands in a separate target folder.
TEST_F (PresetFolderTest, CraftedArchivesCannotEscapeOrMisindex)
{
    // Builds a ZIP in memory; each entry's stream keeps its own copy of the bytes and is handed to
    // the builder.
    auto makeArchive = [] (const std::vector<std::pair<juce::String, std::string>>& entries)
    {
        juce::ZipFile::Builder builder;
        // ZIP time stamps start in 1980: an earlier one cannot be stored.
        for (const auto& [name, bytes] : entries)
            builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), 9, name, juce::Time (2024, 0, 1, 0, 0));
        // The block is returned by shared pointer, and each caller keeps it alive while a reader
        // stream refers to it without copying.
        auto block = std::make_shared<juce::MemoryBlock>();
        // false starts the output at the block's beginning instead of appending to it.
        juce::MemoryOutputStream out (*block, false);
        builder.writeToStream (out, nullptr);
        // Flushing before the stream goes out of scope ensures the block holds the complete
        // archive when it is returned.
        out.flush();
        return block;
    };

    // The target lies inside the test home, so an entry that climbs one level would land in
    // home.folder, where the test looks for it.
    const auto target = home.folder / "target";
    fs::create_directory (target);
    const juce::File targetFolder (target.string());

    // No default entry: the lookup gives -1 and nothing is unpacked.
    {
        // The archive holds only Classic, so the lookup for the default entry has nothing to find.
        const auto bytes = makeArchive ({ { "Factory/Classic" + juce::String (extension), "classic" } });
        juce::MemoryInputStream stream (*bytes, false);
        juce::ZipFile archive (stream);
        ASSERT_EQ (archive.getNumEntries(), 1);
        // Must write nothing, since the default entry is absent.
        unpackDefaultPreset (archive, targetFolder);
        // Index -1 is what a failed lookup gives, and 1 is one past the only entry; both must
        // report failure rather than unpack.
        EXPECT_TRUE (unpackPresetEntry (archive, -1, targetFolder, false).failed());
        EXPECT_TRUE (unpackPresetEntry (archive, 1, targetFolder, false).failed());
        EXPECT_TRUE (snapshot (target).empty());
    }

    // An entry that climbs out of the target is refused and stops the unpacking.
    {
        // The escaping entry comes first, so Classic is only absent afterwards if the refusal
        // stops the whole unpack.
        const auto bytes = makeArchive ({ { "../escaped" + juce::String (extension), "escaped" },
                                          { "Factory/Classic" + juce::String (extension), "classic" } });
        juce::MemoryInputStream stream (*bytes, false);
        juce::ZipFile archive (stream);
        ASSERT_EQ (archive.getNumEntries(), 2);
        // The whole archive is unpacked; both checks below show that neither entry was written.
        unpackPresetArchive (archive, targetFolder);
        EXPECT_FALSE (fs::exists (home.folder / ("escaped" + extension)));
        EXPECT_TRUE (snapshot (target).empty());
    }

    // The defaults' entry is found by its exact name only.
    {
        // The wrong-case entry comes first, so a case-insensitive lookup would pick it and write
        // "wrong case".
        const auto bytes = makeArchive ({ { "factory/default" + juce::String (extension), "wrong case" },
                                          { "Factory/Default" + juce::String (extension), "right" } });
        juce::MemoryInputStream stream (*bytes, false);
        juce::ZipFile archive (stream);
        unpackDefaultPreset (archive, targetFolder);
        EXPECT_EQ (snapshot (target), (Snapshot { { "Factory", "folder" }, { "Factory/Default" + extension, describe ("right") } }));
    }
}

// Parses the embedded archive's ZIP records by hand, so the test does not rely only on the
// framework's reader to see the order, methods and time stamps.
TEST_F (PresetFolderTest, EmbeddedArchiveHoldsTheEntriesInOrderWithTheirMethods)
{
    // Read the central directory directly: names, compression method and time stamp of each entry.
    const auto* data = reinterpret_cast<const uint8_t*> (FactoryPresetData::factoryPresetArchive);
    const auto size = static_cast<size_t> (FactoryPresetData::factoryPresetArchiveSize);
    // ZIP fields are little-endian; these read 16- and 32-bit values at a byte offset.
    auto u16 = [&] (size_t at) { return static_cast<uint32_t> (data[at] | (data[at + 1] << 8)); };
    // Built from two 16-bit reads, so each byte is widened to unsigned before shifting.
    auto u32 = [&] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };

    // 22 bytes is the size of the ZIP end-of-central-directory record with an empty comment, the
    // smallest archive possible.
    ASSERT_GE (size, 22u);
    const size_t end = size - 22; // end record, no archive comment
    ASSERT_EQ (u32 (end), 0x06054b50u);
    // Offset 10 of the end record holds the total entry count, and offset 16 the start of the
    // central directory.
    const auto count = u16 (end + 10);
    // at walks the central directory one header at a time.
    size_t at = u32 (end + 16);

    struct Entry
    {
        std::string name;
        uint32_t method, time, date;
    };
    std::vector<Entry> entries;
    // Each central directory header has a 46-byte fixed part, followed by the name, extra field
    // and comment.
    for (uint32_t i = 0; i < count; ++i)
    {
        // Checks that the fixed part lies inside the data before any field of it is read.
        ASSERT_LT (at + 46, size);
        ASSERT_EQ (u32 (at), 0x02014b50u);
        // Offset 28 holds the name length; offsets 10, 12 and 14 give the compression method, time
        // and date.
        const auto nameLength = u16 (at + 28);
        entries.push_back ({ std::string (reinterpret_cast<const char*> (data + at + 46), nameLength),
                             u16 (at + 10), u16 (at + 12), u16 (at + 14) });
        // Steps over the name and the extra and comment fields, whose lengths are at offsets 30
        // and 32, to reach the next header.
        at += 46 + nameLength + u16 (at + 30) + u16 (at + 32);
    }

    // Each bank is a folder entry with a trailing slash, followed by its presets in factoryBanks
    // order.
    std::vector<Entry> expected;
    for (const auto& [bank, titles] : factoryBanks)
    {
        expected.push_back ({ bank + "/", 0, 0, 0 });
        for (const auto& title : titles)
            expected.push_back ({ bank + "/" + title + extension, 8, 0, 0 });
    }

    // 3 folder entries plus 5 + 5 + 34 presets make 47.
    ASSERT_EQ (entries.size(), 47u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (entries[i].name, expected[i].name);
        EXPECT_EQ (entries[i].method, expected[i].method); // folders stored, files deflated
        // One fixed time stamp for every entry keeps the build reproducible.
        EXPECT_EQ (entries[i].time, entries[0].time);
        EXPECT_EQ (entries[i].date, entries[0].date);
    }

    // The framework's reader sees the same list.
    juce::MemoryInputStream stream (FactoryPresetData::factoryPresetArchive, size, false);
    // The reader is built on the same bytes, and the stream does not copy them.
    juce::ZipFile archive (stream);
    ASSERT_EQ (archive.getNumEntries(), 47);
    for (int i = 0; i < archive.getNumEntries(); ++i)
        EXPECT_EQ (archive.getEntry (i)->filename.toStdString(), expected[(size_t) i].name);
}

// An empty HOME gives no preset root; setup must then do nothing, rather than create the tree
// under "/".
TEST_F (PresetFolderTest, EmptyHomeSkipsSetupInsteadOfWritingIntoTheFileSystemRoot)
{
    const fs::path fallback = "/.config/Corvantis";
    // If these paths already exist, the checks at the end could not tell whether this test created
    // them.
    if (fs::exists (fs::symlink_status (fallback)) || fs::exists (fs::symlink_status ("/Factory")))
        GTEST_SKIP() << "the file-system root already holds preset folders";

    // The third argument makes setenv replace any existing HOME.
    setenv ("HOME", "", 1);
    // The base folder is an empty path, not "/", when HOME is empty.
    EXPECT_EQ (presetBaseFolder().getFullPathName().toStdString(), "");

    // setup must leave all three paths empty rather than deriving them from the empty base.
    PresetFolders folders;
    folders.setup();
    EXPECT_TRUE (folders.root.isEmpty());
    EXPECT_TRUE (folders.user.isEmpty());
    EXPECT_TRUE (folders.factory.isEmpty());

    // Direct calls with no root unpack nothing either.
    folders.installFactoryPresets();
    // The two unpack entry points are called directly too; with empty paths, neither may write
    // anywhere.
    folders.restoreDefaultPreset();

    // symlink_status makes a dangling link at either path count as a write.
    EXPECT_FALSE (fs::exists (fs::symlink_status (fallback)));
    EXPECT_FALSE (fs::exists (fs::symlink_status ("/Factory")));
}

// A processor's construction alone must run the folder setup, leaving a complete fresh install.
TEST_F (PresetFolderTest, ProcessorConstructorInstallsThePresets)
{
    // No setup call is made here; the constructor must have done it.
    UvoProcessor processor;

    // The engine's folders point at this test's home, and the snapshot below matches a fresh
    // install.
    EXPECT_EQ (processor.engine.presetFolders.getRootFolder().toStdString(), root().string());
    EXPECT_EQ (snapshot (root()), factoryInstall());
}
