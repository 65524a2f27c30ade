#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>


int main (int argc, char** argv)
{
    // The plug-in keeps preset folders under HOME: give it a scratch one, never the developer's own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantis-host-home", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // Plug-in instances are created and their state is moved on this thread, the host's message thread.
        juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
