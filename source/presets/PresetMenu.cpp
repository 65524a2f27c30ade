#include "presets/PresetMenu.h"

#include "processor/UvoProcessor.h"

// Placeholder bodies: the preset menu is being written; the editor already calls through here.
namespace PresetMenu
{
void scanPresetBanks (UvoProcessor&, juce::StringArray&, juce::PopupMenu&) {}
void buildPresetMenu (UvoProcessor&, juce::ComboBox& box) { box.clear (juce::dontSendNotification); }
int findPresetItemId (UvoProcessor&, juce::ComboBox&, const juce::String&, const juce::String&) { return -1; }
void selectCurrentPreset (UvoProcessor&, juce::ComboBox& box) { box.setSelectedId (0, juce::dontSendNotification); }
void selectNextPreset (juce::ComboBox&) {}
void selectPreviousPreset (juce::ComboBox&) {}
bool onPresetSelected (UvoProcessor&, juce::ComboBox&, const std::function<void()>&) { return false; }
std::unique_ptr<juce::FileChooser> createSaveChooser (UvoProcessor&, juce::String& whyNot)
{
    whyNot = "Saving presets is not available yet.";
    return nullptr;
}
int saveChooserFlags() { return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles; }
juce::Result savePresetToFile (UvoProcessor&, juce::ComboBox&, const juce::File&) { return juce::Result::ok(); }
} // namespace PresetMenu
