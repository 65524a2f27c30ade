// Renders the plug-in's window without a display into a PNG file.
// Usage: CorvantisEditorShot <out.png> [width height]   (default 600 775)

#include "editor/GenericEditor.h"
#include "processor/UvoProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

using namespace corvantis;

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " <out.png> [width height]\n";
        return 2;
    }

    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int width = argc == 4 ? std::atoi (argv[2]) : editorMaxWidth;
    const int height = argc == 4 ? std::atoi (argv[3]) : editorMaxHeight;

    // The processor installs preset folders under HOME: keep the user's own folder untouched.
    const auto home = juce::File::createTempFile ("corvantis-shot-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        UvoProcessor processor;
        {
            GenericEditor editor (processor, processor.apvts);
            editor.setSize (width, height);
            const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

            output.deleteFile();
            juce::FileOutputStream stream (output);
            juce::PNGImageFormat png;
            if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
            {
                std::cerr << "cannot write " << output.getFullPathName() << "\n";
                result = 1;
            }
            else
            {
                std::cout << output.getFullPathName() << ": " << picture.getWidth() << " x " << picture.getHeight() << "\n";
            }
        }
    }

    home.deleteRecursively();
    return result;
}
