/*
 * Paints the parts of a brushed-metal, starfield-backed control face, either through a
 * juce::Graphics or straight into an image's pixels. Each painter is a free function that takes
 * the target context and the area or centre to fill. Most build their look from stacked
 * ColourGradient fills: shadow toward the top left, light toward the bottom right. The randomised
 * painters draw every value from a caller-supplied juce::Random, so a generator in the same state
 * gives the same picture. Text painters first turn the string into a Path, so the glyphs can be
 * filled several times at no extra layout cost.
 */
#include "Artwork.h"

using namespace corvantis;

namespace artwork
{
bool loadFonts (const juce::File& folder, Fonts& fonts)
{
    // Reads the named file from the folder and builds a typeface from its bytes; a missing,
    // unreadable or empty file yields nullptr instead.
    auto load = [&folder] (const char* name) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        if (! folder.getChildFile (name).loadFileAsData (data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };

    fonts.regular = load ("DejaVuSans.ttf");
    fonts.bold = load ("DejaVuSans-Bold.ttf");
    // Succeeds only when both faces loaded; the fields keep whatever load returned either way, so
    // callers must check the result rather than assume the fields are set.
    return fonts.regular != nullptr && fonts.bold != nullptr;
}

juce::Image makeImage (int width, int height, bool withAlpha)
{
    // The true argument clears the pixels, so an ARGB image starts fully transparent and an RGB
    // one black.
    return juce::Image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true, juce::SoftwareImageType());
}

// Fills each pixel of the area with the mean of subSamples by subSamples calls to colourAt, taken
// at the centres of an even grid inside the pixel; subSamples must be positive, since step and
// weight divide by it.
void shadePixels (juce::Image& image, juce::Rectangle<int> area, int subSamples,
                  const std::function<juce::Colour (float x, float y)>& colourAt)
{
    // Clipping to the image first keeps every pixel pointer below inside the bitmap.
    area = area.getIntersection (image.getBounds());
    // Write-only access: old contents are never read, and each pixel in the area is overwritten.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const float step = 1.0f / (float) subSamples;
    const float weight = 1.0f / (float) (subSamples * subSamples);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Averaged in premultiplied form, so a half-covered pixel keeps its colour and halves its alpha.
            float a = 0.0f, r = 0.0f, gr = 0.0f, b = 0.0f;
            for (int j = 0; j < subSamples; ++j)
            {
                for (int i = 0; i < subSamples; ++i)
                {
                    // Sample offsets inside the pixel: with subSamples 4, step is 0.25 and the
                    // offsets run 0.125, 0.375, 0.625 and 0.875 from the pixel's corner.
                    const auto c = colourAt ((float) x + ((float) i + 0.5f) * step, (float) y + ((float) j + 0.5f) * step);
                    const float alpha = c.getFloatAlpha();
                    a += alpha;
                    r += c.getFloatRed() * alpha;
                    gr += c.getFloatGreen() * alpha;
                    b += c.getFloatBlue() * alpha;
                }
            }

            // weight turns the sums into means before scaling to 0..255; e.g. four samples, two
            // opaque white and two clear, give a = 2 * 0.25 * 255 = 127.5, about 128, with red,
            // green and blue the same, a premultiplied half-white.
            auto toByte = [weight] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v * weight * 255.0f)); };
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // PixelARGB holds premultiplied components, which is why the colour sums above were
            // weighted by alpha.
            pixel->setARGB (toByte (a), toByte (r), toByte (gr), toByte (b));
        }
    }
}

//==============================================================================
void drawBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random)
{
    // Restores the clip when the function returns, so later painting is not confined to this
    // plate.
    juce::Graphics::ScopedSaveState state (g);
    // The clip trims streaks that start left of the area or run past its right edge.
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    // Both ends have x 0, so the gradient varies only with y, from the top edge through a middle
    // stop to the bottom edge.
    juce::ColourGradient base (juce::Colour (0xffdde1e5), 0.0f, area.getY(), juce::Colour (0xff9ba3ab), 0.0f, area.getBottom(), false);
    base.addColour (0.5, juce::Colour (0xffc2c8ce));
    g.setGradientFill (base);
    g.fillRect (area);

    // A broad sheen across the plate, brightest left of the middle (light from the top left).
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), area.getX(), 0.0f,
                                juce::Colours::white.withAlpha (0.0f), area.getRight(), 0.0f, false);
    sheen.addColour (0.28, juce::Colours::white.withAlpha (0.22f));
    sheen.addColour (0.55, juce::Colours::white.withAlpha (0.02f));
    sheen.addColour (0.78, juce::Colours::white.withAlpha (0.12f));
    g.setGradientFill (sheen);
    g.fillRect (area);

    // Grain: short horizontal streaks, a little lighter or darker than the plate.
    const int streaks = (int) (area.getWidth() * area.getHeight() / 9.0f);
    // Streak count scales with area, one per 9 square units; e.g. a 300 by 90 plate gets 3000
    // streaks.
    for (int i = 0; i < streaks; ++i)
    {
        // nextInt needs a positive bound, so the area must be at least one unit tall; the
        // whole-number offset puts each one-unit streak on a pixel row.
        const float y = area.getY() + (float) random.nextInt ((int) area.getHeight());
        const float length = 20.0f + random.nextFloat() * 200.0f;
        // Starts reach up to 60 units left of the area so the left edge also gets streaks; lengths
        // of 20 to 220 can run past the right edge, where the clip cuts them.
        const float x = area.getX() - 60.0f + random.nextFloat() * (area.getWidth() + 60.0f);
        const bool light = random.nextBool();
        // Light streaks get alpha 0.05 to 0.11, dark ones 0.035 to 0.095.
        const float alpha = (light ? 0.05f : 0.035f) + 0.06f * random.nextFloat();
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (x, y, length, 1.0f));
    }
}

// Scatters count stars uniformly over the area, each with its own size, alpha and one of four
// tints; brightness scales every star's alpha.
void drawStarfield (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random, int count, float brightness)
{
    const juce::Colour tints[] { juce::Colour (0xffffffff), juce::Colour (0xffd2e6ff), juce::Colour (0xffbfe0ff),
                                 juce::Colour (0xfffff0d8) };

    for (int i = 0; i < count; ++i)
    {
        const float x = area.getX() + random.nextFloat() * area.getWidth();
        const float y = area.getY() + random.nextFloat() * area.getHeight();
        const float sizeRoll = random.nextFloat();
        // The fourth power keeps most stars small: radius runs 0.35 to 1.6, and it exceeds 1.0
        // only for rolls above about 0.85, roughly 15 % of stars.
        const float radius = 0.35f + 1.25f * sizeRoll * sizeRoll * sizeRoll * sizeRoll;
        const float roll = random.nextFloat();
        // Squaring the roll favours dim stars; alpha runs from 0.18 to 1.0 times brightness.
        const float alpha = brightness * (0.18f + 0.82f * roll * roll);
        const auto tint = tints[random.nextInt (4)];

        if (radius > 1.0f)
        {
            // Bright stars get a halo and a faint cross glint.
            const float halo = radius * 4.5f;
            // Radial gradient reaching 4.5 radii out; the glints below span 8 radii, half a unit
            // thick.
            juce::ColourGradient glow (tint.withAlpha (alpha * 0.35f), x, y, tint.withAlpha (0.0f), x + halo, y, true);
            g.setGradientFill (glow);
            g.fillEllipse (x - halo, y - halo, halo * 2.0f, halo * 2.0f);
            g.setColour (tint.withAlpha (alpha * 0.3f));
            g.fillRect (juce::Rectangle<float> (x - radius * 4.0f, y - 0.25f, radius * 8.0f, 0.5f));
            g.fillRect (juce::Rectangle<float> (x - 0.25f, y - radius * 4.0f, 0.5f, radius * 8.0f));
        }

        // The core is drawn last so it sits on top of its own halo and glints.
        g.setColour (tint.withAlpha (alpha));
        g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);
    }
}

// Paints nine soft radial clouds with radius 60 to 230 and centre alpha 0.16 to 0.30, fading to
// clear at the rim and clipped to the area; the fixed count and order of random draws fix the
// picture for a given generator state.
void drawNebula (juce::Graphics& g, juce::Rectangle<float> area, juce::Random& random)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    const juce::Colour clouds[] { juce::Colour (0xff0d4f78), juce::Colour (0xff2b2466), juce::Colour (0xff0a3a5c),
                                  juce::Colour (0xff123e6e) };
    for (int i = 0; i < 9; ++i)
    {
        const float x = area.getX() + random.nextFloat() * area.getWidth();
        const float y = area.getY() + random.nextFloat() * area.getHeight();
        const float radius = 60.0f + random.nextFloat() * 170.0f;
        const auto colour = clouds[random.nextInt (4)];
        juce::ColourGradient cloud (colour.withAlpha (0.16f + 0.14f * random.nextFloat()), x, y,
                                    colour.withAlpha (0.0f), x + radius, y, true);
        g.setGradientFill (cloud);
        g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);
    }
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill)
{
    constexpr float corner = 7.0f;

    // Sunk into the face: the lip catches light at the bottom right, the top left falls into shadow.
    juce::ColourGradient lip (juce::Colours::black.withAlpha (0.7f), area.getX(), area.getY(),
                              juce::Colours::white.withAlpha (0.16f), area.getRight(), area.getBottom(), false);
    g.setGradientFill (lip);
    // Expanding by half a unit with a one-unit stroke puts the lip just outside the fill, and
    // corner + 0.5 keeps its corners concentric with the fill's.
    g.drawRoundedRectangle (area.expanded (0.5f), corner + 0.5f, 1.0f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    juce::Path inside;
    inside.addRoundedRectangle (area, corner);
    // Saved after the fill, so only the inner shadows are clipped to the rounded shape; the clip
    // is undone on return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (inside);
    // The top shadow fades from 0.45 black to clear over 10 units; the left one below fades from
    // 0.3 over 7 units.
    juce::ColourGradient top (juce::Colours::black.withAlpha (0.45f), 0.0f, area.getY(),
                              juce::Colours::black.withAlpha (0.0f), 0.0f, area.getY() + 10.0f, false);
    g.setGradientFill (top);
    g.fillRect (area.withHeight (10.0f));
    juce::ColourGradient left (juce::Colours::black.withAlpha (0.3f), area.getX(), 0.0f,
                               juce::Colours::black.withAlpha (0.0f), area.getX() + 7.0f, 0.0f, false);
    g.setGradientFill (left);
    g.fillRect (area.withWidth (7.0f));
}

// Paints a circular cut in layers: outer lip, dark floor, wall shadow, concentric grooves and a
// rim light, each drawn over the one before.
void drawWell (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // box(r) is the square that bounds a circle of radius r about the centre.
    const auto box = [centre] (float r) { return juce::Rectangle<float> (centre.x - r, centre.y - r, r * 2.0f, r * 2.0f); };
    // Every gradient in the well runs along the diagonal between these two points, or from the
    // first toward the centre.
    const auto topLeft = polar (centre, radius, -45.0f);
    const auto bottomRight = polar (centre, radius, 135.0f);

    // Outer lip of the cut: dark at the top left, lit at the bottom right.
    juce::ColourGradient lip (juce::Colours::black.withAlpha (0.75f), topLeft.x, topLeft.y,
                              juce::Colours::white.withAlpha (0.2f), bottomRight.x, bottomRight.y, false);
    g.setGradientFill (lip);
    g.drawEllipse (box (radius + 1.0f), 1.6f);

    juce::ColourGradient floor (juce::Colour (0xff06080b), topLeft.x, topLeft.y, juce::Colour (0xff171d25),
                                bottomRight.x, bottomRight.y, false);
    g.setGradientFill (floor);
    g.fillEllipse (box (radius));

    // The wall's shadow inside the top-left rim.
    juce::ColourGradient wall (juce::Colours::black.withAlpha (0.7f), topLeft.x, topLeft.y,
                               juce::Colours::black.withAlpha (0.0f), centre.x, centre.y, false);
    g.setGradientFill (wall);
    // A 4-unit stroke at radius - 2 covers the band from radius - 4 out to the rim, fading toward
    // the centre.
    g.drawEllipse (box (radius - 2.0f), 4.0f);

    // Concentric grooves: a dark cut with a lit edge below and right of it.
    for (float r = radius - 4.5f; r > radius * 0.55f; r -= 4.0f)
    {
        // Grooves step inward 4 units from radius - 4.5 while still above 55 % of the radius; e.g.
        // radius 30 gives grooves at 25.5, 21.5 and 17.5, and stops before 13.5.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (box (r), 1.0f);
        juce::ColourGradient edge (juce::Colours::white.withAlpha (0.02f), topLeft.x, topLeft.y,
                                   juce::Colours::white.withAlpha (0.13f), bottomRight.x, bottomRight.y, false);
        g.setGradientFill (edge);
        // The lit stroke is one unit outside the dark groove, so it reads as the groove's outer
        // edge.
        g.drawEllipse (box (r + 1.0f), 0.8f);
    }

    // A faint blue rim light, the accent of the face.
    juce::ColourGradient rim (colours::accent.withAlpha (0.0f), topLeft.x, topLeft.y,
                              colours::accent.withAlpha (0.28f), bottomRight.x, bottomRight.y, false);
    g.setGradientFill (rim);
    g.drawEllipse (box (radius - 0.8f), 1.0f);
}

// Draws eleven dots at 30-degree steps from knobStartDegrees, 300 degrees in all; the ends and the
// middle, i 0, 5 and 10, get the larger radius.
void drawScaleDots (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    for (int i = 0; i <= 10; ++i)
    {
        const auto p = polar (centre, radius, knobStartDegrees + 30.0f * (float) i);
        const float r = (i == 0 || i == 5 || i == 10) ? 1.6f : 1.15f;
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // A dark copy offset 0.5 right and 0.7 down, drawn first, is the dot's shadow.
        g.fillEllipse (p.x - r + 0.5f, p.y - r + 0.7f, r * 2.0f, r * 2.0f);
        g.setColour (juce::Colour (0xff8a96a3));
        g.fillEllipse (p.x - r, p.y - r, r * 2.0f, r * 2.0f);
    }
}

void drawPadGrid (juce::Graphics& g, juce::Rectangle<int> pad)
{
    // The frame lies just outside the pad's 255 pixels: 16 cells of 16 pixels from frame to frame,
    // so the middle line falls where the dot sits at 50 %.
    const auto frame = juce::Rectangle<int> (pad.getX() - 1, pad.getY() - 1, 257, 257);
    const auto frameF = frame.toFloat();

    juce::Path glowShape;
    glowShape.addRectangle (frameF);
    // The glow is drawn before the fill, so inside the frame the fill covers most of it and it
    // shows mainly as a halo outside.
    juce::DropShadow (colours::accent.withAlpha (0.55f), 14, {}).drawForPath (g, glowShape);

    juce::ColourGradient deep (juce::Colour (0xf2071d36), frameF.getX(), frameF.getY(), juce::Colour (0xf5020912),
                               frameF.getRight(), frameF.getBottom(), false);
    g.setGradientFill (deep);
    g.fillRect (frame);

    juce::ColourGradient bloom (colours::accent.withAlpha (0.13f), frameF.getCentreX(), frameF.getCentreY(),
                                colours::accent.withAlpha (0.0f), frameF.getRight(), frameF.getCentreY(), true);
    g.setGradientFill (bloom);
    g.fillRect (frame);

    for (int k = 1; k < 16; ++k)
    {
        // k 8 is the centre line, k 4 and 12 the quarter lines, and the rest are faint.
        const float alpha = k == 8 ? 0.5f : (k % 4 == 0 ? 0.34f : 0.17f);
        g.setColour (colours::accent.withAlpha (alpha));
        // Lines sit at frame offset 16 k for k 1 to 15 and run 255 pixels between the frame's
        // edges, so cells are 16 pixels and k 8 falls at offset 128.
        g.fillRect (frame.getX() + 16 * k, frame.getY() + 1, 1, 255);
        g.fillRect (frame.getX() + 1, frame.getY() + 16 * k, 255, 1);
    }

    g.setColour (colours::accentBright);
    // Drawn last so the bright border sits over the grid line ends and the fill.
    g.drawRect (frame, 1);
}

void drawTab (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, bool pointsLeft, const juce::String& letter)
{
    const float point = 6.0f, corner = 3.0f;
    juce::Path tab;
    // Both branches trace the outline from the tip at mid-height, through the two 3-unit rounded
    // corners at the far end, back to the 6-unit point.
    if (pointsLeft)
    {
        tab.startNewSubPath (area.getX(), area.getCentreY());
        tab.lineTo (area.getX() + point, area.getY());
        tab.lineTo (area.getRight() - corner, area.getY());
        tab.quadraticTo (area.getRight(), area.getY(), area.getRight(), area.getY() + corner);
        tab.lineTo (area.getRight(), area.getBottom() - corner);
        tab.quadraticTo (area.getRight(), area.getBottom(), area.getRight() - corner, area.getBottom());
        tab.lineTo (area.getX() + point, area.getBottom());
    }
    else
    {
        tab.startNewSubPath (area.getRight(), area.getCentreY());
        tab.lineTo (area.getRight() - point, area.getBottom());
        tab.lineTo (area.getX() + corner, area.getBottom());
        tab.quadraticTo (area.getX(), area.getBottom(), area.getX(), area.getBottom() - corner);
        tab.lineTo (area.getX(), area.getY() + corner);
        tab.quadraticTo (area.getX(), area.getY(), area.getX() + corner, area.getY());
        tab.lineTo (area.getRight() - point, area.getY());
    }
    tab.closeSubPath();

    // The shadow is drawn first so it glows behind the body rather than over it.
    juce::DropShadow (colours::accent.withAlpha (0.5f), 6, {}).drawForPath (g, tab);
    juce::ColourGradient body (colours::accentBright, 0.0f, area.getY(), colours::accentDeep, 0.0f, area.getBottom(), false);
    g.setGradientFill (body);
    g.fillPath (tab);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillRect (juce::Rectangle<float> (area.getX() + point, area.getY(), area.getWidth() - point - corner, 1.0f));
    g.setColour (colours::ink.withAlpha (0.7f));
    g.strokePath (tab, juce::PathStrokeType (0.8f));

    // The letter box drops the pointed end, less one unit, so the letter centres on the tab's
    // body.
    const auto letterArea = pointsLeft ? area.withTrimmedLeft (point - 1.0f) : area.withTrimmedRight (point - 1.0f);
    g.setColour (colours::ink);
    g.setFont (fonts.heavy (13.5f));
    g.drawText (letter, letterArea, juce::Justification::centred, false);
}

// Paints a sunken display box: a faint highlight offset down and right, a dark vertical gradient
// fill, an accent inner border and a dark line just under the top edge.
void drawReadout (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (area.expanded (0.5f).translated (0.5f, 0.5f), 3.5f, 1.0f);
    juce::ColourGradient fill (juce::Colour (0xff020407), 0.0f, area.getY(), juce::Colour (0xff08101a), 0.0f, area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (colours::accent.withAlpha (0.22f));
    g.drawRoundedRectangle (area.reduced (0.5f), 2.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Inset 2 units at each side and moved one unit below the top edge.
    g.fillRect (area.reduced (2.0f, 0.0f).withHeight (1.0f).translated (0.0f, 1.0f));
}

// Draws a screw head: offset shadow, diagonal metal gradient, outline, then a slot through the
// centre spanning 72 % of the radius each way at slotDegrees.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees)
{
    const juce::Rectangle<float> head (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (head.translated (0.6f, 0.9f).expanded (0.6f));
    juce::ColourGradient metal (juce::Colour (0xfff2f4f6), head.getX(), head.getY(), juce::Colour (0xff6d747c),
                                head.getRight(), head.getBottom(), false);
    g.setGradientFill (metal);
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (head, 0.7f);

    const auto a = polar (centre, radius * 0.72f, slotDegrees);
    // The slot's ends are 180 degrees apart, so the line passes through the centre.
    const auto b = polar (centre, radius * 0.72f, slotDegrees + 180.0f);
    g.setColour (juce::Colour (0xff3a4048));
    g.drawLine ({ a, b }, 1.3f);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    // The same line moved 0.5 right and 0.8 down, thinner and light, reads as the slot's lit lower
    // edge.
    g.drawLine ({ a.translated (0.5f, 0.8f), b.translated (0.5f, 0.8f) }, 0.6f);
}

// Fills a tile in lit or unlit colours and adds one-unit bevel lines: light along the top and
// left, dark along the bottom and right.
void drawBevelTile (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    juce::ColourGradient face (lit ? juce::Colour (0xff4ccaff) : juce::Colour (0xff414952), 0.0f, area.getY(),
                               lit ? juce::Colour (0xff0a84d4) : juce::Colour (0xff1f242a), 0.0f, area.getBottom(), false);
    g.setGradientFill (face);
    g.fillRect (area);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.5f : 0.2f));
    g.fillRect (area.withHeight (1.0f));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.25f : 0.08f));
    // The left line skips the top unit and the right line skips the bottom unit, so no corner
    // pixel is painted twice.
    g.fillRect (area.withWidth (1.0f).withTrimmedTop (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillRect (area.withTrimmedTop (area.getHeight() - 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (area.withTrimmedLeft (area.getWidth() - 1.0f).withTrimmedBottom (1.0f));
}

//==============================================================================
juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                     juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // One line only, with a minimum horizontal scale of 1.0, so the glyphs are never squashed
    // sideways to fit.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1, 1.0f);
    juce::Path path;
    // Returning a Path lets callers fill the glyphs more than once, offset or glowing, without
    // laying them out again.
    glyphs.createPath (path);
    return path;
}

void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                       juce::Justification justification, juce::Colour colour, float highlightAlpha)
{
    const auto path = textPath (text, font, area, justification);
    g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
    // The highlight copy sits one unit lower and is filled first, so only a lit edge shows below
    // each glyph.
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (path);
}

void drawGlowingText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, juce::Colour colour, int glowRadius)
{
    const auto path = textPath (text, font, area, justification);
    // The glow uses the text colour at 70 % of its alpha and is drawn under the solid glyphs.
    juce::DropShadow (colour.withMultipliedAlpha (0.7f), glowRadius, {}).drawForPath (g, path);
    g.setColour (colour);
    g.fillPath (path);
}

void drawChevron (juce::Graphics& g, juce::Point<float> centre, float halfWidth, float halfHeight, bool pointsRight,
                  float thickness)
{
    // dir flips the x offsets: the tip lands at centre.x + dir * halfWidth, and both arm ends on
    // the opposite side, halfHeight above and below.
    const float dir = pointsRight ? 1.0f : -1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (centre.x - dir * halfWidth, centre.y - halfHeight);
    chevron.lineTo (centre.x + dir * halfWidth, centre.y);
    chevron.lineTo (centre.x - dir * halfWidth, centre.y + halfHeight);
    // The path stays open and is only stroked; rounded joints and end caps soften the tip and
    // ends.
    g.strokePath (chevron, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace artwork
