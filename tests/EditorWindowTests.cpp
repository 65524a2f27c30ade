// The window on a real display: closing it while a drag, a menu or the Save As dialog is open.
// ctest runs these on a private Xvfb display (tests/ui/with-xvfb.sh); without a display they skip.

#include "EditorTestSupport.h"
#include "support/DisplaySupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvantis;

using namespace editortest;

namespace
{
using displaysupport::handleXErrorsAsADesktopHostDoes;

int openModalWindows()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::String (std::getenv ("DISPLAY")).isEmpty())
            GTEST_SKIP() << "no display";
        handleXErrorsAsADesktopHostDoes();

        rig = std::make_unique<EditorRig>();
        rig->editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        rig->editor->setVisible (true);
        runMessageLoop (200);
        ASSERT_NE (rig->editor->getPeer(), nullptr);
    }

    void TearDown() override
    {
        if (rig == nullptr)
            return;
        rig.reset();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoop (100);
    }

    /** A mouse event at a point of the editor, delivered through its window as the platform does. */
    void mouse (juce::Point<int> position, bool buttonDown)
    {
        static juce::int64 time = 0;
        time += 20;
        rig->editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                                  buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                                  juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis() + time);
        runMessageLoop (20);
    }

    /** Lets go of the mouse on a window of its own, after the editor has gone with the button held. */
    static void releaseMouseElsewhere()
    {
        juce::Component other;
        other.setSize (50, 50);
        other.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        other.setVisible (true);
        runMessageLoop (50);
        other.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 10.0f, 10.0f }, juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        runMessageLoop (50);
    }

    std::unique_ptr<EditorRig> rig;
};
} // namespace

TEST_F (EditorWindow, ClosingDuringAKnobDrag)
{
    auto& knob = rig->editor->decayKnob;
    const auto start = knob.getBounds().getCentre().withY (knob.getY() + 60);
    const double before = knob.getValue();

    mouse (start, false);
    mouse (start, true);
    mouse (start.translated (0, -20), true);
    mouse (start.translated (0, -40), true);
    EXPECT_GT (knob.getValue(), before) << "the drag reached the knob";

    rig->close();
    runMessageLoop (100);
    releaseMouseElsewhere();
}

TEST_F (EditorWindow, ClosingDuringAPadDrag)
{
    render (*rig->editor);
    const float before = plainValue (*rig->processor, blendXId);

    mouse ({ 300, 420 }, false);
    mouse ({ 300, 420 }, true);
    mouse ({ 200, 420 }, true);
    mouse ({ 180, 420 }, true);
    EXPECT_LT (plainValue (*rig->processor, blendXId), before) << "the drag moved X";

    rig->close();
    runMessageLoop (100);
    releaseMouseElsewhere();
}

TEST_F (EditorWindow, ClosingWithAMenuOpen)
{
    for (bool presetMenu : { false, true })
    {
        SCOPED_TRACE (presetMenu ? "preset menu" : "algorithm menu");
        auto& box = presetMenu ? rig->editor->presetBox : rig->editor->algorithmBoxes[0];
        box.showPopup();
        runMessageLoop (200);
        EXPECT_GT (openModalWindows(), 0) << "the menu is open";

        rig->close();
        runMessageLoop (200);
        EXPECT_EQ (openModalWindows(), 0) << "the menu went with the window";

        rig->open();
        rig->editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        rig->editor->setVisible (true);
        runMessageLoop (100);
    }
}

TEST_F (EditorWindow, ClosingWithTheSaveAsDialogOpen)
{
    // The framework's own dialog, so that it opens on any machine; its answer would go to the editor.
    auto chooser = std::make_unique<juce::FileChooser> ("Enter file name to save", juce::File(), "*.CorvantisPreset", false);
    rig->editor->launchSaveChooser (std::move (chooser));
    runMessageLoop (300);
    EXPECT_GT (openModalWindows(), 0) << "the dialog is open";

    rig->close();
    runMessageLoop (300);
    EXPECT_EQ (openModalWindows(), 0) << "the dialog went with the window";
}

TEST_F (EditorWindow, SaveWithoutADialogTellsTheUserAndSurvivesClosing)
{
    // Until a Save As dialog can be made (no user folder), the button explains why instead.
    juce::String whyNot;
    if (PresetMenu::createSaveChooser (*rig->processor, whyNot) != nullptr)
        GTEST_SKIP() << "a Save As dialog can be made here";

    rig->editor->saveButton.triggerClick();
    runMessageLoop (300);
    EXPECT_GT (openModalWindows(), 0) << "a message box is shown";

    rig->close();
    runMessageLoop (200);
}
