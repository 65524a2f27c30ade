// The module's window opened through the framework's VST3 hosting, as a DAW opens it. Needs a
// display: ctest runs these under Xvfb (tests/ui/with-xvfb.sh).

#include "../support/DisplaySupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace corvantis;

namespace juce
{
// One step of the framework's message loop (the build has no modal loops to call instead).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const juce::String bundlePath = juce::File (CORVANTIS_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();

void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** Runs the loop until the condition holds or the time is up. */
template <typename Condition>
bool waitFor (Condition condition, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        runMessageLoop (10);
    return condition();
}

using displaysupport::handleXErrorsAsADesktopHostDoes;

/** The module's own state block (binary, with its XML inside): the host wraps it in base 64 under "IComponent". */
std::string moduleStateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock block;
    block.fromBase64Encoding (component->getAllSubText());
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** The window size the module stored (the size its window was last laid out at), or 0 x 0. */
juce::Point<int> moduleStoredSize (juce::AudioPluginInstance& instance)
{
    const auto text = moduleStateText (instance);
    auto read = [&text] (const std::string& key)
    {
        const auto at = text.find (key + "=\"");
        return at == std::string::npos ? 0 : std::atoi (text.c_str() + at + key.size() + 2);
    };
    return { read ("sizeX"), read ("sizeY") };
}
} // namespace

TEST (Vst3HostWindow, OpenResizeCloseTenTimes)
{
    if (juce::String (std::getenv ("DISPLAY")).isEmpty())
        GTEST_SKIP() << "no display";

    handleXErrorsAsADesktopHostDoes();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    ASSERT_FALSE (found.isEmpty()) << "no VST3 plug-in found in " << bundlePath;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        runMessageLoop (100);

        // The module's own window asks for 600 x 775.
        EXPECT_TRUE (waitFor ([&] { return window->getWidth() == 600 && window->getHeight() == 775; }))
            << window->getWidth() << " x " << window->getHeight();

        window->setSize (400, 516);
        // The module's constrainer keeps 600:775, so the height may come out one pixel taller.
        EXPECT_TRUE (waitFor ([&] { return moduleStoredSize (*instance).x == 400; }))
            << "the module's window took the small size: " << moduleStoredSize (*instance).toString() << ", host window "
            << window->getBounds().toString();
        EXPECT_NEAR (moduleStoredSize (*instance).y, 516, 1);
        EXPECT_EQ (window->getWidth(), 400);

        window->setSize (600, 775);
        EXPECT_TRUE (waitFor ([&] { return moduleStoredSize (*instance) == juce::Point<int> (600, 775); }))
            << "and the full size again: " << moduleStoredSize (*instance).toString();

        window.reset();
        runMessageLoop (50);
    }

    instance.reset();
    runMessageLoop (100);
}
