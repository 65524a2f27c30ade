/*
 * Tests the plug-in editor through EditorRig, which holds a processor and an editor that can be
 * closed and reopened. The tests cover widget bounds at the default and scaled sizes, limits on
 * the window size and how the size is kept in the processor, and the XY pad's geometry, drawing
 * and drag mapping. They also cover the preset-changed marker's timer and the two-way binding
 * between widgets and parameters. Pad tests render before dragging, because padHitArea stays empty
 * until the first unbypassed paint. Button clicks and asynchronous notifications reach the
 * parameters only after runMessageLoop or deliverPendingMessages.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvantis;

using namespace editortest;
using enginetest::setPlain;

namespace
{
using R = juce::Rectangle<int>;

// One expected-bounds row; the name is streamed into the failure message so a mismatch says which
// widget moved.
struct ChildBounds
{
    const char* name;
    juce::Component* child;
    R expected;
};

// Uses EXPECT rather than ASSERT, so one misplaced widget does not hide failures in the rows after
// it.
void expectBounds (std::initializer_list<ChildBounds> rows)
{
    for (const auto& row : rows)
        EXPECT_EQ (row.child->getBounds(), row.expected) << row.name;
}
} // namespace

// At the default 600x775 size uiScale is exactly 1, so these rectangles are the unscaled layout
// that the scaled tests below multiply.
TEST (EditorLayout, TableAt600x775)
{
    EditorRig rig;
    auto& e = *rig.editor;
    ASSERT_EQ (e.getWidth(), 600);
    ASSERT_EQ (e.getHeight(), 775);
    EXPECT_EQ (e.uiScale, 1.0f);

    expectBounds ({
        { "bypass", &e.bypassButton, R (23, 10, 79, 30) },
        { "X-MIX", &e.mixKnob, R (29, 79, 142, 183) },
        { "DECAY", &e.decayKnob, R (217, 67, 166, 196) },
        { "WARP", &e.warpKnob, R (429, 79, 142, 183) },
        { "mix lock", &e.mixLockButton, R (64, 228, 16, 16) },
        { "HPF", &e.highPassKnob, R (40, 596, 120, 150) },
        { "LEVEL", &e.levelKnob, R (240, 596, 120, 150) },
        { "LPF", &e.lowPassKnob, R (440, 596, 120, 150) },
        { "selector A", &e.algorithmBoxes[0], R (25, 284, 125, 25) },
        { "selector B", &e.algorithmBoxes[1], R (450, 284, 125, 25) },
        { "selector C", &e.algorithmBoxes[2], R (450, 540, 125, 25) },
        { "selector D", &e.algorithmBoxes[3], R (25, 540, 125, 25) },
        { "previous A", &e.previousAlgorithmButtons[0], R (25, 314, 18, 13) },
        { "previous B", &e.previousAlgorithmButtons[1], R (539, 314, 18, 13) },
        { "previous C", &e.previousAlgorithmButtons[2], R (539, 522, 18, 13) },
        { "previous D", &e.previousAlgorithmButtons[3], R (25, 522, 18, 13) },
        { "next A", &e.nextAlgorithmButtons[0], R (43, 314, 18, 13) },
        { "next B", &e.nextAlgorithmButtons[1], R (557, 314, 18, 13) },
        { "next C", &e.nextAlgorithmButtons[2], R (557, 522, 18, 13) },
        { "next D", &e.nextAlgorithmButtons[3], R (43, 522, 18, 13) },
        { "X box", &e.padXSlider, R (70, 412, 60, 25) },
        { "Y box", &e.padYSlider, R (470, 412, 60, 25) },
        { "preset box", &e.presetBox, R (150, 749, 300, 25) },
        { "previous preset", &e.previousPresetButton, R (50, 748, 25, 27) },
        { "next preset", &e.nextPresetButton, R (75, 748, 25, 27) },
        { "save", &e.saveButton, R (450, 748, 50, 27) },
        { "random", &e.randomButton, R (500, 748, 50, 27) },
        { "marker", &e.changedMarker, R (25, 745, 40, 40) },
    });

    // All six rotary knobs share one text-box setup: at scale 1 the box is 60x20, sits below the
    // knob and can be typed into.
    for (auto* knob : { &e.mixKnob, &e.decayKnob, &e.warpKnob, &e.highPassKnob, &e.levelKnob, &e.lowPassKnob })
    {
        EXPECT_EQ (knob->getTextBoxWidth(), 60);
        EXPECT_EQ (knob->getTextBoxHeight(), 20);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob->isTextBoxEditable());
    }
}

TEST (EditorLayout, ScalesAt400x516AndHalvesGoAwayFromZero)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // At the smallest scale, 2/3, DECAY's 217, 67, 166, 196 become 144.67, 44.67, 110.67, 130.67,
    // which round to 145, 45, 111, 131. The text box goes from 60x20 to 40x13.33, which gives
    // 40x13.
    e.setSize (400, 516);
    EXPECT_EQ (e.uiScale, 400.0f / 600.0f);
    expectBounds ({
        { "DECAY", &e.decayKnob, R (145, 45, 111, 131) },
        { "X-MIX", &e.mixKnob, R (19, 53, 95, 122) },
        { "WARP", &e.warpKnob, R (286, 53, 95, 122) },
        { "marker", &e.changedMarker, R (17, 497, 26, 26) },
    });
    EXPECT_EQ (e.decayKnob.getTextBoxWidth(), 40);
    EXPECT_EQ (e.decayKnob.getTextBoxHeight(), 13);
    // setSize also writes the new size into the processor's editorWidth and editorHeight, and the
    // reopening test depends on that.
    EXPECT_EQ (rig.processor->editorWidth, 400);
    EXPECT_EQ (rig.processor->editorHeight, 516);

    // At width 450 a 30-pixel height is 22.5, which becomes 23.
    e.setSize (450, 581);
    // 450/600 is 0.75. The bypass bounds 23, 10, 79, 30 become 17.25, 7.5, 59.25, 22.5, and both
    // halves round up, giving 17, 8, 59, 23.
    EXPECT_EQ (e.uiScale, 0.75f);
    EXPECT_EQ (e.bypassButton.getBounds(), R (17, 8, 59, 23));
    EXPECT_EQ (GenericEditor::scaledValue (30, 0.75f), 23);
    // Negative halves round away from zero as well, so -22.5 becomes -23, not -22.
    EXPECT_EQ (GenericEditor::scaledValue (-30, 0.75f), -23);

    // X-MIX and WARP share one size at every width the window takes.
    for (int width = 400; width <= 600; ++width)
    {
        // Each height keeps the 600:775 aspect. ASSERT stops at the first width where the two side
        // knobs differ, so the log shows one failure rather than two hundred.
        e.setSize (width, juce::roundToInt (width * 775.0 / 600.0));
        ASSERT_EQ (e.mixKnob.getBounds().getWidth(), e.warpKnob.getBounds().getWidth()) << width;
        ASSERT_EQ (e.mixKnob.getBounds().getHeight(), e.warpKnob.getBounds().getHeight()) << width;
    }
}

TEST (EditorLayout, SizeSurvivesClosingAndReopening)
{
    EditorRig rig;
    // 480/600 gives a scale of 0.8, and 620 is exactly 775 times 0.8.
    rig.editor->setSize (480, 620);
    // After close the size is read from the processor, and the reopened editor must take it back
    // from there.
    rig.close();
    EXPECT_EQ (rig.processor->editorWidth, 480);
    EXPECT_EQ (rig.processor->editorHeight, 620);

    rig.open();
    auto& e = *rig.editor;
    EXPECT_EQ (e.getWidth(), 480);
    EXPECT_EQ (e.getHeight(), 620);
    EXPECT_EQ (e.uiScale, 0.8f);
    // 217, 67, 166, 196 times 0.8: 173.6, 53.6, 132.8, 156.8.
    EXPECT_EQ (e.decayKnob.getBounds(), R (174, 54, 133, 157));
    // The 60-pixel text box at 0.8 is 48.
    EXPECT_EQ (e.decayKnob.getTextBoxWidth(), 48);
}

TEST (EditorLayout, UntrustedSizesAreHeldToTheWindowLimits)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    // Covers zero, negative, huge, a zero width with a valid height, and a height that breaks the
    // aspect ratio.
    const Case cases[] {
        { "zero", 0, 0 },
        { "negative", -300, -400 },
        { "giant", 100000, 100000 },
        { "width only", 0, 775 },
        { "wrong aspect", 600, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A size stored in the processor by anything but the state code...
        auto processor = enginetest::makeProcessor();
        processor->editorWidth = c.width;
        processor->editorHeight = c.height;
        // The editor is built after the fields are set, so its constructor sees the raw values and
        // must clamp them itself.
        GenericEditor editor (*processor, processor->apvts);
        EXPECT_GE (editor.getWidth(), editorMinWidth);
        EXPECT_LE (editor.getWidth(), editorMaxWidth);

        // ...and one handed to the window directly.
        editor.setSize (c.width, c.height);
        const auto stored = juce::Point<int> (processor->editorWidth, processor->editorHeight);
        // The processor stores what limitEditorSize makes of the request, not the request itself.
        EXPECT_EQ (stored, limitEditorSize (c.width, c.height));
        // Scales from 2/3 to 1 correspond to window widths from 400 to 600.
        EXPECT_GE (editor.uiScale, 400.0f / 600.0f);
        EXPECT_LE (editor.uiScale, 1.0f);
        // The drag table's values divide pixel offsets by padWidth - 1 (254 at full size), so this
        // must stay positive.
        EXPECT_GT (editor.padWidth - 1.0f, 0.0f);
        // 111 and 166 are DECAY's widths at the smallest and the full scale.
        EXPECT_GE (editor.decayKnob.getWidth(), 111);
        EXPECT_LE (editor.decayKnob.getWidth(), 166);

        // Painting draws the background at that size, whatever size the component was given.
        editor.backgroundImage = flatImage (600, 775, juce::Colours::red);
        // The canvas is larger than any window size, so pixels just past the stored size can be
        // checked for transparency.
        juce::Image canvas (juce::Image::ARGB, 700, 900, true);
        {
            juce::Graphics g (canvas);
            editor.paint (g);
        }
        const int w = stored.x, h = stored.y;
        // Red just inside the stored width and height and transparency just past them show that
        // the 600x775 image is drawn scaled to the stored size.
        EXPECT_EQ (canvas.getPixelAt (w - 2, 1), juce::Colours::red);
        EXPECT_EQ (canvas.getPixelAt (1, h - 2), juce::Colours::red);
        EXPECT_EQ (canvas.getPixelAt (w + 1, 1).getAlpha(), 0);
        EXPECT_EQ (canvas.getPixelAt (1, h + 1).getAlpha(), 0);
    }
}

TEST (EditorLayout, MonoToggleHasNoSizeInThePlugInButKeepsTheSwitch)
{
    auto processor = enginetest::makeProcessor();
    processor->monoIn = true;
    GenericEditor editor (*processor, processor->apvts);

    // The button is visible but has empty bounds only outside the standalone app, so the test
    // requires plug-in mode.
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());
    EXPECT_TRUE (editor.monoInButton.isVisible());
    EXPECT_TRUE (editor.monoInButton.getBounds().isEmpty());
    EXPECT_TRUE (editor.monoInButton.getToggleState());

    // A click (which the plug-in's window can never deliver) changes the processor's switch only.
    editor.monoInButton.triggerClick();
    // The processor's switch changes only once the message loop has run.
    runMessageLoop();
    EXPECT_FALSE (processor->monoIn.load());
}

//==============================================================================
namespace
{
/** An editor whose background is flat black, so that the pad's own pixels can be read back. */
struct PadRig : EditorRig
{
    PadRig()
    {
        editor->backgroundImage = flatImage (600, 775, juce::Colours::black);
        editor->bypassedBackgroundImage = flatImage (600, 775, juce::Colours::black);
    }

    // Sets the pad's values through the parameters, as the host would, rather than through the
    // widgets.
    void setXY (float x, float y)
    {
        setPlain (*processor, blendXId, x);
        setPlain (*processor, blendYId, y);
    }

    float x() { return plainValue (*processor, blendXId); }
    float y() { return plainValue (*processor, blendYId); }
    /** A drag, and the value boxes' notifications that carry it to the parameters. */
    void drag (int px, int py)
    {
        editor->mouseDrag (dragAt (*editor, px, py));
        deliverPendingMessages();
    }
};

// Loose thresholds accept antialiased stroke and dot pixels without demanding an exact colour.
bool isOrange (juce::Colour c) { return c.getRed() > 100 && c.getGreen() > 40 && c.getBlue() < 40; }
bool isWhite (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }
bool isBlack (juce::Colour c) { return c.getRed() < 10 && c.getGreen() < 10 && c.getBlue() < 10; }
} // namespace

TEST (EditorPad, GeometryCrosshairAndDotAt600)
{
    PadRig rig;
    auto& e = *rig.editor;
    // At scale 1 the pad spans x 172 to 427 and y 297 to 552, with a 64-pixel margin around it.
    EXPECT_EQ (e.padX, 172.0f);
    EXPECT_EQ (e.padY, 297.0f);
    EXPECT_EQ (e.padWidth, 255.0f);
    EXPECT_EQ (e.padHeight, 255.0f);
    EXPECT_EQ (e.padMargin, 64.0f);
    EXPECT_TRUE (e.padHitArea.isEmpty()) << "the hit area waits for the first unbypassed paint";

    rig.setXY (50.0f, 50.0f);
    const auto image = render (e);
    // The hit area is the pad grown by the margin on every side: 172 - 64 = 108, 297 - 64 = 233,
    // and 255 + 2 * 64 = 383.
    EXPECT_EQ (e.padHitArea, R (108, 233, 383, 383));
    // At 50 percent the dot is 127 pixels into the pad, half of 254.
    EXPECT_EQ (e.dotX, 127.0f);
    EXPECT_EQ (e.dotY, 127.0f);

    // The vertical stroke is centred on x 299 from y 297 to 552, the horizontal one on y 424 from
    // x 172 to 427; a 1-pixel stroke on a whole coordinate covers the two pixels beside it.
    for (int y : { 300, 350, 400, 450, 500, 550 })
        EXPECT_TRUE (isOrange (image.getPixelAt (298, y)) && isOrange (image.getPixelAt (299, y))) << "vertical at y " << y;
    for (int x : { 175, 220, 260, 340, 380, 425 })
        EXPECT_TRUE (isOrange (image.getPixelAt (x, 423)) && isOrange (image.getPixelAt (x, 424))) << "horizontal at x " << x;
    // These probe points lie a few pixels beyond the pad's edges on the stroke lines, so the
    // strokes stop at the pad.
    EXPECT_TRUE (isBlack (image.getPixelAt (299, 290))) << "the vertical stroke starts at the pad's top";
    EXPECT_TRUE (isBlack (image.getPixelAt (299, 556))) << "and ends at its bottom";
    EXPECT_TRUE (isBlack (image.getPixelAt (166, 424))) << "the horizontal stroke starts at the pad's left edge";
    EXPECT_TRUE (isBlack (image.getPixelAt (432, 424))) << "and ends at its right edge";
    // A point off both strokes and away from the dot stays background.
    EXPECT_TRUE (isBlack (image.getPixelAt (320, 380)));

    // The dot fills the circle in (293, 418, 11, 11).
    EXPECT_TRUE (isWhite (image.getPixelAt (298, 423)));
    // Both probes lie inside the dot, and the next two lie just outside its corners.
    EXPECT_TRUE (isWhite (image.getPixelAt (295, 421)));
    EXPECT_FALSE (isWhite (image.getPixelAt (292, 417)));
    EXPECT_FALSE (isWhite (image.getPixelAt (305, 430)));
}

TEST (EditorPad, DragTableAt600)
{
    struct Case
    {
        const char* name;
        int x, y;
        float expectedX, expectedY;
    };
    // Y is inverted, so the bottom-left corner (172, 552) gives 0, 0 and 426 = 172 + 254 gives
    // 100. Points in the margin clamp to the nearest pad edge. The centre offset of 127 gives 127
    // / 254 * 100 = 50.
    const Case cases[] {
        { "bottom-left corner", 172, 552, 0.0f, 0.0f },
        { "top-right corner", 426, 297, 100.0f, 100.0f },
        { "centre", 299, 424, 127.0f * 100.0f / 254.0f, 127.0f * 100.0f / 254.0f },
        { "margin left of the pad", 120, 424, 0.0f, 50.0f },
        { "margin right of the pad", 480, 424, 100.0f, 50.0f },
        { "margin above the pad", 299, 250, 127.0f * 100.0f / 254.0f, 100.0f },
        { "margin below the pad", 299, 600, 127.0f * 100.0f / 254.0f, 0.0f },
        { "hit area's top-left pixel", 108, 233, 0.0f, 100.0f },
        { "hit area's bottom-right pixel", 490, 615, 100.0f, 0.0f },
    };

    PadRig rig;
    // The render sets padHitArea; without it every drag below would be ignored.
    render (*rig.editor);
    for (const auto& c : cases)
    {
        // Resets to values that no case expects before each drag, so a drag that did nothing
        // fails.
        rig.setXY (33.0f, 66.0f);
        rig.drag (c.x, c.y);
        EXPECT_NEAR (rig.x(), c.expectedX, 1e-4f) << c.name;
        EXPECT_NEAR (rig.y(), c.expectedY, 1e-4f) << c.name;
        // The X value box must show exactly the parameter's value after the drag.
        EXPECT_EQ (rig.editor->padXSlider.getValue(), static_cast<double> (rig.x())) << c.name;
    }

    // Just outside the hit area nothing moves.
    for (auto [x, y] : { std::pair { 107, 400 }, std::pair { 491, 400 }, std::pair { 300, 232 }, std::pair { 300, 616 } })
    {
        rig.setXY (33.0f, 66.0f);
        rig.drag (x, y);
        EXPECT_EQ (rig.x(), 33.0f) << x << ", " << y;
        EXPECT_EQ (rig.y(), 66.0f) << x << ", " << y;
    }
}

TEST (EditorPad, DragLeavingAndEnteringTheHitArea)
{
    PadRig rig;
    render (*rig.editor);
    rig.setXY (50.0f, 50.0f);

    // Starting outside: nothing until the drag enters the area. X and Y step by 0.01.
    rig.drag (40, 40);
    EXPECT_EQ (rig.x(), 50.0f);
    // Values step by 0.01, so the tolerance is half a step.
    rig.drag (172 + 51, 552 - 102);
    EXPECT_NEAR (rig.x(), 51.0f * 100.0f / 254.0f, 0.005f);
    EXPECT_NEAR (rig.y(), 101.0f * 100.0f / 254.0f, 0.005f);
    const float x = rig.x(), y = rig.y();

    // Leaving: the dot stays where the drag last was inside.
    rig.drag (560, 700);
    rig.drag (5, 5);
    EXPECT_EQ (rig.x(), x);
    EXPECT_EQ (rig.y(), y);
    EXPECT_NEAR (rig.editor->dotX, 51.0f, 1e-4f);
}

TEST (EditorPad, ClickWithoutMovementChangesNothing)
{
    PadRig rig;
    render (*rig.editor);
    rig.setXY (20.0f, 80.0f);
    // A down and an up with no mouseDrag between them must leave the pad's values untouched.
    auto click = dragAt (*rig.editor, 300, 400);
    rig.editor->mouseDown (click);
    rig.editor->mouseUp (click);
    EXPECT_EQ (rig.x(), 20.0f);
    EXPECT_EQ (rig.y(), 80.0f);
}

TEST (EditorPad, BypassedWindowIgnoresDragsUntilFirstUnbypassedPaint)
{
    PadRig rig;
    setPlain (*rig.processor, bypassId, 1.0f);
    ASSERT_TRUE (rig.editor->bypassButton.getToggleState());
    rig.setXY (50.0f, 50.0f);

    // A render while bypassed leaves the hit area unset, so even a point over the pad is ignored.
    render (*rig.editor);
    rig.drag (300, 400);
    EXPECT_EQ (rig.x(), 50.0f);
    EXPECT_TRUE (rig.editor->padHitArea.isEmpty());

    setPlain (*rig.processor, bypassId, 0.0f);
    // The first unbypassed render sets the area. (172, 552) is the bottom-left corner, so X
    // becomes 0.
    render (*rig.editor);
    rig.drag (172, 552);
    EXPECT_EQ (rig.x(), 0.0f);

    // Once known, the area stays live while bypassed.
    setPlain (*rig.processor, bypassId, 1.0f);
    rig.drag (426, 297);
    EXPECT_EQ (rig.x(), 100.0f);
}

TEST (EditorPad, FractionalScalesKeepTheValuesInRange)
{
    PadRig rig;
    for (int width : { 400, 450, 487, 533, 599 })
    {
        rig.editor->setSize (width, juce::roundToInt (width * 775.0 / 600.0));
        render (*rig.editor);
        const auto area = rig.editor->padHitArea;
        // Probes the top-right pixel, the bottom-left pixel and the centre. getRight and getBottom
        // are exclusive, hence the -1.
        for (auto [x, y] : { std::pair { area.getRight() - 1, area.getY() }, std::pair { area.getX(), area.getBottom() - 1 },
                             std::pair { area.getCentreX(), area.getCentreY() } })
        {
            rig.drag (x, y);
            EXPECT_GE (rig.x(), 0.0f) << width;
            EXPECT_LE (rig.x(), 100.0f) << width;
            EXPECT_GE (rig.y(), 0.0f) << width;
            EXPECT_LE (rig.y(), 100.0f) << width;
        }
    }
}

TEST (EditorPad, BackgroundFollowsBypass)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.backgroundImage = flatImage (600, 775, juce::Colours::red);
    e.bypassedBackgroundImage = flatImage (600, 775, juce::Colours::blue);

    // The top band right of the bypass toggle is not covered by any widget.
    EXPECT_EQ (render (e).getPixelAt (300, 30), juce::Colours::red);
    // Setting the bypass parameter flips the toggle and swaps the background at the next paint.
    setPlain (*rig.processor, bypassId, 1.0f);
    EXPECT_TRUE (e.bypassButton.getToggleState());
    const auto bypassed = render (e);
    EXPECT_EQ (bypassed.getPixelAt (300, 30), juce::Colours::blue);
    // The pad's centre shows plain background, so the pad is not drawn while bypassed.
    EXPECT_EQ (bypassed.getPixelAt (299, 424), juce::Colours::blue) << "no pad while bypassed";

    // A picture that did not decode draws nothing, not even the last good one; the widgets still paint.
    e.bypassedBackgroundImage = {};
    const auto undecoded = render (e);
    EXPECT_EQ (undecoded.getPixelAt (300, 30).getAlpha(), 0);
    EXPECT_EQ (undecoded.getPixelAt (299, 424).getAlpha(), 0);
    const auto toggle = e.bypassButton.getBounds();
    // Counts non-transparent pixels inside the toggle; more than a quarter of its area shows the
    // widget drew itself.
    int drawn = 0;
    for (int y = toggle.getY(); y < toggle.getBottom(); ++y)
        for (int x = toggle.getX(); x < toggle.getRight(); ++x)
            drawn += undecoded.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (drawn, toggle.getWidth() * toggle.getHeight() / 4) << "the bypass toggle";
}

//==============================================================================
TEST (EditorTimer, MarkerTransitions)
{
    struct Case
    {
        int changed, shown;
        const char* expected;
    };
    // "x" stands for whatever the marker showed before the tick.
    const Case cases[] {
        { 1, 0, "*" }, { 0, 1, " " },
        { 0, 0, "x" }, { 1, 1, "x" }, { 2, 2, "x" },
        { 2, 0, "x" }, { 2, 1, "x" }, { 0, 2, "x" }, { 1, 2, "x" },
    };

    EditorRig rig;
    for (const auto& c : cases)
    {
        // Resets the text to "x" before each case, so a tick that left it alone can be seen.
        rig.editor->changedMarker.setText ("x", juce::dontSendNotification);
        rig.processor->presetChanged.store (c.changed);
        rig.processor->presetChangedShown = c.shown;
        // The callback is called directly, so the result does not depend on timer timing.
        rig.editor->timerCallback();
        EXPECT_EQ (rig.editor->changedMarker.getText(), c.expected) << c.changed << " shown " << c.shown;
        // presetChangedShown follows presetChanged on every tick, whether or not the text changed.
        EXPECT_EQ (rig.processor->presetChangedShown, c.changed);
    }
}

TEST (EditorTimer, NewWindowShowsTheModifiedMarkAndFollowsParameterChanges)
{
    EditorRig rig;
    // A window opened on an unmodified preset starts with an empty marker.
    rig.processor->presetChanged.store (0);
    rig.processor->presetChangedShown = 0;
    // Reopening makes the constructor read presetChanged while it is 0, which gives an empty
    // marker.
    rig.close();
    rig.open();
    EXPECT_EQ (rig.editor->changedMarker.getText(), "");

    setPlain (*rig.processor, decayId, 12.0f);
    // A parameter change sets presetChanged synchronously; only the marker's text waits for the
    // timer.
    EXPECT_EQ (rig.processor->presetChanged.load(), 1);
    runMessageLoop (120);
    EXPECT_EQ (rig.editor->changedMarker.getText(), "*");

    rig.processor->presetChanged.store (0);
    runMessageLoop (120);
    EXPECT_EQ (rig.editor->changedMarker.getText(), " ");
}

//==============================================================================
TEST (EditorCallbacks, RandomRespectsMixLock)
{
    for (bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "MIX LOCK on" : "MIX LOCK off");
        EditorRig rig;
        auto& p = *rig.processor;
        // Each value is set before the click, so the test can see which ones Random changed.
        setPlain (p, mixLockId, locked ? 1.0f : 0.0f);
        setPlain (p, mixId, 37.25f);
        setPlain (p, decayId, 12.5f);
        setPlain (p, blendXId, 12.5f);

        rig.editor->randomButton.triggerClick();
        runMessageLoop();

        EXPECT_NE (plainValue (p, decayId), 12.5f);
        EXPECT_NE (plainValue (p, blendXId), 12.5f);
        if (locked)
            EXPECT_EQ (plainValue (p, mixId), 37.25f);
        else
            EXPECT_NE (plainValue (p, mixId), 37.25f);
        // Random never changes the lock switch itself.
        EXPECT_EQ (plainValue (p, mixLockId), locked ? 1.0f : 0.0f);
    }
}

TEST (EditorCallbacks, AlgorithmArrowsWrapAround)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& e = *rig.editor;

    for (int i = 0; i < numSelectors; ++i)
    {
        SCOPED_TRACE (algorithmIds[i]);
        // Choice index 0 appears as selector id 1, because ids are the index plus one.
        setPlain (p, algorithmIds[i], 0.0f);
        ASSERT_EQ (e.algorithmBoxes[i].getSelectedId(), 1);

        // Previous from the first item wraps to the last, index 11 (SILENCE). Next from there
        // wraps back to 0 (CELL).
        e.previousAlgorithmButtons[i].triggerClick();
        runMessageLoop();
        EXPECT_EQ (e.algorithmBoxes[i].getText(), "SILENCE");
        EXPECT_EQ (plainValue (p, algorithmIds[i]), 11.0f);

        e.nextAlgorithmButtons[i].triggerClick();
        runMessageLoop();
        EXPECT_EQ (e.algorithmBoxes[i].getText(), "CELL");
        EXPECT_EQ (plainValue (p, algorithmIds[i]), 0.0f);
    }
}

TEST (EditorCallbacks, TwoQuickClicksStepTwoItems)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& e = *rig.editor;
    setPlain (p, algorithmIds[2], 4.0f);

    // Both clicks are delivered before the selector's asynchronous notification.
    e.nextAlgorithmButtons[2].triggerClick();
    e.nextAlgorithmButtons[2].triggerClick();
    runMessageLoop();
    // 4 + 2 = 6: the second click steps from the item the selector already shows, not from the
    // parameter, which is still at 4.
    EXPECT_EQ (plainValue (p, algorithmIds[2]), 6.0f);

    // Three steps back from 6 give index 3, which the selector shows as id 4 before any message is
    // delivered.
    e.selectPreviousAlgorithm (2);
    e.selectPreviousAlgorithm (2);
    e.selectPreviousAlgorithm (2);
    EXPECT_EQ (e.algorithmBoxes[2].getSelectedId(), 4) << "the selector shows the new item at once";
    runMessageLoop();
    EXPECT_EQ (plainValue (p, algorithmIds[2]), 3.0f);

    // The arrows act on their own selector only.
    EXPECT_EQ (plainValue (p, algorithmIds[0]), 4.0f);
}

TEST (EditorCallbacks, ControlsAreBoundToTheirParameters)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& e = *rig.editor;

    struct Case
    {
        juce::Slider* knob;
        const juce::String* id;
        float value;
    };
    const Case cases[] {
        { &e.mixKnob, &mixId, 21.0f }, { &e.decayKnob, &decayId, 22.0f }, { &e.warpKnob, &warpId, 23.0f },
        { &e.highPassKnob, &highPassId, 240.0f }, { &e.levelKnob, &levelId, 0.5f }, { &e.lowPassKnob, &lowPassId, 5000.0f },
        { &e.padXSlider, &blendXId, 24.0f }, { &e.padYSlider, &blendYId, 25.0f },
    };
    for (const auto& c : cases)
    {
        // sendNotificationSync writes the parameter during the call, so it can be checked at once.
        c.knob->setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (p, *c.id), c.value, 1e-3f) << *c.id;
    }

    e.mixLockButton.triggerClick();
    e.bypassButton.triggerClick();
    // Button clicks reach their parameters only after the message loop runs.
    runMessageLoop();
    EXPECT_EQ (plainValue (p, mixLockId), 1.0f);
    EXPECT_EQ (plainValue (p, bypassId), 1.0f);

    // And the other way: a host change moves the widget.
    setPlain (p, bypassId, 0.0f);
    EXPECT_FALSE (e.bypassButton.getToggleState());
    // A host change to a selector updates the selector's text immediately, with no message loop.
    setPlain (p, algorithmIds[1], 9.0f);
    EXPECT_EQ (e.algorithmBoxes[1].getText(), "CLEAN CRUSH");
}
