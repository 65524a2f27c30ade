/*
 * Draws the rotary knobs and their value boxes. Each knob look-and-feel loads its filmstrip once
 * and passes it, with its frame size, to the shared drawKnobFrame. Every look-and-feel, the
 * barless one included, draws labels through drawValueLabel. Frame index and square side come from
 * DrawingRules, so the classes only choose the strip and the frame size.
 */
#include "lookandfeel/KnobLookAndFeels.h"

#include "EditorImages.h"
#include "lookandfeel/DrawingRules.h"

namespace corvantis
{

namespace
{
void setValueBoxColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colour (0xff87cefa));
    lookAndFeel.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00aaff));
    // A zero-alpha outline colour, so the text box border is not seen.
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
}
} // namespace

namespace KnobDrawing
{
void drawKnobFrame (juce::Graphics& g, const juce::Image& strip, int frameSize, int width, int height, float sliderPosProportional)
{
    if (strip.isValid())
    {
        const int frame = DrawingRules::knobFrameIndex (sliderPosProportional);
        // The 101 frames are stacked vertically: a 16766-pixel strip gives 166-pixel frames.
        const int frameHeight = strip.getHeight() / DrawingRules::knobFrameCount;
        const int side = DrawingRules::knobFrameSide (width, frameSize);
        // A strip shorter than 101 pixels, or a knob without width, draws nothing rather than a
        // zero-size image.
        if (side <= 0 || frameHeight <= 0)
            return;

        // The source is the full-width row of the chosen frame; frame 50 of 166-pixel frames
        // starts at y 8300. It is scaled into a side x side square at the origin.
        g.drawImage (strip, 0, 0, side, side, 0, frameHeight * frame, strip.getWidth(), frameHeight, false);
        return;
    }

    if (width <= 0 || height <= 0)
        return;

    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The fallback text sits in the lower half, starting about a third of the way across. On a 100
    // x 100 knob the area is 33.5, 50 with size 35 x 50.
    const juce::Rectangle<float> area (0.65f * 0.5f * w + 1.0f, 0.5f * h, 0.35f * w, 0.5f * h);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("No Image", area.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.0f);
}

void drawValueLabel (juce::Graphics& g, juce::Label& label, juce::LookAndFeel& lookAndFeel)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited its text editor shows the text, so only the frame is drawn
    // here.
    if (! label.isBeingEdited())
    {
        // A disabled label draws its text and outline at half their colours' alpha.
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font (static_cast<float> (DrawingRules::valueBoxFontHeight (label.getWidth())), juce::Font::plain);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The label repaints only when its font really changes.
        label.setFont (font);

        const auto textArea = lookAndFeel.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // The line count is as many whole font heights as fit in the text area, at least one.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, static_cast<int> (static_cast<float> (textArea.getHeight()) / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}
} // namespace KnobDrawing

//==============================================================================
SliderLookAndFeelL::SliderLookAndFeelL()
    : knobImage (juce::ImageCache::getFromMemory (EditorImages::Knob_L_png, EditorImages::Knob_L_pngSize))
{
    // ImageCache keeps the decoded strip for this data, so further instances reuse it instead of
    // decoding again.
    setValueBoxColours (*this);
}

SliderLookAndFeelL::~SliderLookAndFeelL() = default;

void SliderLookAndFeelL::drawLabel (juce::Graphics& g, juce::Label& label)
{
    KnobDrawing::drawValueLabel (g, label, *this);
}

void SliderLookAndFeelL::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float position, float, float, juce::Slider&)
{
    // x, y and the rotary angles are unused: the frame is drawn from the component's top-left
    // corner, and the strip itself shows the angle.
    KnobDrawing::drawKnobFrame (g, knobImage, frameSize, width, height, position);
}

//==============================================================================
SliderLookAndFeelM::SliderLookAndFeelM()
    : knobImage (juce::ImageCache::getFromMemory (EditorImages::Knob_M_png, EditorImages::Knob_M_pngSize))
{
    setValueBoxColours (*this);
}

SliderLookAndFeelM::~SliderLookAndFeelM() = default;

void SliderLookAndFeelM::drawLabel (juce::Graphics& g, juce::Label& label)
{
    KnobDrawing::drawValueLabel (g, label, *this);
}

void SliderLookAndFeelM::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float position, float, float, juce::Slider&)
{
    KnobDrawing::drawKnobFrame (g, knobImage, frameSize, width, height, position);
}

//==============================================================================
SliderLookAndFeelS::SliderLookAndFeelS()
    : knobImage (juce::ImageCache::getFromMemory (EditorImages::Knob_S_png, EditorImages::Knob_S_pngSize))
{
    setValueBoxColours (*this);
}

SliderLookAndFeelS::~SliderLookAndFeelS() = default;

void SliderLookAndFeelS::drawLabel (juce::Graphics& g, juce::Label& label)
{
    KnobDrawing::drawValueLabel (g, label, *this);
}

void SliderLookAndFeelS::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float position, float, float, juce::Slider&)
{
    KnobDrawing::drawKnobFrame (g, knobImage, frameSize, width, height, position);
}

//==============================================================================
InvisibleSliderLookAndFeel::InvisibleSliderLookAndFeel()
{
    setValueBoxColours (*this);
}

InvisibleSliderLookAndFeel::~InvisibleSliderLookAndFeel() = default;

void InvisibleSliderLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    KnobDrawing::drawValueLabel (g, label, *this);
}

// Draws nothing, so only the slider's text box is visible.
void InvisibleSliderLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) {}

} // namespace corvantis
