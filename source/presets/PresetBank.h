#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvantis
{

/** One bank folder of the preset menu. Message thread only. */
struct PresetBank
{
    /** Base id of the bank's menu items: 100 for the user bank, k x 1000000 for the k-th other bank. */
    int id = 0;
    /** The folder name, also the submenu's title. */
    juce::String name;
    /** Titles of the preset files directly in the folder, sorted ignoring case; filled at every menu build. */
    juce::StringArray presetNames;
    /** The bank's submenu (items id + 0, id + 1, ...); left empty for the user bank. */
    juce::PopupMenu menu;
};

} // namespace corvantis
