#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

void UvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto preset = apvts.state.getOrCreateChildWithName (presetKey, nullptr);
    preset.setProperty (nameKey, presetName, nullptr);
    preset.setProperty (subdirKey, presetSubdir, nullptr);
    preset.setProperty (changedKey, presetChanged.load(), nullptr);

    auto size = apvts.state.getOrCreateChildWithName (presetSizeKey, nullptr);
    size.setProperty (sizeXKey, editorWidth, nullptr);
    size.setProperty (sizeYKey, editorHeight, nullptr);

    auto mono = apvts.state.getOrCreateChildWithName (monoInKey, nullptr);
    mono.setProperty (monoInStateKey, monoIn.load(), nullptr);

    const auto copy = apvts.copyState();
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void UvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    if (xml->hasTagName (apvts.state.getType()))
        apvts.replaceState (juce::ValueTree::fromXml (*xml));

    if (const auto size = apvts.state.getChildWithName (presetSizeKey); size.isValid())
    {
        editorWidth = size.getProperty (sizeXKey, 600);
        editorHeight = size.getProperty (sizeYKey, 775);
        if (auto* editor = getActiveEditor())
            editor->setSize (editorWidth, editorHeight);
    }

    if (const auto preset = apvts.state.getChildWithName (presetKey); preset.isValid())
    {
        presetName = preset.getProperty (nameKey, defaultPresetName).toString();
        presetSubdir = preset.getProperty (subdirKey, factoryFolderName).toString();
        presetChanged = static_cast<int> (preset.getProperty (changedKey, 2));
    }

    if (const auto mono = apvts.state.getChildWithName (monoInKey); mono.isValid())
        monoIn = static_cast<bool> (mono.getProperty (monoInStateKey, false));
}
