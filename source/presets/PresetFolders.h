#pragma once

#include <juce_core/juce_core.h>

namespace corvantis
{

/**
    Full paths of the preset root and its "User" and "Factory" bank folders, and the routines
    that keep the folders and the factory presets on disk. Runs on the message thread only.
*/
struct PresetFolders
{
    juce::String root;
    juce::String user;
    juce::String factory;

    /** Fills the paths, creates missing folders and installs missing factory presets. */
    void setup();
    /** Unpacks the whole factory archive into the root, replacing existing files. */
    void installFactoryPresets();
    /** Unpacks only "Factory/Default.CorvantisPreset" into the root, replacing nothing. */
    void restoreDefaultPreset();

    juce::String getRootFolder() const { return root; }
    juce::String getUserFolder() const { return user; }
};

/** The application-data folder that holds the preset root; empty when the platform gives none. */
juce::File presetBaseFolder();

/**
    Unpacks one archive entry into the folder target, as the framework's ZipFile::uncompressEntry
    does, but refuses an index outside the archive, a link entry, and any path that leads through
    a symbolic link below target; a link at the entry's own path is never written through.
*/
juce::Result unpackPresetEntry (juce::ZipFile& archive, int index, const juce::File& target, bool replaceExisting);

/** Unpacks every entry in archive order, replacing existing files; stops at the first failure. */
void unpackPresetArchive (juce::ZipFile& archive, const juce::File& target);

/** Unpacks the entry "Factory/Default.CorvantisPreset" without replacing anything, if the archive has it. */
void unpackDefaultPreset (juce::ZipFile& archive, const juce::File& target);

} // namespace corvantis
