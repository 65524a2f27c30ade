/*
 * Tests the editor's custom drawing: the size and index rules in DrawingRules, and the
 * look-and-feel classes that use them to paint toggles, combo boxes, popup menus, knobs and value
 * boxes. Most drawing tests paint onto a transparent canvas and read pixels back. drawnArea finds
 * the bounding box of whatever was painted. For knobs, numberedStrip gives each frame a red level
 * equal to its index, so the frame drawn can be identified. EditorRig builds a whole editor where
 * layout across window sizes or a parameter change has to be checked.
 */
#include "EditorTestSupport.h"
#include "lookandfeel/DrawingRules.h"
#include "lookandfeel/KnobLookAndFeels.h"
#include "lookandfeel/MainLookAndFeels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvantis;

using namespace editortest;

namespace
{
// Starts as transparent black, so any pixel with non-zero alpha was painted by the code under
// test.
juce::Image canvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

/** A knob strip whose frame f is filled with red level f, so the frame drawn can be read back. */
juce::Image numberedStrip (int frameSize)
{
    // Each frame is cleared to the opaque colour (f, 0, 0), so a pixel's red level reads back as
    // the index of the frame it came from.
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * DrawingRules::knobFrameCount, true);
    for (int f = 0; f < DrawingRules::knobFrameCount; ++f)
        strip.clear ({ 0, f * frameSize, frameSize, frameSize }, juce::Colour (static_cast<juce::uint8> (f), 0, 0));
    return strip;
}

/** The bounding box of pixels that are not fully transparent. */
juce::Rectangle<int> drawnArea (const juce::Image& image)
{
    // The first painted pixel starts the box and later ones widen it; with no painted pixel the
    // result stays an empty rectangle.
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                area = any ? area.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return area;
}
} // namespace

TEST (ToggleLook, ImageSizeFollowsTheWidthAlone)
{
    struct Case
    {
        int width, designWidth, designHeight;
        juce::Point<int> expected;
    };
    // Both sides come from width / designWidth and are truncated: 53 gives 53/79 x 30 ≈ 20.1, so
    // 20. Zero or negative widths, or a zero design width, give 0 x 0.
    const Case cases[] {
        { 79, 79, 30, { 79, 30 } },
        { 53, 79, 30, { 53, 20 } },
        { 54, 79, 30, { 53, 20 } }, // 54 / 79 x 79 is just under 54 in single precision
        { 70, 70, 30, { 70, 30 } },
        { 0, 79, 30, { 0, 0 } },
        { -5, 79, 30, { 0, 0 } },
        { 79, 0, 30, { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DrawingRules::toggleImageSize (c.width, c.designWidth, c.designHeight), c.expected) << c.width << " on " << c.designWidth;

    // A square toggle's side is its width, clamped to 0 for zero or negative widths.
    for (int width : { 16, 11, 1 })
        EXPECT_EQ (DrawingRules::squareToggleSide (width), width);
    EXPECT_EQ (DrawingRules::squareToggleSide (0), 0);
    EXPECT_EQ (DrawingRules::squareToggleSide (-16), 0);
}

TEST (ToggleLook, DrawsTheStatesPictureAtTheTopAndNothingElse)
{
    UvoLookAndFeel look;
    // The look's pictures are public, so they are replaced with solid colours that tell which
    // state was drawn.
    look.offImage = juce::Image (juce::Image::ARGB, 79, 30, true);
    look.offImage.clear (look.offImage.getBounds(), juce::Colours::red);
    look.onImage = juce::Image (juce::Image::ARGB, 79, 30, true);
    look.onImage.clear (look.onImage.getBounds(), juce::Colours::blue);

    juce::ToggleButton button;
    button.setLookAndFeel (&look);

    struct Case
    {
        int width, height;
        bool on, highlighted, down;
        juce::Rectangle<int> expectedArea;
        juce::Colour expectedColour;
    };
    // The expected area is always toggleImageSize at the top-left; hover, press and extra height
    // never change it.
    const Case cases[] {
        { 79, 30, false, false, false, { 0, 0, 79, 30 }, juce::Colours::red },
        { 79, 30, true, false, false, { 0, 0, 79, 30 }, juce::Colours::blue },
        { 79, 30, false, true, true, { 0, 0, 79, 30 }, juce::Colours::red }, // hover and press change nothing
        { 79, 60, true, false, false, { 0, 0, 79, 30 }, juce::Colours::blue }, // lower half stays empty
        { 53, 30, false, false, false, { 0, 0, 53, 20 }, juce::Colours::red },
        { 54, 30, true, false, false, { 0, 0, 53, 20 }, juce::Colours::blue },
    };
    for (const auto& c : cases)
    {
        button.setSize (c.width, c.height);
        button.setToggleState (c.on, juce::dontSendNotification);
        auto image = canvas (c.width, c.height);
        {
            juce::Graphics g (image);
            look.drawToggleButton (g, button, c.highlighted, c.down);
        }
        EXPECT_EQ (drawnArea (image), c.expectedArea) << c.width << " x " << c.height;
        // The centre of the drawn area carries the state's colour: red for off, blue for on.
        EXPECT_EQ (image.getPixelAt (c.expectedArea.getCentreX(), c.expectedArea.getCentreY()), c.expectedColour) << c.width;
    }

    // No size, or a picture that did not decode: nothing is drawn, nothing breaks.
    for (auto [width, height] : { std::pair { 0, 0 }, std::pair { 0, 30 } })
    {
        button.setSize (width, height);
        auto image = canvas (10, 10);
        juce::Graphics g (image);
        look.drawToggleButton (g, button, false, false);
        EXPECT_TRUE (drawnArea (image).isEmpty());
    }
    // An empty offImage stands for a picture that did not decode; with the toggle off, nothing may
    // be drawn.
    look.offImage = {};
    button.setSize (79, 30);
    button.setToggleState (false, juce::dontSendNotification);
    auto image = canvas (79, 30);
    {
        juce::Graphics g (image);
        look.drawToggleButton (g, button, false, false);
    }
    EXPECT_TRUE (drawnArea (image).isEmpty());
    button.setLookAndFeel (nullptr);
}

TEST (ToggleLook, LockIsASquareAsWideAsTheToggle)
{
    PresetLookAndFeel look;
    // The preset look loads its own pictures when constructed, and they must be valid before they
    // are swapped for solid squares.
    ASSERT_TRUE (look.offImage.isValid() && look.onImage.isValid());
    look.offImage = juce::Image (juce::Image::ARGB, 16, 16, true);
    look.offImage.clear (look.offImage.getBounds(), juce::Colours::grey);
    look.onImage = juce::Image (juce::Image::ARGB, 16, 16, true);
    look.onImage.clear (look.onImage.getBounds(), juce::Colours::blue);

    juce::ToggleButton button;
    for (auto [width, height, on] : { std::tuple { 16, 16, false }, std::tuple { 16, 16, true }, std::tuple { 11, 30, true } })
    {
        button.setSize (width, height);
        button.setToggleState (on, juce::dontSendNotification);
        auto image = canvas (width, height);
        {
            juce::Graphics g (image);
            look.drawToggleButton (g, button, false, false);
        }
        // The square's side is the width even when the button is taller: 11 x 30 paints an 11 x 11
        // square at the top.
        EXPECT_EQ (drawnArea (image), juce::Rectangle<int> (0, 0, width, width));
        EXPECT_EQ (image.getPixelAt (width / 2, width / 2), on ? juce::Colours::blue : juce::Colours::grey);
    }
}

TEST (ComboLook, ArrowPointsAndAlpha)
{
    const auto arrow = DrawingRules::comboArrowPath (125, 25);
    juce::Path::Iterator it (arrow);
    std::vector<juce::Point<float>> points;
    // Only start and line points are collected, so three of them means one open stroke of two
    // segments: a chevron from 98 to 112 across, dipping from y = 10 to 15.
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[0], juce::Point<float> (98.0f, 10.0f));
    EXPECT_EQ (points[1], juce::Point<float> (105.0f, 15.0f));
    EXPECT_EQ (points[2], juce::Point<float> (112.0f, 10.0f));

    // An odd height halves downward: 26 and 27 high give the same arrow.
    EXPECT_EQ (DrawingRules::comboArrowPath (125, 27).getBounds(), DrawingRules::comboArrowPath (125, 26).getBounds());

    // Drawn on a box: the arrow's strongest pixel carries 0.9 of the arrow colour, 0.2 when disabled.
    UvoLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (125, 25);
    // Transparent background and outline leave only the arrow painted, and a white arrow makes
    // alpha the measure of its opacity.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    for (bool enabled : { true, false })
    {
        box.setEnabled (enabled);
        auto image = canvas (125, 25);
        {
            juce::Graphics g (image);
            look.drawComboBox (g, 125, 25, false, 0, 0, 125, 25, box);
        }
        int strongest = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 125; ++x)
                strongest = std::max (strongest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        // 0.9 x 255 = 229.5 and 0.2 x 255 = 51; the tolerance of 3 absorbs rounding in the blend.
        EXPECT_NEAR (strongest, enabled ? 0.9 * 255 : 0.2 * 255, 3) << (enabled ? "enabled" : "disabled");
        // The expected box spans pixels 97 to 112 across and 9 to 16 down, allowing around the
        // three points for the 2-pixel stroke.
        EXPECT_EQ (drawnArea (image), juce::Rectangle<int> (97, 9, 16, 8)) << "a chevron from (98, 10) to (112, 10) through (105, 15)";
    }
    box.setLookAndFeel (nullptr);
}

TEST (ComboLook, SelectorIsAFlatBoxWithSquareCornersAndPresetBoxOnlyItsArrow)
{
    juce::ComboBox box;
    box.setSize (125, 25);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff002233));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff00aaff));

    UvoLookAndFeel selectorLook;
    auto image = canvas (125, 25);
    {
        juce::Graphics g (image);
        selectorLook.drawComboBox (g, 125, 25, false, 0, 0, 125, 25, box);
    }
    // Corners are square: the border colour reaches the corner pixels (within rounding of the edge blend).
    auto closeTo = [] (juce::Colour c, juce::uint32 argb)
    {
        const juce::Colour e (argb);
        // Allows 3 levels per colour channel for antialiasing at the edges, but requires full
        // opacity.
        return std::abs (c.getRed() - e.getRed()) <= 3 && std::abs (c.getGreen() - e.getGreen()) <= 3
               && std::abs (c.getBlue() - e.getBlue()) <= 3 && c.getAlpha() == 255;
    };
    // The four corners and the midpoints of all four edges, so a rounded corner or a missing side
    // would fail.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 124, 0 }, std::pair { 0, 24 }, std::pair { 124, 24 }, std::pair { 0, 12 },
                         std::pair { 124, 12 }, std::pair { 60, 0 }, std::pair { 60, 24 } })
        EXPECT_TRUE (closeTo (image.getPixelAt (x, y), 0xff00aaff)) << "border at " << x << ", " << y;
    // Inner pixels must be exactly the background colour, so no gradient or inner shadow.
    for (auto [x, y] : { std::pair { 1, 1 }, std::pair { 60, 12 }, std::pair { 123, 23 } })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), 0xff002233u) << "fill at " << x << ", " << y;

    PresetLookAndFeel presetLook;
    image = canvas (300, 25);
    {
        juce::Graphics g (image);
        // The same box, with its background and outline colours still set, goes to the preset
        // look; those colours must not appear.
        presetLook.drawComboBox (g, 300, 25, false, 0, 0, 300, 25, box);
    }
    // A 3-pixel stroke through (273, 10), (280, 15), (287, 10) and nothing else: no fill, no border.
    const auto area = drawnArea (image);
    // The box at (270, 7), 21 x 11, spans the three points with 3 pixels on every side, so any
    // fill or border would escape it.
    EXPECT_TRUE (juce::Rectangle<int> (270, 7, 21, 11).contains (area)) << area.toString();
    EXPECT_GT (area.getHeight(), 7) << "wider than the selectors' 2-pixel stroke";
}

TEST (ComboLook, SelectorNamesKeepClearOfTheChevronAtEveryWindowSize)
{
    // Names are measured, not read from pixels: where the label's text may go and whether the
    // longest names fit there without an ellipsis at the framework's strongest squeeze.
    EditorRig rig;
    auto& editor = *rig.editor;
    // The smallest horizontal scale JUCE will squeeze text to before it falls back to an ellipsis;
    // a name multiplied by it gives its narrowest drawn width.
    const float squeeze = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    for (int width = editorMinWidth; width <= editorMaxWidth; ++width)
    {
        // Keeps the 600 x 775 design proportions at every width from the editor's minimum to its
        // maximum.
        editor.setSize (width, juce::roundToInt (width * 775.0 / 600.0));
        auto& box = editor.algorithmBoxes[0];
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);

        // The label is the combo box's child, so its text area and the chevron's path bounds share
        // the box's coordinates.
        const auto textArea = label->getBorderSize().subtractedFrom (label->getBounds());
        const auto chevron = DrawingRules::comboArrowPath (box.getWidth(), box.getHeight()).getBounds().expanded (1.0f); // its 2-pixel stroke
        // Needs at least 3 pixels between the right end of the text area and the stroked chevron.
        EXPECT_LE (static_cast<float> (textArea.getRight() + 3), chevron.getX()) << "window " << width << " wide";
        for (const auto& name : algorithmNames)
            EXPECT_LT (label->getFont().getStringWidthFloat (name) * squeeze, static_cast<float> (textArea.getWidth()))
                << name << " in a window " << width << " wide";
    }
}

TEST (PopupLook, ItemAndSeparatorSizes)
{
    UvoLookAndFeel look;
    struct Case
    {
        bool separator;
        int standardHeight;
        int expectedWidth, expectedHeight;
    };
    // Items with no usable standard height fall back to 1.3 times the popup font's height,
    // rounded.
    const int fontBased = juce::roundToInt (look.getPopupMenuFont().getHeight() * 1.3f);
    // Items are 121 wide whatever their text. Separators are 50 wide and, as the cases expect,
    // standardHeight / 10 high in integer steps (25 gives 2, 9 gives 0), or 10 when the standard
    // height is 0.
    const Case cases[] {
        { false, 25, 121, 25 },
        { true, 25, 50, 2 },
        { true, 0, 50, 10 },
        { true, 9, 50, 0 },
        { false, 0, 121, fontBased },
        { false, -3, 121, fontBased },
    };
    for (const auto& c : cases)
    {
        // Starting both outputs at −1 shows whether the call writes each of them.
        int w = -1, h = -1;
        look.getIdealPopupMenuItemSize (c.separator ? "" : "A very long algorithm name indeed", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.expectedWidth) << c.separator << " " << c.standardHeight;
        EXPECT_EQ (h, c.expectedHeight) << c.separator << " " << c.standardHeight;
    }

    // The menus are one flat dark fill, without a border.
    auto image = canvas (40, 30);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 40, 30);
    }
    // Two corners and the centre all match the fill, so no border or gradient is drawn.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 20, 15 }, std::pair { 39, 29 } })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), 0xff002233u);
}

TEST (KnobLook, FrameIndexFromPosition)
{
    struct Case
    {
        const char* name;
        float position;
        int expected;
    };
    // The expected indices follow ceil(position x 100) clamped to 0..100: the smallest float above
    // 0 gives 1, 0.3f gives 31, and NaN and minus infinity give 0.
    const Case cases[] {
        { "minimum", 0.0f, 0 },
        { "0.3 is slightly above 0.3 in single precision", 0.3f, 31 },
        { "middle", 0.5f, 50 },
        { "maximum", 1.0f, 100 },
        { "just above 0", std::nextafter (0.0f, 1.0f), 1 },
        { "just below 1", std::nextafter (1.0f, 0.0f), 100 },
        { "below the range", -0.25f, 0 },
        { "above the range", 1.5f, 100 },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "infinite", std::numeric_limits<float>::infinity(), 100 },
        { "minus infinite", -std::numeric_limits<float>::infinity(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DrawingRules::knobFrameIndex (c.position), c.expected) << c.name;
}

TEST (KnobLook, DrawsTheFrameOfThePositionAsASquareFromTheWidth)
{
    SliderLookAndFeelL look;
    // The L look loads a real 101-frame strip itself before it is swapped for the numbered one.
    ASSERT_TRUE (look.knobImage.isValid());
    EXPECT_EQ (look.knobImage.getHeight(), 101 * look.knobImage.getWidth());
    look.knobImage = numberedStrip (SliderLookAndFeelL::frameSize);
    juce::Slider knob;

    // 30/100 is narrowed to float, which lands just above 0.3 and so selects frame 31, not 30.
    const float decayAt30 = static_cast<float> (30.0 / 100.0);
    for (auto [position, frame] : { std::pair { 0.0f, 0 }, std::pair { decayAt30, 31 }, std::pair { 0.5f, 50 }, std::pair { 1.0f, 100 },
                                    std::pair { std::nextafter (0.0f, 1.0f), 1 }, std::pair { std::numeric_limits<float>::quiet_NaN(), 0 },
                                    std::pair { 7.0f, 100 } })
    {
        auto image = canvas (166, 196);
        {
            juce::Graphics g (image);
            // Drawn with x = 5 and y = 7 in a 166 x 176 area, but the expected box sits at (0, 0)
            // and is square from the width alone.
            look.drawRotarySlider (g, 5, 7, 166, 176, position, 0.0f, 5.0f, knob);
        }
        // The numbered strip makes the centre pixel's red level the frame index that was drawn.
        EXPECT_EQ (image.getPixelAt (83, 83).getRed(), frame) << position;
        EXPECT_EQ (drawnArea (image), juce::Rectangle<int> (0, 0, 166, 166)) << position;
    }

    struct Case
    {
        int width, frameSize, expectedSide;
    };
    // The expected sides show that scaling can lose a pixel (112 on 166 gives 111, 104 on 142
    // gives 103) or keep it (80 on 120 gives 80); zero and negative widths give 0.
    const Case sides[] { { 166, 166, 166 }, { 112, 166, 111 }, { 104, 142, 103 }, { 80, 120, 80 }, { 0, 166, 0 }, { -10, 120, 0 } };
    for (const auto& c : sides)
        EXPECT_EQ (DrawingRules::knobFrameSide (c.width, c.frameSize), c.expectedSide) << c.width << " on " << c.frameSize;

    // The side is what is drawn: an L knob 112 wide fills 111 x 111.
    auto image = canvas (112, 140);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 112, 140, 0.5f, 0.0f, 5.0f, knob);
    }
    EXPECT_EQ (drawnArea (image), juce::Rectangle<int> (0, 0, 111, 111));

    // No size: nothing drawn.
    image = canvas (20, 20);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 0, 0, 0.5f, 0.0f, 5.0f, knob);
        look.drawRotarySlider (g, 0, 0, -8, 20, 0.5f, 0.0f, 5.0f, knob);
    }
    EXPECT_TRUE (drawnArea (image).isEmpty());
}

TEST (KnobLook, InvalidStripShowsNoImageInTheLowerHalf)
{
    SliderLookAndFeelS look;
    // An empty knobImage stands for a strip that did not decode.
    look.knobImage = {};
    juce::Slider knob;

    auto image = canvas (120, 150);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 120, 150, 0.5f, 0.0f, 5.0f, knob);
    }
    // The text box (0.65 x 60 + 1, 75, 42, 75) widened to whole pixels: only white, only in there.
    const auto area = drawnArea (image);
    ASSERT_FALSE (area.isEmpty()) << "no text was drawn";
    EXPECT_TRUE (juce::Rectangle<int> (39, 75, 44, 75).contains (area)) << area.toString();
    // Equal red, green and blue means only white text, grey at its antialiased edges, was drawn:
    // no knob picture and no coloured marks.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0)
                ASSERT_TRUE (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue()) << "white only";

    // A knob without its strip still turns its parameter.
    EditorRig rig;
    // The editor's shared small-knob look loses its strip before painting, so the level knob is
    // drawn without one.
    rig.editor->smallKnobLookAndFeel.knobImage = {};
    render (*rig.editor);
    // sendNotificationSync delivers the change at once, so the parameter can be checked on the
    // next line.
    rig.editor->levelKnob.setValue (2.0, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue (*rig.processor, levelId), 2.0f, 1e-3f);
}

TEST (ValueBoxLook, FontFollowsTheBoxWidth)
{
    // The cases fit width / 4 rounded half up: 42 gives 10.5 and so 11, while 0 gives 0.
    for (auto [width, expected] : { std::pair { 60, 15 }, std::pair { 40, 10 }, std::pair { 42, 11 }, std::pair { 48, 12 }, std::pair { 0, 0 } })
        EXPECT_EQ (DrawingRules::valueBoxFontHeight (width), expected) << width;

    // Drawing a label sets the same font on the label, so its editor and size follow.
    InvisibleSliderLookAndFeel look;
    juce::Label label;
    label.setText ("42.00", juce::dontSendNotification);
    for (auto [width, expected] : { std::pair { 60, 15.0f }, std::pair { 42, 11.0f }, std::pair { 40, 10.0f } })
    {
        label.setSize (width, 20);
        auto image = canvas (width, 20);
        juce::Graphics g (image);
        // drawLabel sets the font on the label itself, which is why the label's font height is
        // checked rather than any pixels.
        look.drawLabel (g, label);
        EXPECT_EQ (label.getFont().getHeight(), expected) << width;
    }

    // A label without width draws nothing to speak of and does not divide by zero.
    label.setSize (0, 0);
    auto image = canvas (4, 4);
    juce::Graphics g (image);
    // Only needs to return without dividing by zero; nothing is checked.
    look.drawLabel (g, label);
}

TEST (ValueBoxLook, PadBoxesShowNoBar)
{
    InvisibleSliderLookAndFeel look;
    juce::Slider box;
    box.setSliderStyle (juce::Slider::LinearBarVertical);
    box.setSize (60, 25);
    auto image = canvas (60, 25);
    {
        juce::Graphics g (image);
        // A vertical bar slider at 12 of 0..25 still paints nothing, so pad boxes show only their
        // text.
        look.drawLinearSlider (g, 0, 0, 60, 25, 12.0f, 0.0f, 25.0f, juce::Slider::LinearBarVertical, box);
    }
    EXPECT_TRUE (drawnArea (image).isEmpty());

    // The knob and pad looks write values in 0xff00aaff with an invisible border.
    SliderLookAndFeelM knobLook;
    // Both the pad look and a knob look must give the same text colour and a fully transparent
    // outline.
    for (juce::LookAndFeel* l : { static_cast<juce::LookAndFeel*> (&look), static_cast<juce::LookAndFeel*> (&knobLook) })
    {
        EXPECT_EQ (l->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xff00aaffu);
        EXPECT_EQ (l->findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
    }
}
