#include "presets/PresetFolders.h"

#include "processor/Vocabulary.h"

#include <FactoryPresetData.h>

namespace corvantis
{

namespace
{
/** True when a folder between target (excluded) and folder (included) is a symbolic link. */
bool leadsThroughLink (const juce::File& target, const juce::File& folder)
{
    for (auto p = folder; p != target && p.isAChildOf (target); p = p.getParentDirectory())
        if (p.isSymbolicLink())
            return true;

    return false;
}

/** The archive carried by the program, read in place for the lifetime of one call. */
struct FactoryArchive
{
    juce::MemoryInputStream stream { FactoryPresetData::factoryPresetArchive,
                                     static_cast<size_t> (FactoryPresetData::factoryPresetArchiveSize), false };
    juce::ZipFile zip { stream };
};
} // namespace

juce::File presetBaseFolder()
{
   #if ! JUCE_WINDOWS
    // With HOME set but empty the framework would resolve "~" to the file-system root.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};
   #endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::Result unpackPresetEntry (juce::ZipFile& archive, int index, const juce::File& target, bool replaceExisting)
{
    const auto* entry = archive.getEntry (index);
    if (entry == nullptr)
        return juce::Result::fail ("No archive entry " + juce::String (index));

    if (entry->isSymbolicLink)
        return juce::Result::fail ("Links are not unpacked: " + entry->filename);

    // The same name the framework's unpacker derives the path from.
    const auto name = entry->filename.replaceCharacter ('\\', '/');
    if (name.isEmpty())
        return juce::Result::ok();

    const auto file = target.getChildFile (name);
    if (! file.isAChildOf (target))
        return juce::Result::fail ("Entry " + name + " is outside the target directory");

    // Checked before anything is deleted: the framework deletes an existing file first.
    if (leadsThroughLink (target, file.getParentDirectory()))
        return juce::Result::fail ("Entry " + name + " leads through a symbolic link");

    const bool isFolderEntry = name.endsWithChar ('/');
    if (! isFolderEntry && file.isSymbolicLink())
    {
        // A link, even a dangling one, counts as an existing file and is never written through.
        if (! replaceExisting)
            return juce::Result::ok();
        if (! file.deleteFile())
            return juce::Result::fail ("Failed to replace the link " + file.getFullPathName());
    }

    return archive.uncompressEntry (index,
                                    target,
                                    replaceExisting ? juce::ZipFile::OverwriteFiles::yes : juce::ZipFile::OverwriteFiles::no,
                                    juce::ZipFile::FollowSymlinks::no);
}

void unpackPresetArchive (juce::ZipFile& archive, const juce::File& target)
{
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (unpackPresetEntry (archive, i, target, true).failed())
            return;
}

void unpackDefaultPreset (juce::ZipFile& archive, const juce::File& target)
{
    const auto index = archive.getIndexOfFileName (factoryFolderName + "/" + defaultPresetName + presetExtension, false);
    if (index < 0)
        return;

    unpackPresetEntry (archive, index, target, false);
}

void PresetFolders::setup()
{
    const auto base = presetBaseFolder();
    if (base == juce::File())
    {
        // Without an application-data folder the root would land in the file-system root.
        root = user = factory = {};
        return;
    }

    const juce::File rootFolder (base.getChildFile (JucePlugin_Name).getFullPathName());
    if (! rootFolder.isDirectory())
        rootFolder.createDirectory();
    root = rootFolder.getFullPathName();

    user = root + pathSeparator + userFolderName;
    if (const juce::File userFolder (user); ! userFolder.isDirectory())
        userFolder.createDirectory();

    factory = root + pathSeparator + factoryFolderName;
    if (const juce::File factoryFolder (factory); factoryFolder.isDirectory())
    {
        if (! juce::File (factory + pathSeparator + defaultPresetName + presetExtension).existsAsFile())
            restoreDefaultPreset();
    }
    else
    {
        factoryFolder.createDirectory();
        installFactoryPresets();
    }
}

void PresetFolders::installFactoryPresets()
{
    if (root.isEmpty())
        return;

    FactoryArchive archive;
    unpackPresetArchive (archive.zip, juce::File (root + pathSeparator));
}

void PresetFolders::restoreDefaultPreset()
{
    if (root.isEmpty())
        return;

    FactoryArchive archive;
    unpackDefaultPreset (archive.zip, juce::File (root + pathSeparator));
}

} // namespace corvantis
