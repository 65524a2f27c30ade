/*
 * Implements the drawing arithmetic as functions of plain numbers, plus a one-entry cache that
 * rescales an image only when the source or size changes.
 */
#include "lookandfeel/DrawingRules.h"

#include <cmath>

namespace corvantis
{

namespace DrawingRules
{
int knobFrameIndex (float sliderPosProportional) noexcept
{
    // The multiply is done in double, where it is exact before ceil. So 0.25 gives 25, 0.001 gives
    // 1, and anything at or above 1 reads the last frame, 100.
    const double frame = std::ceil (static_cast<double> (sliderPosProportional) * 100.0);
    // The comparisons are false for NaN, which therefore reads frame 0.
    if (! (frame > 0.0))
        return 0;
    if (frame >= 100.0)
        return knobFrameCount - 1;
    return static_cast<int> (frame);
}

int knobFrameSide (int width, int frameSize) noexcept
{
    if (width <= 0 || frameSize <= 0)
        return 0;
    // Dividing and then multiplying in float keeps the side close to width instead of snapping it
    // to a multiple of frameSize.
    return static_cast<int> (static_cast<float> (width) / static_cast<float> (frameSize) * static_cast<float> (frameSize));
}

juce::Point<int> toggleImageSize (int width, int designWidth, int designHeight) noexcept
{
    if (width <= 0 || designWidth <= 0 || designHeight <= 0)
        return {};
    const float k = static_cast<float> (width) / static_cast<float> (designWidth);
    // Example: width 158 on a 79 x 30 design gives k = 2, so the picture is 158 x 60.
    return { static_cast<int> (k * static_cast<float> (designWidth)), static_cast<int> (k * static_cast<float> (designHeight)) };
}

int squareToggleSide (int width) noexcept
{
    if (width <= 0)
        return 0;
    // 0.0625 x 16 is exactly 1, so width 40 gives 40.
    return static_cast<int> (static_cast<float> (width) * 0.0625f * 16.0f);
}

int valueBoxFontHeight (int labelWidth) noexcept
{
    return static_cast<int> (std::round (static_cast<float> (labelWidth) / 60.0f * 15.0f));
}

juce::Path comboArrowPath (int width, int height)
{
    // height is halved as an integer first. With height 25 and width 200 the chevron runs 173,10
    // to 180,15 to 187,10.
    const int h2 = height / 2;
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (h2);

    juce::Path arrow;
    arrow.startNewSubPath (w - 30.0f + 3.0f, h - 2.0f);
    arrow.lineTo (w - 20.0f, h + 3.0f);
    arrow.lineTo (w - 10.0f - 3.0f, h - 2.0f);
    return arrow;
}

const juce::Image& RescaledImage::get (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
    {
        // Clearing both members makes the next valid call rescale.
        from = {};
        scaled = {};
        return scaled;
    }

    // Image equality compares the shared image data, not the pixels, so only the same decoded
    // image reuses the cached copy.
    if (! (from == source) || scaled.getWidth() != width || scaled.getHeight() != height)
    {
        from = source;
        scaled = source.rescaled (width, height, juce::Graphics::highResamplingQuality);
    }
    return scaled;
}
} // namespace DrawingRules

} // namespace corvantis
