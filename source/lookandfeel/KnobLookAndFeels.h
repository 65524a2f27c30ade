#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvantis
{

/**
    Knobs drawn from filmstrips of 101 square frames (frame 0 at the top); the frame follows the
    slider position and is drawn as a square as wide as the knob. Value boxes take a font that
    follows their width. A strip that did not decode shows "No Image" and the knob still turns.
*/
class SliderLookAndFeelL : public juce::LookAndFeel_V4
{
public:
    /** Frame size of the strip: the DECAY knob. */
    static constexpr int frameSize = 166;

    SliderLookAndFeelL();
    ~SliderLookAndFeelL() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Image knobImage;
};

/** The X-MIX and WARP knobs (142-pixel frames). */
class SliderLookAndFeelM : public juce::LookAndFeel_V4
{
public:
    static constexpr int frameSize = 142;

    SliderLookAndFeelM();
    ~SliderLookAndFeelM() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Image knobImage;
};

/** The HPF, LEVEL and LPF knobs (120-pixel frames). */
class SliderLookAndFeelS : public juce::LookAndFeel_V4
{
public:
    static constexpr int frameSize = 120;

    SliderLookAndFeelS();
    ~SliderLookAndFeelS() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Image knobImage;
};

/** The X/Y pad's value boxes: no bar at all, only the value text. */
class InvisibleSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    InvisibleSliderLookAndFeel();
    ~InvisibleSliderLookAndFeel() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
};

namespace KnobDrawing
{
/** One frame of the strip at the slider's top-left corner, or "No Image" in white when the strip is invalid. */
void drawKnobFrame (juce::Graphics&, const juce::Image& strip, int frameSize, int width, int height, float sliderPosProportional);

/** The framework's label drawing with a font of valueBoxFontHeight (label width); the font is also set on the label. */
void drawValueLabel (juce::Graphics&, juce::Label&, juce::LookAndFeel&);
} // namespace KnobDrawing

} // namespace corvantis
