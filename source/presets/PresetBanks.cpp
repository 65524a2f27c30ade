#include "engine/DspEngine.h"
#include "presets/PresetMenu.h"
#include "processor/Vocabulary.h"

#include <limits>

namespace corvantis
{

void EngineState::rescanPresetBanks()
{
    juce::StringArray names;
    const auto& root = engine.presetFolders.root;
    // Without a root (no application-data folder) there is nothing to list; an empty path would
    // name the working folder.
    if (juce::File::isAbsolutePath (root))
        for (const auto& folder : juce::File (root).findChildFiles (juce::File::findDirectories, false, "*"))
            names.add (folder.getFileName());
    names.sort (true);

    presetBanks.clear();
    presetBanks.push_back ({ PresetMenu::userPresetBaseId, userFolderName, {}, {} });

    // Ids are 32-bit: past the last whole id span a further bank would overflow them.
    constexpr int maxBanks = std::numeric_limits<int>::max() / PresetMenu::bankIdStep;
    int k = 1;
    for (const auto& name : names)
        if (name != userFolderName && k <= maxBanks)
            presetBanks.push_back ({ PresetMenu::bankIdStep * k++, name, {}, {} });
}

int EngineState::findBankId (const juce::String& bankName) const
{
    for (const auto& bank : presetBanks)
        if (bank.name == bankName)
            return bank.id;
    return -1;
}

juce::String EngineState::getBankName (int menuId) const
{
    const int base = (menuId / PresetMenu::bankIdStep) * PresetMenu::bankIdStep;
    if (base == 0)
        return menuId >= PresetMenu::userPresetBaseId ? userFolderName : juce::String();

    for (const auto& bank : presetBanks)
        if (bank.id == base)
            return bank.name;
    return {};
}

} // namespace corvantis
