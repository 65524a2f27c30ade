/*
 * Command-line tool that writes the plug-in's artwork as PNG files. Given two folder arguments, it
 * loads fonts from the first and writes every entry of allPictures into the second, under its file
 * name. With --preview first, it writes instead a preview face, a 400 by 516 copy of it, a
 * bypassed preview and a contact sheet. Both folders are resolved against the current working
 * directory. The exit code is 2 for bad usage or missing fonts, 1 for a failed folder or write,
 * and 0 for success.
 */
#include "Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

using namespace corvantis;

namespace
{
// A file name paired with the function that draws that picture; every function takes the fonts,
// whether it uses them or not.
struct Picture
{
    const char* file;
    std::function<juce::Image (const artwork::Fonts&)> draw;
};

// The list is built afresh on each call; main writes the files in this order, and contactSheet
// lays them out in it.
std::vector<Picture> allPictures()
{
    using namespace artwork;
    return {
        { "BG.png", [] (const Fonts& f) { return renderBackground (f, false); } },
        { "BG_OFF.png", [] (const Fonts& f) { return renderBackground (f, true); } },
        { "Knob_L.png", [] (const Fonts&) { return renderKnobStrip (KnobStyle::skirted, 166); } },
        { "Knob_M.png", [] (const Fonts&) { return renderKnobStrip (KnobStyle::capOnly, 142); } },
        { "Knob_S.png", [] (const Fonts&) { return renderKnobStrip (KnobStyle::skirted, 120); } },
        { "BP_OFF.png", [] (const Fonts& f) { return renderBypassToggle (f, false); } },
        { "BP_ON.png", [] (const Fonts& f) { return renderBypassToggle (f, true); } },
        { "Mono_OFF.png", [] (const Fonts& f) { return renderMonoToggle (f, false); } },
        { "Mono_ON.png", [] (const Fonts& f) { return renderMonoToggle (f, true); } },
        { "UnLock.png", [] (const Fonts&) { return renderLock (false); } },
        { "Lock.png", [] (const Fonts&) { return renderLock (true); } },
        { "PreOff.png", [] (const Fonts&) { return renderPresetArrow (false, false); } },
        { "PreOn.png", [] (const Fonts&) { return renderPresetArrow (false, true); } },
        { "NextOff.png", [] (const Fonts&) { return renderPresetArrow (true, false); } },
        { "NextOn.png", [] (const Fonts&) { return renderPresetArrow (true, true); } },
        { "Save_OFF.png", [] (const Fonts& f) { return renderSaveButton (f, false); } },
        { "Save_ON.png", [] (const Fonts& f) { return renderSaveButton (f, true); } },
        { "Random_OFF.png", [] (const Fonts&) { return renderRandomButton (false); } },
        { "Random_ON.png", [] (const Fonts&) { return renderRandomButton (true); } },
        { "AlgPreOff.png", [] (const Fonts&) { return renderAlgorithmArrow (false, false); } },
        { "AlgPreOn.png", [] (const Fonts&) { return renderAlgorithmArrow (false, true); } },
        { "AlgNextOff.png", [] (const Fonts&) { return renderAlgorithmArrow (true, false); } },
        { "AlgNextOn.png", [] (const Fonts&) { return renderAlgorithmArrow (true, true); } },
        { "Icon16.png", [] (const Fonts&) { return renderIcon (16); } },
        { "Icon32.png", [] (const Fonts&) { return renderIcon (32); } },
        { "Icon48.png", [] (const Fonts&) { return renderIcon (48); } },
        { "Icon256.png", [] (const Fonts&) { return renderIcon (256); } },
    };
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    // The whole PNG is encoded into memory first, so a failed encoding never touches the file; the
    // && also skips the write in that case.
    return juce::PNGImageFormat().writeImageToStream (image, bytes) && file.replaceWithData (bytes.getData(), bytes.getDataSize());
}

/** Every small picture enlarged four times, and a few knob frames, on one sheet. */
juce::Image contactSheet (const artwork::Fonts& fonts)
{
    // The sheet skips the backgrounds, knob strips and the largest icon, and draws every other
    // picture enlarged four times. A row wraps once the next picture would pass x 890.
    auto sheet = artwork::makeImage (900, 1160, false);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff30343a));
    int x = 10, y = 10, rowHeight = 0;
    for (const auto& picture : allPictures())
    {
        const juce::String name (picture.file);
        if (name.startsWith ("BG") || name.startsWith ("Knob") || name == "Icon256.png")
            continue;
        const auto image = picture.draw (fonts);
        const int w = image.getWidth() * 4, h = image.getHeight() * 4;
        if (x + w > 890)
        {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        // Images are drawn at the current colour's opacity, so it is reset to full before each
        // one.
        g.setOpacity (1.0f);
        g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
        x += w + 10;
        rowHeight = juce::jmax (rowHeight, h);
    }
    y += rowHeight + 10;
    x = 10;
    for (int frame : { 0, 25, 50, 75, 100 })
    {
        // 3° per listed step, so frame 50 is drawn at knobStartDegrees + 150. The columns are 172
        // px apart (x 10, 182, 354, 526, 698), with the large knob on top and the medium knob 180
        // px below it.
        const float angle = artwork::knobStartDegrees + 3.0f * (float) frame;
        artwork::drawKnobFrame (g, { (float) x, (float) y, 166.0f, 166.0f }, artwork::KnobStyle::skirted, angle);
        artwork::drawKnobFrame (g, { (float) x, (float) y + 180.0f, 142.0f, 142.0f }, artwork::KnobStyle::capOnly, angle);
        x += 172;
    }
    g.setOpacity (1.0f);
    // The icons run along one row 340 px below the knob row, largest first.
    g.drawImageAt (artwork::renderIcon (256), 10, y + 340);
    g.drawImageAt (artwork::renderIcon (48), 280, y + 340);
    g.drawImageAt (artwork::renderIcon (32), 340, y + 340);
    g.drawImageAt (artwork::renderIcon (16), 390, y + 340);
    return sheet;
}
} // namespace

int main (int argc, char* argv[])
{
    // Keeps JUCE's GUI subsystem initialised for the whole run, as the image and font drawing
    // below needs.
    juce::ScopedJuceInitialiser_GUI framework;

    // Preview mode needs exactly four argv entries with --preview second, for example "--preview
    // fonts out"; any other run needs exactly three.
    const bool preview = argc == 4 && juce::String (argv[1]) == "--preview";
    if (! preview && argc != 3)
    {
        std::cerr << "usage: CorvantisArtwork <font folder> <output folder>\n"
                     "       CorvantisArtwork --preview <font folder> <output folder>\n";
        return 2;
    }

    // In preview mode the folder arguments move one place along argv.
    const juce::File fontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[preview ? 2 : 1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[preview ? 3 : 2]));
    artwork::Fonts fonts;
    if (! artwork::loadFonts (fontFolder, fonts))
    {
        std::cerr << "DejaVuSans.ttf and DejaVuSans-Bold.ttf not found in " << fontFolder.getFullPathName() << "\n";
        return 2;
    }
    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    if (preview)
    {
        const auto face = artwork::renderPreview (fonts, false);
        // The && chain stops at the first failed write, so later preview files are not written.
        const bool written = writePng (face, output.getChildFile ("preview.png"))
                          && writePng (face.rescaled (400, 516, juce::Graphics::highResamplingQuality),
                                       output.getChildFile ("preview-small.png"))
                          && writePng (artwork::renderPreview (fonts, true), output.getChildFile ("preview-bypassed.png"))
                          && writePng (contactSheet (fonts), output.getChildFile ("sheet.png"));
        return written ? 0 : 1;
    }

    // The first failed write ends the run with 1, but files already written remain.
    for (const auto& picture : allPictures())
    {
        if (! writePng (picture.draw (fonts), output.getChildFile (picture.file)))
        {
            std::cerr << "cannot write " << picture.file << "\n";
            return 1;
        }
    }
    return 0;
}
