#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvantis
{

/**
    Where the window's widgets sit at its design size of 600 x 775. The editor scales every value by
    width / 600; the picture generator draws the background around the same rectangles, so both
    read them from here.
*/
namespace EditorLayout
{
inline constexpr int designWidth = 600;
inline constexpr int designHeight = 775;

inline const juce::Rectangle<int> bypassToggle { 23, 10, 79, 30 };
inline const juce::Rectangle<int> monoToggle { 102, 10, 70, 30 };
inline const juce::Rectangle<int> mixKnob { 29, 79, 142, 183 };
inline const juce::Rectangle<int> decayKnob { 217, 67, 166, 196 };
inline const juce::Rectangle<int> warpKnob { 429, 79, 142, 183 };
inline const juce::Rectangle<int> mixLockToggle { 64, 228, 16, 16 };
inline const juce::Rectangle<int> highPassKnob { 40, 596, 120, 150 };
inline const juce::Rectangle<int> levelKnob { 240, 596, 120, 150 };
inline const juce::Rectangle<int> lowPassKnob { 440, 596, 120, 150 };

/** Selector boxes A, B, C, D. */
inline const juce::Rectangle<int> selectors[4] { { 25, 284, 125, 25 }, { 450, 284, 125, 25 },
                                                 { 450, 540, 125, 25 }, { 25, 540, 125, 25 } };

/** The algorithm arrows (18 x 13), by selector A to D: under A and B, above C and D. */
inline constexpr int previousAlgorithmX[4] { 25, 539, 539, 25 };
inline constexpr int nextAlgorithmX[4] { 43, 557, 557, 43 };
inline constexpr int algorithmArrowY[4] { 314, 314, 522, 522 };
inline constexpr int algorithmArrowWidth = 18;
inline constexpr int algorithmArrowHeight = 13;

inline juce::Rectangle<int> previousAlgorithmArrow (int selector)
{
    return { previousAlgorithmX[selector], algorithmArrowY[selector], algorithmArrowWidth, algorithmArrowHeight };
}

inline juce::Rectangle<int> nextAlgorithmArrow (int selector)
{
    return { nextAlgorithmX[selector], algorithmArrowY[selector], algorithmArrowWidth, algorithmArrowHeight };
}

inline const juce::Rectangle<int> padXBox { 70, 412, 60, 25 };
inline const juce::Rectangle<int> padYBox { 470, 412, 60, 25 };
inline const juce::Rectangle<int> presetBox { 150, 749, 300, 25 };
inline const juce::Rectangle<int> previousPreset { 50, 748, 25, 27 };
inline const juce::Rectangle<int> nextPreset { 75, 748, 25, 27 };
inline const juce::Rectangle<int> save { 450, 748, 50, 27 };
inline const juce::Rectangle<int> random { 500, 748, 50, 27 };

/** The X/Y pad; a drag within padMargin around it still moves the dot. */
inline const juce::Rectangle<int> pad { 172, 297, 255, 255 };
inline constexpr int padMargin = 64;

/** The knobs' value boxes, and the modified-preset marker (twice this side, scaled first). */
inline constexpr int knobTextBoxWidth = 60;
inline constexpr int knobTextBoxHeight = 20;
inline constexpr int markerX = 25, markerY = 745, markerHalfSide = 20;
} // namespace EditorLayout

} // namespace corvantis
