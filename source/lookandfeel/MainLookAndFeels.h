#pragma once

#include "lookandfeel/DrawingRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvantis
{

/**
    The editor's own look: the BYPASS toggle drawn from its two pictures (79 x 30 design), flat
    square selector boxes with a thin chevron, plain dark popup menus.
*/
class UvoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UvoLookAndFeel();
    ~UvoLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    /** The selector names grow and shrink with the box: 16 px in a 25-pixel box, as at full size. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** Below the full-size box the name's margins shrink too, so it keeps clear of the chevron. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Drawn while the toggle is off / on; an invalid picture draws nothing. */
    juce::Image offImage, onImage;

private:
    DrawingRules::RescaledImage scaledToggle;
};

/** The preset box (its arrow only, over the background) and the MIX LOCK padlock (16 x 16, square). */
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();
    ~PresetLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Image offImage, onImage;

private:
    DrawingRules::RescaledImage scaledToggle;
};

/** The standalone program's MONO IN toggle (70 x 30 design). */
class MonoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MonoLookAndFeel();
    ~MonoLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image offImage, onImage;

private:
    DrawingRules::RescaledImage scaledToggle;
};

} // namespace corvantis
