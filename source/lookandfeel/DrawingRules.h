#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvantis
{

/**
    The small pieces of arithmetic that the look-and-feels draw by, kept apart so that their edge
    cases can be checked without reading pixels.
*/
namespace DrawingRules
{
/** Frames in a knob strip: frame f shows the knob at f percent of its travel. */
constexpr int knobFrameCount = 101;

/** The strip frame for a slider position 0..1: ceil (position x 100), held to 0..100; NaN gives 0. */
int knobFrameIndex (float sliderPosProportional) noexcept;

/** Side of the square a knob frame is drawn into: width / D x D in single precision, truncated; 0 for no width. */
int knobFrameSide (int width, int frameSize) noexcept;

/**
    Size a toggle picture of design size D x H is drawn at on a toggle `width` wide: k = width / D,
    then k x D and k x H truncated. Nothing (0 x 0) for a toggle without width.
*/
juce::Point<int> toggleImageSize (int width, int designWidth, int designHeight) noexcept;

/** The lock toggle's square picture: width x 0.0625 x 16 in single precision, truncated. */
int squareToggleSide (int width) noexcept;

/** Font height of a value box: width / 60 x 15 in single precision, halves away from zero. */
int valueBoxFontHeight (int labelWidth) noexcept;

/** The selector boxes' down chevron: 14 wide and 5 high, its right end 13 pixels from the right edge. */
juce::Path comboArrowPath (int width, int height);

/** The arrow's alpha: 0.9 on an enabled box, 0.2 on a disabled one. */
inline float comboArrowAlpha (bool enabled) noexcept { return enabled ? 0.9f : 0.2f; }

/**
    A picture rescaled to a size, made again only when the size or the picture changes, so that a
    repaint at an unchanged size allocates nothing.
*/
class RescaledImage
{
public:
    /** The source at width x height (high-quality resampling); an invalid image for an invalid source or size. */
    const juce::Image& get (const juce::Image& source, int width, int height);

private:
    juce::Image from, scaled;
};
} // namespace DrawingRules

} // namespace corvantis
