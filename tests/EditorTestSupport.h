#pragma once

// Shared helpers of the editor and look-and-feel tests: a processor with its window, rendering
// without a display, synthesized drags and the message loop.

#include "EngineTestSupport.h"
#include "editor/GenericEditor.h"
#include "presets/PresetMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
// The framework's own step of its message loop (the build has no modal loops to call instead).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace corvantis
{

namespace editortest
{
/** A processor and a window on it, constructed directly as the wrapper would; the window goes first. */
struct EditorRig
{
    EditorRig() : processor (enginetest::makeProcessor()) { open(); }
    ~EditorRig() { editor.reset(); }

    void open() { editor = std::make_unique<GenericEditor> (*processor, processor->apvts); }
    void close() { editor.reset(); }

    std::unique_ptr<UvoProcessor> processor;
    std::unique_ptr<GenericEditor> editor;
};

/** The component drawn with its children, as the window would show it. */
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** A picture of one colour, standing in for an embedded picture so that pixels can be read back. */
inline juce::Image flatImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A drag event at (x, y) relative to the editor, as the framework hands it to mouseDrag. */
inline juce::MouseEvent dragAt (juce::Component& component, int x, int y)
{
    const juce::Point<float> position (static_cast<float> (x), static_cast<float> (y));
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, true);
}

/** Runs the message loop for a while, so that asynchronous notifications and clicks are delivered. */
inline void runMessageLoop (int milliseconds = 50)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Delivers every message already waiting, such as the slider's asynchronous change notification. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

inline float plainValue (UvoProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
} // namespace editortest

} // namespace corvantis
