/*
 * Draws the main editor's toggles, selectors, popup menus and linear sliders, plus the preset bar
 * and the mono switch. Each look-and-feel loads an off and an on picture in its constructor and
 * draws the one that matches the toggle state through drawToggleImage. Its RescaledImage member
 * keeps a single rescaled copy, and the sizes come from DrawingRules. The selector chevron is
 * shared through drawSelectorArrow, stroked 2 pixels wide on the main selectors and 3 on the
 * preset box.
 */
#include "lookandfeel/MainLookAndFeels.h"

#include "EditorImages.h"

namespace corvantis
{

namespace
{
// A dark menu background and a slightly lighter highlight, shared by the main and preset menus.
constexpr juce::uint32 menuBackground = 0xff002233;
constexpr juce::uint32 menuHighlight = 0xff113344;

/**
    Draws the off or on picture at the top-left corner of the toggle; hover and press change
    nothing, and the toggle's height plays no part.
*/
void drawToggleImage (juce::Graphics& g, juce::ToggleButton& button, const juce::Image& offImage, const juce::Image& onImage,
                      juce::Point<int> size, DrawingRules::RescaledImage& cache)
{
    // The cache holds one image, so each change of toggle state rescales once, while repaints in
    // the same state reuse the copy.
    const auto& source = button.getToggleState() ? onImage : offImage;
    const auto& scaled = cache.get (source, size.x, size.y);
    // A picture that did not decode, or a toggle without width, gives an invalid result and draws
    // nothing.
    if (scaled.isValid())
        g.drawImageAt (scaled, 0, 0);
}

void drawSelectorArrow (juce::Graphics& g, int width, int height, juce::ComboBox& box, float strokeWidth)
{
    // withAlpha replaces the arrow colour's own alpha: 0.9 when enabled, 0.2 when disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (DrawingRules::comboArrowAlpha (box.isEnabled())));
    g.strokePath (DrawingRules::comboArrowPath (width, height), juce::PathStrokeType (strokeWidth));
}

// ImageCache returns a picture already decoded from the same data instead of decoding it again.
juce::Image loadImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

//==============================================================================
UvoLookAndFeel::UvoLookAndFeel()
{
    // The same value-box colours as the knob look-and-feels.
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff87cefa));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00aaff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (menuBackground));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (menuHighlight));

    offImage = loadImage (EditorImages::BP_OFF_png, EditorImages::BP_OFF_pngSize);
    onImage = loadImage (EditorImages::BP_ON_png, EditorImages::BP_ON_pngSize);
}

UvoLookAndFeel::~UvoLookAndFeel() = default;

void UvoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The design size is 79 x 30, so a 79-wide toggle draws 79 x 30 and a 158-wide one 158 x 60.
    drawToggleImage (g, button, offImage, onImage, DrawingRules::toggleImageSize (button.getWidth(), 79, 30), scaledToggle);
}

void UvoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void UvoLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is a tenth of a standard item, by integer division: 2 pixels for 25. It is
        // 10 when no standard height is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    // Items have a fixed 121-pixel width whatever their text. Without a standard height they take
    // 1.3 font heights, rounded.
    idealWidth = 121;
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (getPopupMenuFont().getHeight() * 1.3f);
}

void UvoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    // Corner size 0 makes these plain rectangles. The outline is inset half a pixel so its 1-pixel
    // line falls on whole pixels, and jmax stops a box under 1 pixel from giving a negative size.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 0.0f, 1.0f);

    drawSelectorArrow (g, width, height, box, 2.0f);
}

// The font height is 0.64 of the box, capped at 16: a 20-pixel box gives 12.8, and a 25-pixel box
// reaches the cap.
juce::Font UvoLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The framework's font stops shrinking long before the box does, so at the smallest window
    // names such as "CLEAN CRUSH" were cut short; this one keeps the full-size proportion.
    return { juce::jmin (16.0f, (float) box.getHeight() * 0.64f) };
}

void UvoLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    constexpr int fullSizeBoxHeight = 25;
    // From 25 pixels up the framework places the text; below that the label is placed by hand.
    if (box.getHeight() >= fullSizeBoxHeight)
    {
        juce::LookAndFeel_V4::positionComboBoxText (box, label);
        // The label's own margins, also after the window was smaller and narrowed them.
        label.setBorderSize ({ 1, 5, 1, 5 });
        return;
    }

    // The chevron keeps its pixel size while the box shrinks, and its stroke starts 28 pixels from
    // the right edge: the name ends 3 pixels before that, so that even squeezed it never touches it.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - 31), juce::jmax (0, box.getHeight() - 2));
    label.setBorderSize ({ 1, 2, 1, 1 });
    label.setFont (getComboBoxFont (box));
}

void UvoLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float minSliderPos, float maxSliderPos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using Style = juce::Slider::SliderStyle;
    // Two-value sliders draw only the range line. Three-value sliders draw from the minimum to the
    // thumb, then the thumb. Other styles draw from the track start to the position, then a thumb
    // there.
    const bool isTwoValue = style == Style::TwoValueHorizontal || style == Style::TwoValueVertical;
    const bool isThreeValue = style == Style::ThreeValueHorizontal || style == Style::ThreeValueVertical;
    const bool horizontal = slider.isHorizontal();

    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width), fh = static_cast<float> (height);
    // The track is a quarter of the slider's cross size, at most 6: 16 pixels high gives 4, and 40
    // gives 6.
    const float trackWidth = juce::jmin (6.0f, horizontal ? fh * 0.25f : fw * 0.25f);

    const juce::Point<float> start = horizontal ? juce::Point<float> (fx, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float> (fx + fw, start.y) : juce::Point<float> (start.x, fy);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (track, stroke);

    juce::Point<float> minPoint, maxPoint, thumbPoint;
    if (isTwoValue || isThreeValue)
    {
        // sliderPos, minSliderPos and maxSliderPos arrive as pixel positions along the track, so
        // they are used directly as coordinates.
        minPoint = horizontal ? juce::Point<float> (minSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, minSliderPos);
        maxPoint = horizontal ? juce::Point<float> (maxSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, maxSliderPos);
        if (isThreeValue)
            thumbPoint = horizontal ? juce::Point<float> (sliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, sliderPos);
    }
    else
    {
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    juce::Path value;
    value.startNewSubPath (minPoint);
    value.lineTo (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (value, stroke);

    if (isTwoValue)
        return;

    // The thumb is a circle whose diameter equals the thumb radius value. It is filled in the
    // thumb colour and ringed in grey 2 pixels wide.
    const auto r = static_cast<float> (getSliderThumbRadius (slider));
    const auto thumb = juce::Rectangle<float> (r, r).withCentre (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (thumb);
    g.setColour (juce::Colour (0xff555555));
    g.drawEllipse (thumb, 2.0f);
}

//==============================================================================
PresetLookAndFeel::PresetLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (menuBackground));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (menuHighlight));
    setColour (juce::TextButton::buttonColourId, juce::Colour (menuHighlight));

    // Off is the unlocked picture and on is the locked one.
    offImage = loadImage (EditorImages::UnLock_png, EditorImages::UnLock_pngSize);
    onImage = loadImage (EditorImages::Lock_png, EditorImages::Lock_pngSize);
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

void PresetLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A square as wide as the toggle: 30 x 30 for a 30-wide toggle.
    const int side = DrawingRules::squareToggleSide (button.getWidth());
    drawToggleImage (g, button, offImage, onImage, { side, side }, scaledToggle);
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void PresetLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // There is no background or outline; only the chevron is drawn, over whatever lies behind the
    // box.
    drawSelectorArrow (g, width, height, box, 3.0f);
}

//==============================================================================
MonoLookAndFeel::MonoLookAndFeel()
{
    // No colours are set here, so everything but the toggle keeps the framework's defaults.
    offImage = loadImage (EditorImages::Mono_OFF_png, EditorImages::Mono_OFF_pngSize);
    onImage = loadImage (EditorImages::Mono_ON_png, EditorImages::Mono_ON_pngSize);
}

MonoLookAndFeel::~MonoLookAndFeel() = default;

void MonoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The design size is 70 x 30, so a 140-wide toggle draws 140 x 60.
    drawToggleImage (g, button, offImage, onImage, DrawingRules::toggleImageSize (button.getWidth(), 70, 30), scaledToggle);
}

} // namespace corvantis
