#pragma once

#include <juce_core/juce_core.h>

/** Full paths of the preset root and its "User" and "Factory" bank folders. */
struct PresetFolders
{
    juce::String root;
    juce::String user;
    juce::String factory;
};
