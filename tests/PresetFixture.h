#pragma once

// A processor with its preset folders under a fresh HOME and a preset box, without a window.

#include "ScopedHome.h"
#include "presets/PresetMenu.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
// The framework's own message-queue step (Linux and Windows builds).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace corvantis
{

/** Delivers the messages posted so far; this build permits no modal loops, so runDispatchLoopUntil is not there. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (home.folder.empty());
        processor = std::make_unique<UvoProcessor>();
        rebuildMenu();
    }

    void TearDown() override { processor.reset(); }

    std::filesystem::path root() const { return home.folder / ".config" / "Corvantis"; }
    std::filesystem::path user() const { return root() / "User"; }

    void rebuildMenu()
    {
        PresetMenu::buildPresetMenu (*processor, box);
        PresetMenu::selectCurrentPreset (*processor, box);
    }

    /** Picks an item as the user would and runs the box's change handler; what the user is told goes to toldUser. */
    bool pick (int id)
    {
        box.setSelectedId (id, juce::dontSendNotification);
        return PresetMenu::onPresetSelected (*processor, box, [this] { ++saveAsCalls; }, [this] (const juce::String& why) { toldUser.add (why); });
    }

    int idOf (const juce::String& title, const juce::String& bank)
    {
        return PresetMenu::findPresetItemId (*processor, box, title, bank);
    }

    float value (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void setValue (const juce::String& id, float plain)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    std::map<std::string, float> parameterValues() const
    {
        std::map<std::string, float> values;
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->paramID.toStdString()] = value (ranged->paramID);
        return values;
    }

    /** Every item with an id, in the box's flat order. */
    std::vector<std::pair<int, std::string>> menuItems()
    {
        std::vector<std::pair<int, std::string>> items;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
            if (it.getItem().itemID != 0)
                items.emplace_back (it.getItem().itemID, it.getItem().text.toStdString());
        return items;
    }

    static void writeBytes (const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories (path.parent_path());
        std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string readBytes (const std::filesystem::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    ScopedHome home;
    std::unique_ptr<UvoProcessor> processor;
    juce::ComboBox box;
    int saveAsCalls = 0;
    juce::StringArray toldUser;
};

} // namespace corvantis
