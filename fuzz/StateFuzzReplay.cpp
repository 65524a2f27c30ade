// Feeds every file of the given folders (or the given files) to the fuzz entry point once.
// Built with any compiler, so the seed corpus replays in the ordinary test run.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>


extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char** argv)
{
    juce::Array<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, false));
        else if (path.existsAsFile())
            inputs.add (path);
    }

    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no corpus files found\n");
        return 1;
    }

    for (const auto& file : inputs)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        std::printf ("%s (%d bytes)\n", file.getFileName().toRawUTF8(), static_cast<int> (bytes.getSize()));
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("replayed %d files\n", inputs.size());
    return 0;
}
