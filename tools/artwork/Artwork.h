#pragma once

#include "editor/EditorLayout.h"
#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The picture generator: every image the editor carries, drawn from code. Random elements come
    from fixed seeds and lettering from font files, so the same build writes the same bytes. */
namespace artwork
{
/** The two DejaVu faces every picture is lettered with; loaded from files, never the machine's default. */
struct Fonts
{
    juce::Typeface::Ptr regular, bold;

    juce::Font plain (float height) const { return juce::Font (regular).withHeight (height); }
    juce::Font heavy (float height) const { return juce::Font (bold).withHeight (height); }
};

/** Loads DejaVuSans.ttf and DejaVuSans-Bold.ttf from a folder; false when either is missing. */
bool loadFonts (const juce::File& folder, Fonts& fonts);

//==============================================================================
// Palette: one blue accent (the same as the selectors' outline), one orange (the bypass key).
namespace colours
{
    const juce::Colour ground { 0xff05080d };
    const juce::Colour accent { 0xff00aaff };
    const juce::Colour accentBright { 0xff3cc4ff };
    const juce::Colour accentDeep { 0xff0a6fb0 };
    const juce::Colour caption { 0xff8794a2 };
    const juce::Colour ink { 0xff06121c };
    const juce::Colour orange { 0xffff8c1a };
} // namespace colours

//==============================================================================
// Layout of the window at 600 x 775, as the editor places its widgets.
namespace layout
{
    using namespace corvantis::EditorLayout;

    /** The knob's square frame: as wide as the knob, at its top-left corner. */
    inline juce::Rectangle<int> knobFrame (juce::Rectangle<int> knob) { return knob.withHeight (knob.getWidth()); }
    /** The 60 x 20 value box centred under the knob. */
    inline juce::Rectangle<int> valueBox (juce::Rectangle<int> knob)
    {
        return { knob.getX() + (knob.getWidth() - 60) / 2, knob.getBottom() - 20, 60, 20 };
    }
} // namespace layout

//==============================================================================
// Knob filmstrips: 101 frames, the pointer turning clockwise from -150 to +150 degrees (0 = up).
constexpr int knobFrames = 101;
constexpr float knobStartDegrees = -150.0f;
constexpr float knobEndDegrees = 150.0f;

enum class KnobStyle
{
    skirted,  // light-grey skirt round a metal cap (large and small knobs, the icon)
    capOnly   // metal cap with a small tab at the pointer's end (medium knobs)
};

/** Proportions of one knob style, as fractions of the frame's side. */
struct KnobShape
{
    KnobStyle style;
    float bodyRadius;   // skirt, or the cap when there is no skirt
    float capRadius;
};

KnobShape knobShapeFor (KnobStyle style);
/** Radius of the engraved well the background puts under a knob drawn in a frame of this side. */
float wellRadiusFor (KnobStyle style, float side);

/** Draws one knob centred in the square area with its pointer at angleDegrees (0 = up, clockwise). */
void drawKnobFrame (juce::Graphics& g, juce::Rectangle<float> area, KnobStyle style, float angleDegrees);
/** A column of 101 frames, frame f at row f x side, on a transparent ground. */
juce::Image renderKnobStrip (KnobStyle style, int side);
/** The program icon: the knob pointing up on a dark rounded square engraved with rings. */
juce::Image renderIcon (int side);

//==============================================================================
// Backgrounds, toggles and buttons.
juce::Image renderBackground (const Fonts& fonts, bool bypassed);

juce::Image renderBypassToggle (const Fonts& fonts, bool on);
juce::Image renderMonoToggle (const Fonts& fonts, bool on);
juce::Image renderLock (bool locked);
juce::Image renderPresetArrow (bool next, bool pressed);
juce::Image renderSaveButton (const Fonts& fonts, bool pressed);
juce::Image renderRandomButton (bool pressed);
juce::Image renderAlgorithmArrow (bool next, bool pressed);

/** The editor's face with knobs, toggles and buttons placed on it, for looking at the artwork. */
juce::Image renderPreview (const Fonts& fonts, bool bypassed);

//==============================================================================
// Drawing pieces shared by the pictures.
juce::Image makeImage (int width, int height, bool withAlpha);

void drawBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random);
void drawStarfield (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random, int count, float brightness);
void drawNebula (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random);
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill);
void drawWell (juce::Graphics& g, juce::Point<float> centre, float radius);
void drawScaleDots (juce::Graphics& g, juce::Point<float> centre, float radius);
void drawPadGrid (juce::Graphics& g, juce::Rectangle<int> pad);
void drawTab (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, bool pointsLeft, const juce::String& letter);
void drawReadout (juce::Graphics& g, juce::Rectangle<float> area);
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees);
void drawBevelTile (juce::Graphics& g, juce::Rectangle<float> area, bool lit);

/** Text with a one-pixel highlight under it, as if cut into the surface. */
void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                       juce::Justification justification, juce::Colour colour, float highlightAlpha);
/** Text with a soft halo of its own colour. */
void drawGlowingText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, juce::Colour colour, int glowRadius);
/** Text as a path (exact outline, no hinting), for letters filled with a gradient. */
juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                     juce::Justification justification);

/** A chevron pointing left or right, stroked in the current colour. */
void drawChevron (juce::Graphics& g, juce::Point<float> centre, float halfWidth, float halfHeight, bool pointsRight,
                  float thickness);

/** Sets every pixel of an area from a function of the pixel centre, averaged over n x n sub-samples. */
void shadePixels (juce::Image& image, juce::Rectangle<int> area, int subSamples,
                  const std::function<juce::Colour (float x, float y)>& colourAt);

/** A point at angleDegrees (0 = up, clockwise) and distance radius from the centre. */
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angleDegrees)
{
    const auto a = juce::degreesToRadians (angleDegrees);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}
} // namespace artwork
