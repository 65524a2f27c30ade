/*
 * Paints the plug-in's full background face as one 600 by 775 image, for both the normal and the
 * bypassed state. renderBackground lays down a gradient ground, nebula and stars, then translucent
 * panels for the three bands. The algorithm band is clipped to a rounded window holding more space
 * and the pad grid. Over these come the title bar, band and knob captions, knob seats, pad
 * letters, readouts, tabs and the bottom bar, and, when bypassed, a dark overlay. One seeded
 * juce::Random is passed by reference, in turn, to the nebula, starfield and brushed-metal calls,
 * so adding or reordering such calls changes what every later one draws.
 */
#include "Artwork.h"

using namespace corvantis;

namespace artwork
{
namespace
{
    // The face's divisions: title bar, three bands, bottom bar.
    const juce::Rectangle<float> titleBar { 0.0f, 0.0f, 600.0f, 50.0f };
    // The bands leave small gaps between them: the title bar ends at y 50 and the main band starts
    // at 55; main ends at 266, algorithm starts at 269; algorithm ends at 571, output starts at
    // 574; output ends at 747, the bottom bar starts at 748 and ends at 775, the image's height.
    const juce::Rectangle<float> mainBand { 6.0f, 55.0f, 588.0f, 211.0f };
    const juce::Rectangle<float> algorithmBand { 6.0f, 269.0f, 588.0f, 302.0f };
    const juce::Rectangle<float> outputBand { 6.0f, 574.0f, 588.0f, 173.0f };
    const juce::Rectangle<float> bottomBar { 0.0f, 748.0f, 600.0f, 27.0f };

    // Every well, caption and mark is centred on this point, so all of them stay aligned with the
    // frame that layout::knobFrame derives from the knob's rectangle.
    juce::Point<float> knobCentre (juce::Rectangle<int> knob) { return layout::knobFrame (knob).toFloat().getCentre(); }

    void drawBandCaption (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> band, const juce::String& text)
    {
        // The caption sits 11 px in and 3 px down from the band's top-left corner, in a 200 by 12
        // box, left-aligned and never shortened with an ellipsis.
        g.setColour (colours::caption.withAlpha (0.85f));
        g.setFont (fonts.heavy (10.5f).withExtraKerningFactor (0.14f));
        g.drawText (text, juce::Rectangle<float> (band.getX() + 11.0f, band.getY() + 3.0f, 200.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }

    void drawKnobCaption (juce::Graphics& g, const Fonts& fonts, juce::Point<float> centre, float top, const juce::String& text)
    {
        // The 100 px box is centred horizontally on the knob, but its top is an absolute y from
        // the caller, because the knobs in one band differ in size.
        drawGlowingText (g, text, fonts.heavy (12.5f).withExtraKerningFactor (0.1f),
                         { centre.x - 50.0f, top, 100.0f, 14.0f }, juce::Justification::centred, juce::Colour (0xffc3ccd6), 3);
    }

    void drawSmallMark (juce::Graphics& g, const Fonts& fonts, juce::Point<float> at, const juce::String& text, float height)
    {
        // A 40 by 16 box centred on the given point, so a mark placed with polar() is centred on
        // that angle and radius.
        g.setColour (juce::Colour (0xff9aa6b3));
        g.setFont (fonts.heavy (height));
        g.drawText (text, juce::Rectangle<float> (at.x - 20.0f, at.y - 8.0f, 40.0f, 16.0f), juce::Justification::centred, false);
    }

    /** OFF beside the scale's end dot, which is lit blue. */
    void drawOffMark (juce::Graphics& g, const Fonts& fonts, juce::Point<float> dot, bool textLeft)
    {
        g.setColour (colours::accent);
        g.fillEllipse (dot.x - 2.0f, dot.y - 2.0f, 4.0f, 4.0f);
        g.setColour (colours::caption);
        g.setFont (fonts.heavy (9.5f).withExtraKerningFactor (0.06f));
        // The 23 px text box ends 5 px left of the dot, or starts 5 px right of it, and is
        // justified towards the dot so the word hugs it either way.
        const auto box = textLeft ? juce::Rectangle<float> (dot.x - 28.0f, dot.y - 1.0f, 23.0f, 11.0f)
                                  : juce::Rectangle<float> (dot.x + 5.0f, dot.y - 1.0f, 23.0f, 11.0f);
        g.drawText ("OFF", box, textLeft ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
    }

    void drawKnobSeat (juce::Graphics& g, juce::Rectangle<int> knob, KnobStyle style)
    {
        const auto centre = knobCentre (knob);
        // The well radius depends on the style and the knob's width; the scale dots ring 6 px
        // outside the well, and the readout is the value box widened by 2 px on each side.
        const float well = wellRadiusFor (style, (float) knob.getWidth());
        drawWell (g, centre, well);
        drawScaleDots (g, centre, well + 6.0f);
        drawReadout (g, layout::valueBox (knob).toFloat().expanded (2.0f, 0.0f));
    }

    void drawPadLetter (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> valueBox, const juce::String& letter)
    {
        // The letter's box is fixed vertically at y 350 to 408 and takes only its x and width from
        // the value box below it.
        const auto area = juce::Rectangle<float> ((float) valueBox.getX(), 350.0f, (float) valueBox.getWidth(), 58.0f);
        const auto path = textPath (letter, fonts.heavy (50.0f), area, juce::Justification::centred);
        const auto bounds = path.getBounds();
        // Layers go blue glow, then a dark shadow offset 1 right and 2 down, then the fill; the
        // fill's gradient spans the glyph path's own bounds, so it always runs from the letter's
        // top to its bottom.
        juce::DropShadow (colours::accent.withAlpha (0.6f), 12, {}).drawForPath (g, path);
        juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 3, { 1, 2 }).drawForPath (g, path);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f8ff), 0.0f, bounds.getY(), juce::Colour (0xff6f9cc4),
                                                 0.0f, bounds.getBottom(), false));
        g.fillPath (path);
    }

    void drawTitleBar (juce::Graphics& g, const Fonts& fonts, juce::Random& random)
    {
        drawBrushedMetal (g, titleBar, random);

        g.setColour (juce::Colours::white.withAlpha (0.6f));
        // From the top: a 1 px highlight at y 0, a paler line at y 48, a black line at y 49, then
        // a 7 px shadow fading out over y 50 to 57, which reaches into the main band starting at
        // 55.
        g.fillRect (titleBar.withHeight (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.fillRect (titleBar.withY (titleBar.getBottom() - 2.0f).withHeight (1.0f));
        g.setColour (juce::Colours::black);
        g.fillRect (titleBar.withY (titleBar.getBottom() - 1.0f).withHeight (1.0f));
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.6f), 0.0f, titleBar.getBottom(),
                                     juce::Colours::black.withAlpha (0.0f), 0.0f, titleBar.getBottom() + 7.0f, false);
        g.setGradientFill (shadow);
        g.fillRect (titleBar.withY (titleBar.getBottom()).withHeight (7.0f));

        // One screw at each end of the bar, turned to different angles.
        drawScrew (g, { 11.0f, 25.0f }, 4.5f, 30.0f);
        drawScrew (g, { 589.0f, 25.0f }, 4.5f, -20.0f);

        // The name right of the two toggles, the subtitle at the right end.
        drawEngravedText (g, "Corvantis", fonts.heavy (31.0f).withExtraKerningFactor (0.02f), { 188.0f, 6.0f, 200.0f, 38.0f },
                          juce::Justification::centredLeft, juce::Colour (0xff1f252c), 0.7f);
        g.setColour (colours::accentDeep);
        // A 1 px accent rule at x 354, before the subtitle box, which runs from x 362 to 575 and
        // is right-justified.
        g.fillRect (juce::Rectangle<float> (354.0f, 16.0f, 1.0f, 18.0f));
        drawEngravedText (g, juce::String::fromUTF8 ("SHIMMER \xc2\xb7 REVERB \xc2\xb7 ECHO \xc2\xb7 LO-FI"),
                          fonts.heavy (10.0f).withExtraKerningFactor (0.08f), { 362.0f, 10.0f, 213.0f, 30.0f },
                          juce::Justification::centredRight, juce::Colour (0xff3e464f), 0.6f);
    }

    void drawBottomBar (juce::Graphics& g, const Fonts& fonts)
    {
        // Vertical dark gradient over the whole 27 px bar, with a faint 1 px line along its top
        // edge.
        juce::ColourGradient fill (juce::Colour (0xff161b22), 0.0f, bottomBar.getY(), juce::Colour (0xff07090c), 0.0f,
                                   bottomBar.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRect (bottomBar);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (bottomBar.withHeight (1.0f));

        g.setColour (colours::caption);
        // Ends 6 px before the preset field, so the colon stays clear of it in the smallest window too.
        g.setFont (fonts.heavy (10.0f).withExtraKerningFactor (0.04f));
        // The label's box spans x 100 to 144 and is right-justified, so the colon lands at its
        // right edge.
        g.drawText ("PRESET:", juce::Rectangle<float> (100.0f, bottomBar.getY(), 44.0f, bottomBar.getHeight()),
                    juce::Justification::centredRight, false);

        drawReadout (g, layout::presetBox.toFloat());

        // The maker's mark at the right end: a ring with a lit point, the knob seen from far away.
        const juce::Point<float> mark (575.0f, bottomBar.getCentreY());
        // Outer accent ring of radius 9, inner grey ring of radius 5.5, and a lit point of
        // diameter 3 centred on the top of the outer ring.
        g.setColour (colours::accent.withAlpha (0.35f));
        g.drawEllipse (mark.x - 9.0f, mark.y - 9.0f, 18.0f, 18.0f, 1.0f);
        g.setColour (juce::Colour (0xff9aa6b3));
        g.drawEllipse (mark.x - 5.5f, mark.y - 5.5f, 11.0f, 11.0f, 1.6f);
        g.setColour (colours::accentBright);
        g.fillEllipse (mark.x - 1.5f, mark.y - 9.0f - 1.5f, 3.0f, 3.0f);
    }
} // namespace

juce::Image renderBackground (const Fonts& fonts, bool bypassed)
{
    auto image = makeImage (600, 775, false);
    juce::Graphics g (image);
    juce::Random random (0xc0a7a5);  // fixed: the same sky on every build
    const auto whole = image.getBounds().toFloat();

    // Vertical gradient over the whole 775 px height.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b111a), 0.0f, 0.0f, colours::ground, 0.0f, 775.0f, false));
    g.fillAll();
    drawNebula (g, whole, random);
    drawStarfield (g, whole, random, 900, 0.8f);

    // The main and output bands are nearly opaque; the algorithm band is much more transparent, so
    // the space behind it shows through.
    drawPanel (g, mainBand, juce::Colour (0xe00b1118));
    drawPanel (g, outputBand, juce::Colour (0xe00b1118));
    drawPanel (g, algorithmBand, juce::Colour (0x5a03070d));

    // The algorithm band is a window onto space.
    {
        // Restoring the state at the end of this block drops the rounded clip, so nothing drawn
        // afterwards is confined to the window.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path window;
        window.addRoundedRectangle (algorithmBand, 7.0f);
        g.reduceClipRegion (window);
        drawNebula (g, algorithmBand, random);
        drawStarfield (g, algorithmBand, random, 420, 1.0f);
        drawPadGrid (g, layout::pad);
        // A sparse, dim starfield drawn after the grid, so its stars lie over the grid lines
        // inside the pad.
        drawStarfield (g, layout::pad.toFloat(), random, 60, 0.45f);
    }

    // Drawn after the bands, so its fading shadow lies on top of the main band.
    drawTitleBar (g, fonts, random);

    drawBandCaption (g, fonts, mainBand, "SPACE");
    drawBandCaption (g, fonts, algorithmBand, "ALGORITHMS");
    drawBandCaption (g, fonts, outputBand, "OUTPUT");

    // Main controls: wells, captions under them, WARP's OFF end.
    drawKnobSeat (g, layout::mixKnob, KnobStyle::capOnly);
    drawKnobSeat (g, layout::decayKnob, KnobStyle::skirted);
    drawKnobSeat (g, layout::warpKnob, KnobStyle::capOnly);
    drawKnobCaption (g, fonts, knobCentre (layout::mixKnob), 210.0f, "X-MIX");
    drawKnobCaption (g, fonts, knobCentre (layout::decayKnob), 226.0f, "DECAY");
    drawKnobCaption (g, fonts, knobCentre (layout::warpKnob), 210.0f, "WARP");
    {
        const auto warp = knobCentre (layout::warpKnob);
        // The well radius is taken for a 142 px side, and the dot sits 6 px beyond it at the end
        // angle, the same 6 px offset drawKnobSeat gives the scale dots.
        drawOffMark (g, fonts, polar (warp, wellRadiusFor (KnobStyle::capOnly, 142.0f) + 6.0f, knobEndDegrees), false);
    }

    // Algorithm band: the pad letters above their value boxes, and the selector tabs at the pad's corners.
    drawPadLetter (g, fonts, layout::padXBox, "X");
    drawPadLetter (g, fonts, layout::padYBox, "Y");
    // The readouts come after the letters, using the same 2 px widening as drawKnobSeat.
    drawReadout (g, layout::padXBox.toFloat().expanded (2.0f, 0.0f));
    drawReadout (g, layout::padYBox.toFloat().expanded (2.0f, 0.0f));
    // The tabs are 19 px squares at the pad's four corners; the flag is true for the two tabs at x
    // 151 and false for the two at x 430.
    drawTab (g, fonts, { 151.0f, 287.0f, 19.0f, 19.0f }, true, "A");
    drawTab (g, fonts, { 430.0f, 287.0f, 19.0f, 19.0f }, false, "B");
    drawTab (g, fonts, { 430.0f, 543.0f, 19.0f, 19.0f }, false, "C");
    drawTab (g, fonts, { 151.0f, 543.0f, 19.0f, 19.0f }, true, "D");

    // Output band: the level's minus, zero and plus, the filters' OFF ends.
    drawKnobSeat (g, layout::highPassKnob, KnobStyle::skirted);
    drawKnobSeat (g, layout::levelKnob, KnobStyle::skirted);
    drawKnobSeat (g, layout::lowPassKnob, KnobStyle::skirted);
    // One well radius serves all three output knobs: 0.445 × 120 = 53.4 px. The level marks then
    // sit at 68.4 px (minus and plus, at ∓52°) and 67.4 px (zero, at 0°), and the filters' OFF
    // dots sit at 59.4 px.
    const float smallWell = wellRadiusFor (KnobStyle::skirted, 120.0f);
    drawKnobCaption (g, fonts, knobCentre (layout::highPassKnob), 710.0f, "HPF");
    drawKnobCaption (g, fonts, knobCentre (layout::levelKnob), 710.0f, "LEVEL");
    drawKnobCaption (g, fonts, knobCentre (layout::lowPassKnob), 710.0f, "LPF");
    {
        const auto level = knobCentre (layout::levelKnob);
        drawSmallMark (g, fonts, polar (level, smallWell + 15.0f, -52.0f), juce::String::fromUTF8 ("\xe2\x88\x92"), 13.0f);
        drawSmallMark (g, fonts, polar (level, smallWell + 14.0f, 0.0f), "0", 11.0f);
        drawSmallMark (g, fonts, polar (level, smallWell + 15.0f, 52.0f), "+", 13.0f);
        // HPF's OFF is at the start angle with its text to the left; LPF's OFF is at the end angle
        // with its text to the right.
        drawOffMark (g, fonts, polar (knobCentre (layout::highPassKnob), smallWell + 6.0f, knobStartDegrees), true);
        drawOffMark (g, fonts, polar (knobCentre (layout::lowPassKnob), smallWell + 6.0f, knobEndDegrees), false);
    }

    drawBottomBar (g, fonts);

    if (bypassed)
    {
        // The algorithm band goes dark; a caption in its middle says why.
        juce::Path window;
        window.addRoundedRectangle (algorithmBand, 7.0f);
        // Drawn last, so the 68% black covers everything already painted in the band: stars, grid,
        // letters, readouts and tabs.
        g.setColour (juce::Colours::black.withAlpha (0.68f));
        g.fillPath (window);

        // A 214 by 40 plate centred on the pad, with the caption centred on it.
        const auto plate = layout::pad.toFloat().withSizeKeepingCentre (214.0f, 40.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (colours::accent.withAlpha (0.35f));
        g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);
        drawGlowingText (g, "- BYPASSED -", fonts.heavy (19.0f).withExtraKerningFactor (0.12f), plate,
                         juce::Justification::centred, colours::accentBright, 8);
    }

    return image;
}
} // namespace artwork
