// Renders the plug-in's window without a display into a PNG file.
// Usage: CorvantisEditorShot <out.png> [width height [A B C D]]   (default 600 775, the default selectors)
// A to D name the algorithms of the four selectors, for example "CLEAN CRUSH" "WHITE NOISE" SHIMDOWN CELL.

#include "editor/GenericEditor.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

using namespace corvantis;

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 4 && argc != 8)
    {
        std::cerr << "usage: " << argv[0] << " <out.png> [width height [A B C D]]\n";
        return 2;
    }

    int algorithms[4] { -1, -1, -1, -1 };
    for (int i = 0; argc == 8 && i < 4; ++i)
    {
        algorithms[i] = algorithmNames.indexOf (argv[4 + i]);
        if (algorithms[i] < 0)
        {
            std::cerr << "no algorithm named " << argv[4 + i] << "\n";
            return 2;
        }
    }

    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int width = argc >= 4 ? std::atoi (argv[2]) : editorMaxWidth;
    const int height = argc >= 4 ? std::atoi (argv[3]) : editorMaxHeight;

    // The processor installs preset folders under HOME: keep the user's own folder untouched.
    const auto home = juce::File::createTempFile ("corvantis-shot-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        UvoProcessor processor;
        for (int i = 0; i < 4; ++i)
            if (auto* selector = processor.apvts.getParameter (algorithmIds[i]); selector != nullptr && algorithms[i] >= 0)
                selector->setValueNotifyingHost (selector->convertTo0to1 (static_cast<float> (algorithms[i])));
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
