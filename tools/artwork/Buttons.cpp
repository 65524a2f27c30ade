/*
 * Draws the editor's toggles and buttons as small fixed-size images from code. Each render
 * function makes a fresh image with makeImage, draws into it through its own Graphics and returns
 * it, so calls share no state and may come in any order. The bool argument chooses between the two
 * looks of the same control (on or off, locked or open, pressed or released, next or previous).
 * The drawing pieces from Artwork.h do the shared work: bevel tiles, chevrons, engraved and
 * glowing text. roundedEnds is a local path builder used only for the algorithm arrows.
 */
#include "Artwork.h"

using namespace corvantis;

namespace artwork
{
namespace
{
    /** A bar whose left and right ends have their own corner radii (circular arcs). */
    juce::Path roundedEnds (juce::Rectangle<float> area, float leftRadius, float rightRadius)
    {
        // 4/3 (sqrt 2 - 1): control points placed k times the radius from each end of a corner
        // make a cubic that stays within a tiny fraction of a true quarter circle.
        constexpr float k = 0.5522848f;  // cubic approximation of a quarter circle
        const float l = area.getX(), r = area.getRight(), t = area.getY(), b = area.getBottom();
        const float rl = leftRadius, rr = rightRadius;
        juce::Path p;
        // The path runs clockwise from the top edge, with one cubic per corner. The radii are not
        // clamped, so each one must stay at most half the height and their sum at most the width,
        // or the edges cross.
        p.startNewSubPath (l + rl, t);
        p.lineTo (r - rr, t);
        p.cubicTo (r - rr + k * rr, t, r, t + rr - k * rr, r, t + rr);
        p.lineTo (r, b - rr);
        p.cubicTo (r, b - rr + k * rr, r - rr + k * rr, b, r - rr, b);
        p.lineTo (l + rl, b);
        p.cubicTo (l + rl - k * rl, b, l, b - rl + k * rl, l, b - rl);
        p.lineTo (l, t + rl);
        p.cubicTo (l, t + rl - k * rl, l + rl - k * rl, t, l + rl, t);
        p.closeSubPath();
        return p;
    }
} // namespace

juce::Image renderBypassToggle (const Fonts& fonts, bool on)
{
    // The key is 79 x 30 with alpha. It is reduced by half a pixel so the one-pixel outline falls
    // on pixel centres.
    auto image = makeImage (79, 30, true);
    juce::Graphics g (image);
    const auto key = image.getBounds().toFloat().reduced (0.5f);

    // Grey bevelled frame, lit from the top left.
    juce::ColourGradient frame (juce::Colour (0xffe1e5e9), key.getX(), key.getY(), juce::Colour (0xff4f565e),
                                key.getRight(), key.getBottom(), false);
    g.setGradientFill (frame);
    g.fillRoundedRectangle (key, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (key, 4.0f, 1.0f);

    // The black fill, one pixel larger than the face, leaves a dark rim between the grey frame and
    // the face.
    const auto face = key.reduced (3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (face.expanded (1.0f), 3.0f);
    // When on, an orange vertical gradient is drawn first. A radial white glow from the face's
    // centre then fades to nothing at the right edge.
    if (on)
    {
        juce::ColourGradient lit (juce::Colour (0xffffc061), 0.0f, face.getY(), juce::Colour (0xffe96d00), 0.0f, face.getBottom(), false);
        g.setGradientFill (lit);
        g.fillRoundedRectangle (face, 2.5f);
        juce::ColourGradient hot (juce::Colours::white.withAlpha (0.45f), face.getCentreX(), face.getCentreY(),
                                  juce::Colours::white.withAlpha (0.0f), face.getRight(), face.getCentreY(), true);
        g.setGradientFill (hot);
        g.fillRoundedRectangle (face, 2.5f);
    }
    else
    {
        juce::ColourGradient dark (juce::Colour (0xff222a33), 0.0f, face.getY(), juce::Colour (0xff0a0d11), 0.0f, face.getBottom(), false);
        g.setGradientFill (dark);
        g.fillRoundedRectangle (face, 2.5f);
    }
    // This is a one-pixel sheen along the face's top edge, inset 2.5 px so it stays clear of the
    // rounded corners.
    g.setColour (juce::Colours::white.withAlpha (on ? 0.55f : 0.12f));
    g.fillRect (face.reduced (2.5f, 0.0f).withHeight (1.0f));

    // When on, the label is dark engraved lettering on the orange. When off, it is blue glowing
    // lettering on the dark face.
    const auto font = fonts.heavy (12.0f).withExtraKerningFactor (0.12f);
    if (on)
        drawEngravedText (g, "BYPASS", font, face, juce::Justification::centred, juce::Colour (0xff140a00), 0.35f);
    else
        drawGlowingText (g, "BYPASS", font, face, juce::Justification::centred, colours::accent, 3);
    return image;
}

juce::Image renderMonoToggle (const Fonts& fonts, bool on)
{
    auto image = makeImage (70, 30, true);
    juce::Graphics g (image);

    // Two light-grey plates lettered MONO and IN.
    const juce::Rectangle<float> plates[] { { 1.5f, 6.5f, 33.0f, 17.0f }, { 36.5f, 6.5f, 15.0f, 17.0f } };
    const char* words[] { "MONO", "IN" };
    for (int i = 0; i < 2; ++i)
    {
        const auto plate = plates[i];
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The shadow is drawn first, half a pixel right and one pixel down, so only its lower
        // right edge shows past the plate.
        g.fillRoundedRectangle (plate.translated (0.5f, 1.0f), 2.5f);
        juce::ColourGradient face (juce::Colour (0xfff1f3f5), 0.0f, plate.getY(), juce::Colour (0xffaab1b8), 0.0f, plate.getBottom(), false);
        g.setGradientFill (face);
        g.fillRoundedRectangle (plate, 2.5f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawRoundedRectangle (plate, 2.5f, 0.8f);
        drawEngravedText (g, words[i], fonts.heavy (9.5f).withExtraKerningFactor (0.04f), plate, juce::Justification::centred,
                          juce::Colour (0xff262c33), 0.6f);
    }

    // The round indicator with its grey ring.
    const juce::Point<float> c (61.5f, 15.0f);
    // Ring radius is 7 and lamp radius is 4.6. The black disc at 4.6 + 0.8 leaves a 0.8 px dark
    // gap between the metal ring and the lamp.
    const float ring = 7.0f, lamp = 4.6f;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - ring + 0.5f, c.y - ring + 1.0f, ring * 2.0f, ring * 2.0f);
    juce::ColourGradient metal (juce::Colour (0xffe6e9ec), c.x - ring, c.y - ring, juce::Colour (0xff5d646b), c.x + ring, c.y + ring, false);
    g.setGradientFill (metal);
    g.fillEllipse (c.x - ring, c.y - ring, ring * 2.0f, ring * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (c.x - lamp - 0.8f, c.y - lamp - 0.8f, (lamp + 0.8f) * 2.0f, (lamp + 0.8f) * 2.0f);

    if (on)
    {
        juce::Path glowShape;
        glowShape.addEllipse (c.x - lamp, c.y - lamp, lamp * 2.0f, lamp * 2.0f);
        // The drop shadow of the lamp's own shape, in the accent colour, acts as a glow. It must
        // be drawn before the lamp fill so that it only shows around the lamp.
        juce::DropShadow (colours::accent.withAlpha (0.9f), 5, {}).drawForPath (g, glowShape);
        // This radial gradient is centred up and to the left of the lamp's centre, so the lamp
        // looks lit from above.
        juce::ColourGradient lit (juce::Colour (0xffd8f3ff), c.x - 1.0f, c.y - 1.5f, juce::Colour (0xff0078c8), c.x + lamp, c.y + lamp, true);
        lit.addColour (0.45, colours::accentBright);
        g.setGradientFill (lit);
    }
    else
    {
        juce::ColourGradient unlit (juce::Colour (0xff33404c), c.x - 1.0f, c.y - 1.5f, juce::Colour (0xff0b1015), c.x + lamp, c.y + lamp, true);
        g.setGradientFill (unlit);
    }
    // Both branches only set the fill, and this one ellipse draws the lamp in either state.
    g.fillEllipse (c.x - lamp, c.y - lamp, lamp * 2.0f, lamp * 2.0f);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.8f : 0.25f));
    g.fillEllipse (c.x - 2.4f, c.y - 3.0f, 2.0f, 1.6f);
    return image;
}

juce::Image renderLock (bool locked)
{
    auto image = makeImage (16, 16, true);
    juce::Graphics g (image);
    const auto body = juce::Rectangle<float> (3.0f, 7.5f, 10.0f, 7.5f);

    // Shackle: closed into the body, or lifted with its right leg free.
    juce::Path shackle;
    // The arc is centred at top + 3 with radius 3, so the shackle's apex is at y = top. The open
    // shackle sits 1.2 px higher, and its right leg ends at 5.4, short of the body's top at 7.5.
    const float top = locked ? 2.0f : 0.8f;
    shackle.startNewSubPath (5.0f, body.getY() + 0.5f);
    shackle.lineTo (5.0f, top + 3.0f);
    // Angles run clockwise from straight up, so going from -halfPi to +halfPi sweeps from the left
    // leg over the top to the right leg. The arc joins the current subpath.
    shackle.addCentredArc (8.0f, top + 3.0f, 3.0f, 3.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi);
    shackle.lineTo (11.0f, locked ? body.getY() + 0.5f : top + 4.6f);

    const auto light = locked ? colours::accentBright : juce::Colour (0xffb4bcc4);
    const auto dark = locked ? juce::Colour (0xff0a70b5) : juce::Colour (0xff6b737c);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Each shape is stroked twice, wide and dark and then narrower in colour, which gives it a
    // dark outline.
    g.strokePath (shackle, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (light);
    g.strokePath (shackle, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (body.expanded (0.6f), 2.0f);
    g.setGradientFill (juce::ColourGradient (light, 0.0f, body.getY(), dark, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 1.6f);
    g.setColour (locked ? colours::ink : juce::Colour (0xff20262c));
    // The keyhole is drawn as a round hole with a thin slot under it.
    g.fillEllipse (7.0f, 9.6f, 2.0f, 2.0f);
    g.fillRect (juce::Rectangle<float> (7.6f, 10.8f, 0.8f, 2.2f));
    return image;
}

juce::Image renderPresetArrow (bool next, bool pressed)
{
    // This tile is opaque, without alpha, because the bevel tile covers the whole image.
    auto image = makeImage (25, 27, false);
    juce::Graphics g (image);
    drawBevelTile (g, image.getBounds().toFloat(), pressed);
    g.setColour (pressed ? colours::ink : juce::Colours::white);
    // The chevron is nudged half a pixel in the direction it points, around the tile's centre at
    // 12.5, 13.5.
    drawChevron (g, { 12.5f + (next ? 0.5f : -0.5f), 13.5f }, 3.0f, 5.5f, next, 2.0f);
    return image;
}

juce::Image renderSaveButton (const Fonts& fonts, bool pressed)
{
    auto image = makeImage (50, 27, false);
    juce::Graphics g (image);
    drawBevelTile (g, image.getBounds().toFloat(), pressed);
    g.setColour (pressed ? colours::ink : juce::Colours::white);
    g.setFont (fonts.heavy (11.5f).withExtraKerningFactor (0.1f));
    g.drawText ("SAVE", image.getBounds().toFloat().translated (0.5f, 0.0f), juce::Justification::centred, false);
    return image;
}

juce::Image renderRandomButton (bool pressed)
{
    auto image = makeImage (50, 27, false);
    juce::Graphics g (image);
    drawBevelTile (g, image.getBounds().toFloat(), pressed);

    // A die tipped a little, showing five.
    const juce::Point<float> c (25.0f, 13.5f);
    // The die path and every pip centre go through the same -12 degree rotation about the die's
    // centre, so the pips stay on the tipped face.
    const auto turn = juce::AffineTransform::rotation (juce::degreesToRadians (-12.0f), c.x, c.y);
    juce::Path die;
    die.addRoundedRectangle (c.x - 7.0f, c.y - 7.0f, 14.0f, 14.0f, 3.0f);
    die.applyTransform (turn);
    g.setColour (pressed ? colours::ink : juce::Colours::white);
    g.fillPath (die);

    g.setColour (pressed ? colours::accent : juce::Colour (0xff2a3038));
    // With offsets of ±3.6 on a 14 px die, the corner pips sit 3.4 px inside each edge.
    const juce::Point<float> pips[] { { -3.6f, -3.6f }, { 3.6f, -3.6f }, { 0.0f, 0.0f }, { -3.6f, 3.6f }, { 3.6f, 3.6f } };
    for (auto p : pips)
    {
        auto at = (c + p).transformedBy (turn);
        g.fillEllipse (at.x - 1.45f, at.y - 1.45f, 2.9f, 2.9f);
    }
    return image;
}

juce::Image renderAlgorithmArrow (bool next, bool pressed)
{
    auto image = makeImage (18, 13, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (0.5f);

    // Rounded at the outer end; the inner end, where the pair meets, only softened.
    const float outer = 6.0f, inner = 3.0f;
    // The area is 17 x 12 after reduction, so the outer radius of 6 is exactly half the height and
    // the outer end is a full semicircle. For next, the left end gets 3 and the right end 6;
    // previous mirrors this.
    const auto shape = roundedEnds (area, next ? inner : outer, next ? outer : inner);

    juce::ColourGradient fill (pressed ? colours::accentBright : juce::Colour (0xff17596c), 0.0f, area.getY(),
                               pressed ? juce::Colour (0xff0a86d6) : juce::Colour (0xff0a2b36), 0.0f, area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillPath (shape);
    g.setColour (pressed ? juce::Colour (0xffa6e4ff) : juce::Colour (0xff3a94ad));
    g.strokePath (shape, juce::PathStrokeType (0.9f));

    g.setColour (pressed ? colours::ink : juce::Colours::white);
    // The chevron is centred on the image's middle at 9, 6.5, then shifted half a pixel toward its
    // point.
    drawChevron (g, { 9.0f + (next ? 0.5f : -0.5f), 6.5f }, 1.9f, 3.2f, next, 1.6f);
    return image;
}
} // namespace artwork
