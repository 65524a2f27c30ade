/*
 * Composes a full preview of the face from fixed sample values. It starts from the rendered
 * background, then paints knobs at set frames, algorithm selectors, pad readouts, the pad
 * crosshair and the preset bar at their layout positions. Pre-rendered control images are stamped
 * on top. bypassed is passed on to the background and bypass toggle renderers, and it also hides
 * the pad crosshair and dot.
 */
#include "Artwork.h"

using namespace corvantis;

namespace artwork
{
namespace
{
    float angleForFrame (int frame)
    {
        // Maps a frame index linearly onto the sweep: frame 0 gives knobStartDegrees and frame
        // knobFrames - 1 gives knobEndDegrees; knobFrames must exceed 1.
        return knobStartDegrees + (knobEndDegrees - knobStartDegrees) * (float) frame / (float) (knobFrames - 1);
    }

    void placeKnob (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> knob, KnobStyle style, int frame,
                    const juce::String& value)
    {
        // Draws the knob at its frame's angle, then writes the value text in the accent colour in
        // the value box the layout gives for that knob.
        drawKnobFrame (g, layout::knobFrame (knob).toFloat(), style, angleForFrame (frame));
        g.setColour (colours::accent);
        g.setFont (fonts.plain (15.0f));
        g.drawText (value, layout::valueBox (knob), juce::Justification::centred, false);
    }

    /** An algorithm selector as the editor's look-and-feel draws it: flat box, blue border, chevron. */
    void placeSelector (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> box, const juce::String& name)
    {
        const auto area = box.toFloat();
        g.setColour (juce::Colour (0xff002233));
        g.fillRect (area);
        g.setColour (juce::Colour (0xff00aaff));
        g.drawRect (area.reduced (0.5f), 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (fonts.plain (16.0f));
        // Leaves 29 pixels at the right for the chevron.
        g.drawText (name, box.reduced (1).withTrimmedRight (29), juce::Justification::centred, true);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        juce::Path arrow;
        // Integer halving of the height, offset by the box top, centres the chevron; e.g. height
        // 25 gives 12, with 7-unit arms dropping 5 units to the point.
        const float h2 = (float) (box.getHeight() / 2) + area.getY();
        arrow.startNewSubPath (area.getRight() - 27.0f, h2 - 2.0f);
        arrow.lineTo (area.getRight() - 20.0f, h2 + 3.0f);
        arrow.lineTo (area.getRight() - 13.0f, h2 - 2.0f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }
} // namespace

juce::Image renderPreview (const Fonts& fonts, bool bypassed)
{
    auto image = renderBackground (fonts, bypassed);
    juce::Graphics g (image);
    // Opacity is reset before each group of image stamps, since drawImageAt uses the current
    // opacity and a translucent setColour, as in placeSelector, changes it.
    g.setOpacity (1.0f);

    g.drawImageAt (renderBypassToggle (fonts, bypassed), layout::bypassToggle.getX(), layout::bypassToggle.getY());
    g.drawImageAt (renderMonoToggle (fonts, false), layout::monoToggle.getX(), layout::monoToggle.getY());

    placeKnob (g, fonts, layout::mixKnob, KnobStyle::capOnly, 35, "35 %");
    placeKnob (g, fonts, layout::decayKnob, KnobStyle::skirted, 62, "62 %");
    placeKnob (g, fonts, layout::warpKnob, KnobStyle::capOnly, 0, "0 %");
    placeKnob (g, fonts, layout::highPassKnob, KnobStyle::skirted, 0, "20 Hz");
    placeKnob (g, fonts, layout::levelKnob, KnobStyle::skirted, 50, "0.0 dB");
    placeKnob (g, fonts, layout::lowPassKnob, KnobStyle::skirted, 100, "20 kHz");
    g.setOpacity (1.0f);
    g.drawImageAt (renderLock (false), layout::mixLockToggle.getX(), layout::mixLockToggle.getY());

    const char* names[] { "CELL", "SHIMUP1", "SKYNET2", "CLEAN CRUSH" };
    for (int i = 0; i < 4; ++i)
    {
        placeSelector (g, fonts, layout::selectors[i], names[i]);
        g.setOpacity (1.0f);
        // Only the second selector's next arrow gets true as its second argument.
        g.drawImageAt (renderAlgorithmArrow (false, false), layout::previousAlgorithmX[i], layout::algorithmArrowY[i]);
        g.drawImageAt (renderAlgorithmArrow (true, i == 1), layout::nextAlgorithmX[i], layout::algorithmArrowY[i]);
    }

    g.setColour (colours::accent);
    g.setFont (fonts.plain (15.0f));
    g.drawText ("50", layout::padXBox, juce::Justification::centred, false);
    g.drawText ("50", layout::padYBox, juce::Justification::centred, false);

    if (! bypassed)
    {
        // The pad's crosshair and dot at X = Y = 50, as the editor paints them.
        g.setColour (juce::Colours::darkorange);
        // Fixed coordinates: the lines cross at 299, 424, and the 11-unit dot below spans 293 to
        // 304 across and 418 to 429 down around that crossing.
        g.drawLine ({ 172.0f, 424.0f, 427.0f, 424.0f }, 1.0f);
        g.drawLine ({ 299.0f, 297.0f, 299.0f, 552.0f }, 1.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (293.0f, 418.0f, 11.0f, 11.0f);
    }

    g.setColour (juce::Colours::white);
    g.setFont (fonts.plain (15.0f));
    // Preset text leaves 4 pixels on the left and 29 on the right for the chevron drawn next,
    // which has the same shape as placeSelector's but a 3-unit stroke.
    g.drawText ("Talvor Lab - Ambient - Shimmer Up", layout::presetBox.reduced (1).withTrimmedLeft (4).withTrimmedRight (29),
                juce::Justification::centredLeft, true);
    {
        const float h2 = (float) (layout::presetBox.getY() + layout::presetBox.getHeight() / 2);
        const float right = (float) layout::presetBox.getRight();
        juce::Path arrow;
        arrow.startNewSubPath (right - 27.0f, h2 - 2.0f);
        arrow.lineTo (right - 20.0f, h2 + 3.0f);
        arrow.lineTo (right - 13.0f, h2 - 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.strokePath (arrow, juce::PathStrokeType (3.0f));
    }
    g.setColour (juce::Colour (0xffff9933));
    g.setFont (fonts.heavy (16.0f));
    g.drawText ("*", juce::Rectangle<int> (30, 749, 20, 25), juce::Justification::centredLeft, false);

    // Reset again because the chevron above left a 0.9 alpha in the context.
    g.setOpacity (1.0f);
    g.drawImageAt (renderPresetArrow (false, false), layout::previousPreset.getX(), layout::previousPreset.getY());
    g.drawImageAt (renderPresetArrow (true, false), layout::nextPreset.getX(), layout::nextPreset.getY());
    g.drawImageAt (renderSaveButton (fonts, false), layout::save.getX(), layout::save.getY());
    g.drawImageAt (renderRandomButton (false), layout::random.getX(), layout::random.getY());
    return image;
}
} // namespace artwork
