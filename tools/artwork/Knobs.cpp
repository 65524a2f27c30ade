/*
 * Renders the knob film strips and the app icon. renderKnobStrip stacks knobFrames square frames
 * vertically, each drawn by drawKnobFrame at an angle stepped evenly from knobStartDegrees to
 * knobEndDegrees. drawKnobFrame paints its layers in order: drop shadow, then skirt or tab, then a
 * spun-metal cap shaded pixel by pixel, then the pointer and a centre dimple. All of its sizes are
 * fractions of the frame's side, taken from knobShapeFor and fixed factors. renderIcon puts a
 * skirted knob at angle 0 onto a rounded glowing plate. The cap's grain comes from a table built
 * once from a fixed seed, so every run gives the same pixels.
 */
#include "Artwork.h"

#include <array>
#include <cmath>

using namespace corvantis;

namespace artwork
{
namespace
{
    const juce::Colour pointerEdge { 0xff04304f };

    /** Fine concentric grain of spun metal: one random shade per third of a pixel of radius. */
    const std::array<float, 512>& spunGrain()
    {
        // Built on the first call only, as a function-local static. The fixed seed makes the grain
        // repeat; each value lies in [-0.5, 0.5).
        static const auto grain = []
        {
            std::array<float, 512> values {};
            juce::Random random (0x5b1a7e);
            for (auto& v : values)
                v = random.nextFloat() - 0.5f;
            return values;
        }();
        return grain;
    }

    /** A spun-metal cap: two bright wedges along the light's diagonal, concentric grain and a bevelled edge. */
    juce::Colour spunMetalAt (float dx, float dy, float radius, float bevel)
    {
        // dx and dy are offsets from the cap's centre in screen axes, with y growing downwards;
        // any point past the radius is left transparent.
        const float d = std::sqrt (dx * dx + dy * dy);
        if (d > radius)
            return juce::Colours::transparentBlack;

        const float phi = std::atan2 (dx, -dy);  // 0 up, clockwise
        const float lightPhi = juce::degreesToRadians (-45.0f);
        const auto& grain = spunGrain();
        // One grain entry per third of a pixel of distance, clamped to the table: d = 10.4 gives
        // ring 31, and every d from about 170.3 on reuses entry 511.
        const int ring = juce::jlimit (0, (int) grain.size() - 1, (int) (d * 3.0f));

        // cos(2(phi − light)) peaks at −45° and 135°, giving the two bright wedges. The grain
        // shifts the level by at most ±0.025. The last term tilts the cap from light at the top
        // left to dark at the bottom right: at the rim on the 135° diagonal, dx = dy = r/√2 gives
        // (dx + dy)/(r√2) = 1, so it subtracts 0.06.
        float lum = 0.7f + 0.16f * std::cos (2.0f * (phi - lightPhi)) + 0.05f * grain[(size_t) ring]
                  - 0.06f * (dx + dy) / (radius * 1.4142135f);
        if (d > radius - bevel)
        {
            // edge runs from 0 at the bevel's inner edge to 1 at the rim, adding up to +0.3 on the
            // side facing the light and up to −0.3 on the far side.
            const float edge = (d - (radius - bevel)) / bevel;
            lum += edge * 0.3f * std::cos (phi - lightPhi);
        }
        lum = juce::jlimit (0.0f, 1.0f, lum);
        // A slight blue cast; only the blue channel can exceed 1, so it alone is clamped.
        return juce::Colour::fromFloatRGBA (lum * 0.97f, lum * 0.99f, juce::jmin (1.0f, lum * 1.03f), 1.0f);
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> c, float r)
    {
        g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    }

    juce::Path circlePath (juce::Point<float> c, float r)
    {
        juce::Path p;
        p.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
        return p;
    }

    void drawPointer (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
    {
        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        juce::Path stroke;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, line);

        juce::DropShadow (colours::accent.withAlpha (0.6f), juce::jmax (1, juce::roundToInt (width * 1.2f)), {}).drawForPath (g, stroke);
        g.setColour (pointerEdge);
        g.strokePath (stroke, juce::PathStrokeType (juce::jmax (0.6f, width * 0.22f)));
        g.setGradientFill (juce::ColourGradient (colours::accentBright.brighter (0.2f), from.x, from.y, colours::accent, to.x, to.y, false));
        g.fillPath (stroke);
    }
} // namespace

// Radii as fractions of the frame side. For the 166 px skirted frame, the body is 62.25 px and the
// cap 39.01 px; for capOnly, the body and cap are equal, so there is no skirt.
KnobShape knobShapeFor (KnobStyle style)
{
    if (style == KnobStyle::skirted)
        return { style, 0.375f, 0.235f };
    return { style, 0.285f, 0.285f };
}

// For a 120 px skirted knob this gives 53.4 px; for a 142 px capOnly knob, 58.22 px.
float wellRadiusFor (KnobStyle style, float side)
{
    return style == KnobStyle::skirted ? 0.445f * side : 0.41f * side;
}

void drawKnobFrame (juce::Graphics& g, juce::Rectangle<float> area, KnobStyle style, float angleDegrees)
{
    const float side = area.getWidth();
    const auto c = area.getCentre();
    const auto shape = knobShapeFor (style);
    const float body = shape.bodyRadius * side;
    const float cap = shape.capRadius * side;
    // Two points on the body circle along the light's diagonal, used as the end points of the
    // gradients below.
    const auto topLeft = polar (c, body, -45.0f);
    const auto bottomRight = polar (c, body, 135.0f);

    auto tab = juce::Path();
    if (style == KnobStyle::capOnly)
    {
        // The tab is built pointing straight up around the origin, then rotated by the knob's
        // angle and moved to the centre. At side 142 the cap is 40.47 px, reach is 51.12 px and
        // the tab is 17.04 px wide, spanning −51.12 to about −23.0.
        const float w = 0.12f * side, reach = cap + 0.075f * side;
        tab.addRoundedRectangle (-w * 0.5f, -reach, w, reach * 0.55f, w * 0.45f);
        tab.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angleDegrees)).translated (c));
    }

    // Shadow on the panel below and right of the knob (light from the top left).
    auto outline = circlePath (c, body);
    // The shadow path includes the tab, so the medium knob's tab casts a shadow too. At side 166
    // the blur is 12 px and the offset is (3, 5).
    outline.addPath (tab);
    const int shadowRadius = juce::jmax (1, juce::roundToInt (0.07f * side));
    const juce::Point<int> shadowOffset (juce::roundToInt (0.018f * side), juce::roundToInt (0.03f * side));
    juce::DropShadow (juce::Colours::black.withAlpha (0.85f), shadowRadius, shadowOffset).drawForPath (g, outline);

    if (style == KnobStyle::skirted)
    {
        juce::ColourGradient skirt (juce::Colour (0xfff7f8fa), topLeft.x, topLeft.y, juce::Colour (0xffa3aab2),
                                    bottomRight.x, bottomRight.y, false);
        skirt.addColour (0.55, juce::Colour (0xffd3d8dd));
        g.setGradientFill (skirt);
        fillCircle (g, c, body);

        // Curvature: the skirt falls away towards its rim.
        juce::ColourGradient fall (juce::Colours::black.withAlpha (0.0f), c.x, c.y, juce::Colours::black.withAlpha (0.16f),
                                   c.x + body, c.y, true);
        fall.addColour (0.7, juce::Colours::black.withAlpha (0.0f));
        g.setGradientFill (fall);
        fillCircle (g, c, body);

        // Grip grooves on the rim turn with the knob.
        const float groove = juce::jmax (0.8f, 0.007f * side);
        for (int i = 0; i < 36; ++i)
        {
            const float a = angleDegrees + 10.0f * (float) i;
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            g.drawLine ({ polar (c, body - 0.075f * side, a), polar (c, body - 0.012f * side, a) }, groove);
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.drawLine ({ polar (c, body - 0.075f * side, a + 1.6f), polar (c, body - 0.012f * side, a + 1.6f) }, groove * 0.8f);
        }

        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.95f), topLeft.x, topLeft.y,
                                  juce::Colours::black.withAlpha (0.45f), bottomRight.x, bottomRight.y, false);
        g.setGradientFill (rim);
        // Inset by 0.5 px so the 1 px stroke falls inside the body's edge.
        g.drawEllipse (c.x - body + 0.5f, c.y - body + 0.5f, body * 2.0f - 1.0f, body * 2.0f - 1.0f, 1.0f);

        // The raised cap throws a soft shadow onto the skirt.
        juce::DropShadow (juce::Colours::black.withAlpha (0.5f), juce::jmax (1, juce::roundToInt (0.035f * side)),
                          { juce::roundToInt (0.01f * side), juce::roundToInt (0.018f * side) })
            .drawForPath (g, circlePath (c, cap));
    }
    else
    {
        juce::ColourGradient tabMetal (juce::Colour (0xffc9ced3), topLeft.x, topLeft.y, juce::Colour (0xff555c64),
                                       bottomRight.x, bottomRight.y, false);
        g.setGradientFill (tabMetal);
        g.fillPath (tab);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (tab, juce::PathStrokeType (juce::jmax (0.6f, 0.006f * side)));
    }

    // The spun-metal cap, shaded pixel by pixel.
    {
        // The smallest integer box around the cap, grown by 1 px; the lambda turns the image-local
        // x and y back into offsets from the cap's centre.
        const auto box = juce::Rectangle<float> (c.x - cap, c.y - cap, cap * 2.0f, cap * 2.0f).getSmallestIntegerContainer().expanded (1);
        auto metal = makeImage (box.getWidth(), box.getHeight(), true);
        const float bevel = juce::jmax (1.2f, 0.018f * side);
        shadePixels (metal, metal.getBounds(), 4, [&] (float x, float y)
                     { return spunMetalAt ((float) box.getX() + x - c.x, (float) box.getY() + y - c.y, cap, bevel); });
        g.setOpacity (1.0f);  // images are drawn at the current colour's opacity
        g.drawImageAt (metal, box.getX(), box.getY());
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawEllipse (c.x - cap, c.y - cap, cap * 2.0f, cap * 2.0f, juce::jmax (0.5f, 0.005f * side));
    }

    // The pointer, from near the centre to near the rim (into the tab on the medium knob).
    const float width = juce::jmax (1.6f, 0.032f * side);
    // The pointer starts at 30% of the cap's radius. On the skirted knob it runs out onto the
    // skirt to 0.05 of the side inside the rim.
    const float inner = cap * 0.3f;
    const float outer = style == KnobStyle::skirted ? body - 0.05f * side : cap + 0.045f * side;
    drawPointer (g, polar (c, inner, angleDegrees), polar (c, outer, angleDegrees), width);

    // A small dimple at the centre where the pointer starts.
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Offset 0.3 px down, so it reads as a recess under light from above.
    fillCircle (g, c.translated (0.0f, 0.3f), juce::jmax (0.8f, 0.022f * side));
}

juce::Image renderKnobStrip (KnobStyle style, int side)
{
    // Frame f occupies rows f·side to (f+1)·side. Its angle is linear in f, starting at
    // knobStartDegrees for f = 0 and reaching knobEndDegrees at f = knobFrames − 1, which requires
    // knobFrames above 1.
    auto strip = makeImage (side, side * knobFrames, true);
    juce::Graphics g (strip);
    for (int f = 0; f < knobFrames; ++f)
    {
        const float angle = knobStartDegrees + (knobEndDegrees - knobStartDegrees) * (float) f / (float) (knobFrames - 1);
        const juce::Rectangle<int> frame (0, f * side, side, side);
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the frame keeps each knob's shadow and pointer glow from spilling into the
        // neighbouring frames.
        g.reduceClipRegion (frame);
        drawKnobFrame (g, frame.toFloat(), style, angle);
    }
    return strip;
}

juce::Image renderIcon (int side)
{
    auto icon = makeImage (side, side, true);
    juce::Graphics g (icon);
    const float s = (float) side;
    // The plate is inset by 3% and its corners are rounded to 20% of the side: 7.68 px and 51.2 px
    // at 256.
    const auto plate = juce::Rectangle<float> (s, s).reduced (s * 0.03f);
    const float corner = s * 0.2f;
    const auto c = plate.getCentre();

    juce::ColourGradient ground (juce::Colour (0xff1d2836), plate.getX(), plate.getY(), juce::Colour (0xff05080c),
                                 plate.getRight(), plate.getBottom(), false);
    g.setGradientFill (ground);
    g.fillRoundedRectangle (plate, corner);

    juce::ColourGradient glow (colours::accent.withAlpha (0.28f), c.x, c.y, colours::accent.withAlpha (0.0f), c.x + s * 0.5f, c.y, true);
    g.setGradientFill (glow);
    g.fillRoundedRectangle (plate, corner);

    // Engraved rings round the knob; fewer at the small sizes, where they would blur together.
    const int rings = side >= 48 ? 3 : (side >= 32 ? 2 : 1);
    for (int i = 0; i < rings; ++i)
    {
        // Ring radii are 0.44, 0.395 and 0.35 of the side. Each dark ring has an accent ring
        // nudged slightly down and right; the outermost accent ring is twice as opaque as the
        // others.
        const float r = s * (0.44f - 0.045f * (float) i);
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, juce::jmax (0.8f, s * 0.01f));
        g.setColour (colours::accent.withAlpha (i == 0 ? 0.6f : 0.3f));
        g.drawEllipse (c.x - r + s * 0.004f, c.y - r + s * 0.006f, r * 2.0f, r * 2.0f, juce::jmax (0.6f, s * 0.006f));
    }

    juce::ColourGradient edge (juce::Colours::white.withAlpha (0.3f), plate.getX(), plate.getY(),
                               juce::Colours::black.withAlpha (0.6f), plate.getRight(), plate.getBottom(), false);
    g.setGradientFill (edge);
    g.drawRoundedRectangle (plate.reduced (0.5f), corner, juce::jmax (1.0f, s * 0.008f));

    // The knob fills 84% of the icon, centred on it.
    drawKnobFrame (g, juce::Rectangle<float> (s, s).withSizeKeepingCentre (s * 0.84f, s * 0.84f), KnobStyle::skirted, 0.0f);
    return icon;
}
} // namespace artwork
