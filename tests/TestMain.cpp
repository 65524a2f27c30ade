#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>


int main (int argc, char** argv)
{
    // Every processor installs presets under HOME: give the whole run a fresh one, never the developer's.
    std::string homeTemplate = (std::filesystem::temp_directory_path() / "corvantis-tests-XXXXXX").string();
    if (mkdtemp (homeTemplate.data()) == nullptr)
        return 1;
    setenv ("HOME", homeTemplate.c_str(), 1);

    int result = 0;
    {
        // Parameter trees and processors expect the framework's message manager to exist.
        juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (homeTemplate, ignored);
    return result;
}
