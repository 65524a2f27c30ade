// The window on a real display: closing it while a drag, a menu or the Save As dialog is open.
// ctest runs these on a private Xvfb display (tests/ui/with-xvfb.sh); without a display they skip.

#include "EditorTestSupport.h"
#include "PresetTexts.h"
#include "ScopedHome.h"
#include "support/DisplaySupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

TEST_F (EditorWindow, PresetsThroughTheButtonsAndTheRealMenu)
{
    // A user folder after a bad day, under a HOME of its own: Alpha (DECAY 13), Beta (0 bytes), Gamma (random bytes).
    ScopedHome home;
    const auto userFolder = home.folder / ".config" / "Corvantis" / "User";
    std::filesystem::create_directories (userFolder);
    std::ofstream (userFolder / "Alpha.CorvantisPreset", std::ios::binary) << presettexts::withValue ("dk", "13.0");
    std::ofstream (userFolder / "Beta.CorvantisPreset", std::ios::binary);
    {
        std::ofstream gamma (userFolder / "Gamma.CorvantisPreset", std::ios::binary);
        juce::Random random (21);
        for (int i = 0; i < 4096; ++i)
            gamma.put (static_cast<char> (random.nextInt (256)));
    }
    rig->close();
    rig->open();
    auto& editor = *rig->editor;
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    runMessageLoop (100);
    auto& box = editor.presetBox;
    auto& processor = *rig->processor;

    auto expectPlaying = [&] (const char* name, float decay, int mark)
    {
        EXPECT_EQ (box.getText(), name);
        EXPECT_EQ (processor.presetName, name);
        EXPECT_EQ (plainValue (processor, decayId), decay);
        EXPECT_EQ (processor.presetChanged.load(), mark);
    };
    // Opens the box's own menu, moves down from the highlighted (selected) item and picks, by keys.
    auto pickFromMenu = [&] (int downPresses)
    {
        box.showPopup();
        runMessageLoop (200);
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr) << "the menu is open";
        for (int i = 0; i < downPresses; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoop (200);
    };
    auto userWasTold = [] (const char* title)
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        const bool told = alert != nullptr && alert->getName() == title;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoop (100);
        return told;
    };

    // From Default, previous twice: Classic, then past Gamma and Beta to Alpha, without a word.
    editor.previousPresetButton.triggerClick();
    runMessageLoop (100);
    EXPECT_EQ (box.getText(), "Classic");
    editor.previousPresetButton.triggerClick();
    runMessageLoop (100);
    expectPlaying ("Alpha", 13.0f, 0);
    EXPECT_EQ (openModalWindows(), 0);

    // Beta and then Gamma picked from the menu: refused, the user is told, Alpha still plays.
    pickFromMenu (1);
    expectPlaying ("Alpha", 13.0f, 0);
    EXPECT_TRUE (userWasTold ("Preset not loaded")) << "Beta";
    pickFromMenu (2);
    expectPlaying ("Alpha", 13.0f, 0);
    EXPECT_TRUE (userWasTold ("Preset not loaded")) << "Gamma";

    // A knob moved, then Alpha picked again: its values are back and the mark is gone.
    editor.decayKnob.setValue (70.0, juce::sendNotificationSync);
    runMessageLoop (100);
    expectPlaying ("Alpha", 70.0f, 1);
    EXPECT_EQ (editor.changedMarker.getText(), "*");
    pickFromMenu (0);
    expectPlaying ("Alpha", 13.0f, 0);
    EXPECT_EQ (editor.changedMarker.getText(), " ");
    EXPECT_EQ (openModalWindows(), 0);

    rig->close();
    runMessageLoop (100);
}
