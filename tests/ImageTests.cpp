/*
 * Checks the PNG pictures built into the editor and the program icon files on disk in two layers.
 * readHeader parses the IHDR bytes directly to confirm size, bit depth, colour type and
 * interlacing. The same bytes then go through JUCE's loader to confirm the decoded image agrees.
 * The embeddedImages table pairs each picture's bytes with the size and colour type it must have,
 * and find looks entries up by name for the knob-strip and arrow-tab tests.
 * expectCornersTransparent is shared by those tests and the icon test to require zero alpha at an
 * area's four corner pixels.
 */
#include <EditorImages.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>


namespace
{
// Values of the IHDR colour-type byte: 2 is truecolour without alpha and 6 is truecolour with
// alpha; every picture checked here must be one of these two.
constexpr int rgb = 2, rgba = 6;  // PNG colour types

// valid is false and every other field zero when the size, signature or chunk type does not match;
// when only the chunk length is wrong, valid is false but the other fields are still filled in.
struct PngHeader
{
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

/** Reads the IHDR chunk, which a PNG must carry first, straight from the bytes. */
PngHeader readHeader (const void* data, size_t size)
{
    static const std::uint8_t signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    PngHeader header;
    // 33 bytes is the 8-byte signature, 4-byte chunk length, 4-byte chunk type, 13 bytes of IHDR
    // data and a 4-byte CRC, so every read below stays inside the buffer.
    if (size < 33 || std::memcmp (bytes, signature, 8) != 0 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return header;

    // PNG stores integers most significant byte first, so the four bytes are shifted in from the
    // highest.
    auto be32 = [bytes] (size_t at)
    { return (std::uint32_t) bytes[at] << 24 | (std::uint32_t) bytes[at + 1] << 16 | (std::uint32_t) bytes[at + 2] << 8 | bytes[at + 3]; };
    // The chunk length sits at offset 8, and IHDR data is always 13 bytes, so any other length
    // marks the header invalid.
    header.valid = be32 (8) == 13;
    header.width = be32 (16);
    header.height = be32 (20);
    // IHDR data starts at 16: width 16–19, height 20–23, bit depth 24, colour type 25, then
    // compression and filter at 26 and 27 (not read) and interlace at 28.
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.interlace = bytes[28];
    return header;
}

// One embedded picture: its name, a pointer to its bytes with their count, and the width, height
// and colour type it must decode to.
struct Embedded
{
    std::string name;
    const char* data;
    int size;
    int width, height, colourType;
};

// Pastes the name as a string and builds the generated symbols from it, so BG becomes
// EditorImages::BG_png and EditorImages::BG_pngSize.
#define CORVANTIS_IMAGE(name, w, h, type) Embedded { #name, EditorImages::name##_png, EditorImages::name##_pngSize, w, h, type }

// Knob strips are one frame wide and 101 frames tall: 166 x 101 = 16766, 142 x 101 = 14342 and 120
// x 101 = 12120.
const Embedded embeddedImages[] {
    CORVANTIS_IMAGE (BG, 600, 775, rgb),          CORVANTIS_IMAGE (BG_OFF, 600, 775, rgb),
    CORVANTIS_IMAGE (Knob_L, 166, 16766, rgba),   CORVANTIS_IMAGE (Knob_M, 142, 14342, rgba),
    CORVANTIS_IMAGE (Knob_S, 120, 12120, rgba),   CORVANTIS_IMAGE (BP_OFF, 79, 30, rgba),
    CORVANTIS_IMAGE (BP_ON, 79, 30, rgba),        CORVANTIS_IMAGE (Mono_OFF, 70, 30, rgba),
    CORVANTIS_IMAGE (Mono_ON, 70, 30, rgba),      CORVANTIS_IMAGE (UnLock, 16, 16, rgba),
    CORVANTIS_IMAGE (Lock, 16, 16, rgba),         CORVANTIS_IMAGE (PreOff, 25, 27, rgb),
    CORVANTIS_IMAGE (PreOn, 25, 27, rgb),         CORVANTIS_IMAGE (NextOff, 25, 27, rgb),
    CORVANTIS_IMAGE (NextOn, 25, 27, rgb),        CORVANTIS_IMAGE (Save_OFF, 50, 27, rgb),
    CORVANTIS_IMAGE (Save_ON, 50, 27, rgb),       CORVANTIS_IMAGE (Random_OFF, 50, 27, rgb),
    CORVANTIS_IMAGE (Random_ON, 50, 27, rgb),     CORVANTIS_IMAGE (AlgPreOff, 18, 13, rgba),
    CORVANTIS_IMAGE (AlgPreOn, 18, 13, rgba),     CORVANTIS_IMAGE (AlgNextOff, 18, 13, rgba),
    CORVANTIS_IMAGE (AlgNextOn, 18, 13, rgba),
};

#undef CORVANTIS_IMAGE

// A failed load yields an invalid image, which the tests catch with isValid rather than crashing.
juce::Image decode (const Embedded& e) { return juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size); }

const Embedded& find (const std::string& name)
{
    for (const auto& e : embeddedImages)
        if (e.name == name)
            return e;
    // Throwing makes a misspelt name fail the test that asked for it instead of silently matching
    // nothing.
    throw std::runtime_error ("no embedded image " + name);
}

// Corners are the last pixels inside the area: for frame 1 of a 166-wide strip, at (0, 166, 166,
// 166), the right corners are at x = 165 and the bottom ones at y = 331.
void expectCornersTransparent (const juce::Image& image, juce::Rectangle<int> area, const std::string& what)
{
    const juce::Point<int> corners[] { area.getTopLeft(), { area.getRight() - 1, area.getY() },
                                       { area.getX(), area.getBottom() - 1 }, area.getBottomRight() - juce::Point<int> (1, 1) };
    for (auto p : corners)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << what << " corner " << p.x << "," << p.y;
}
} // namespace

TEST (EmbeddedImages, EachDecodesWithItsSizeAndColourType)
{
    // Pins the table's length, so a picture added to or removed from it must also be accounted for
    // here.
    ASSERT_EQ (std::size (embeddedImages), 23u);
    for (const auto& e : embeddedImages)
    {
        SCOPED_TRACE (e.name);
        const auto header = readHeader (e.data, (size_t) e.size);
        ASSERT_TRUE (header.valid);
        EXPECT_EQ (header.width, (std::uint32_t) e.width);
        EXPECT_EQ (header.height, (std::uint32_t) e.height);
        // Every picture must use 8 bits per channel and no interlacing.
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, e.colourType);
        EXPECT_EQ (header.interlace, 0);

        const auto image = decode (e);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        // Only colour type 6 should decode with an alpha channel; the colour-type-2 backgrounds
        // and buttons must not.
        EXPECT_EQ (image.hasAlphaChannel(), e.colourType == rgba);
    }
}

TEST (EmbeddedImages, KnobStripsAre101SquareFramesOnATransparentGround)
{
    for (const char* name : { "Knob_L", "Knob_M", "Knob_S" })
    {
        SCOPED_TRACE (name);
        const auto strip = decode (find (name));
        const int side = strip.getWidth();
        // 101 frames stacked vertically, each as tall as the strip is wide.
        ASSERT_EQ (strip.getHeight(), 101 * side);
        for (int f = 0; f < 101; ++f)
        {
            // Frame f covers rows f x side up to (f + 1) x side − 1.
            const juce::Rectangle<int> frame (0, f * side, side, side);
            expectCornersTransparent (strip, frame, "frame " + std::to_string (f));
            // The knob itself is opaque in the middle of every frame.
            EXPECT_EQ (strip.getPixelAt (side / 2 + side / 8, f * side + side / 2).getAlpha(), 255) << "frame " << f;
        }
    }
}

// Frame f shows the pointer at f % of a clockwise turn from about seven o'clock (-150 degrees from
// straight up) to about five o'clock (+150 degrees): measured from where the blue pointer pixels lie.
TEST (EmbeddedImages, KnobPointerTurnsClockwiseAbout300Degrees)
{
    const int frames[] { 0, 25, 50, 75, 100 };
    for (const char* name : { "Knob_L", "Knob_M", "Knob_S" })
    {
        const auto strip = decode (find (name));
        const int side = strip.getWidth();
        for (int f : frames)
        {
            SCOPED_TRACE (std::string (name) + " frame " + std::to_string (f));
            double sumX = 0.0, sumY = 0.0;
            int count = 0;
            for (int y = 0; y < side; ++y)
            {
                for (int x = 0; x < side; ++x)
                {
                    const auto c = strip.getPixelAt (x, f * side + y);
                    // Pointer pixels are fully opaque, with blue above 200 and at least 121 more
                    // blue than red.
                    if (c.getAlpha() == 255 && c.getBlue() > 200 && c.getBlue() - c.getRed() > 120)
                    {
                        // Offsets are taken from the frame centre, so the mean offset points from
                        // the knob's centre toward the pointer.
                        sumX += x + 0.5 - side * 0.5;
                        sumY += y + 0.5 - side * 0.5;
                        ++count;
                    }
                }
            }
            // More than 10 matches keeps the mean from resting on a few stray pixels.
            ASSERT_GT (count, 10);
            // atan2(x, −y) measures clockwise from straight up because image y grows downward: a
            // pointer due right gives atan2(1, 0) = 90 degrees, one straight up gives 0.
            const double degrees = std::atan2 (sumX / count, -sumY / count) * 180.0 / juce::MathConstants<double>::pi;
            // Three degrees per frame: frame 0 expects −150, frame 50 expects 0, frame 100 expects
            // +150, each within 6 degrees.
            EXPECT_NEAR (degrees, -150.0 + 3.0 * f, 6.0);
        }
    }
}

TEST (EmbeddedImages, AlgorithmArrowTabsHaveTransparentCorners)
{
    for (const char* name : { "AlgPreOff", "AlgPreOn", "AlgNextOff", "AlgNextOn" })
    {
        const auto image = decode (find (name));
        expectCornersTransparent (image, image.getBounds(), name);
        EXPECT_EQ (image.getPixelAt (4, 6).getAlpha(), 255) << name;
        EXPECT_EQ (image.getPixelAt (13, 6).getAlpha(), 255) << name;
    }
}

TEST (ProgramIcon, FilesHaveTheirSizes)
{
    // The folder comes from a compile-time definition, since the icons are read from disk rather
    // than embedded.
    const juce::File folder (CORVANTIS_IMAGE_SOURCE_DIR);
    for (int side : { 16, 32, 48, 256 })
    {
        SCOPED_TRACE (side);
        juce::MemoryBlock bytes;
        // Builds Icon16.png, Icon32.png, Icon48.png and Icon256.png in turn; a missing file stops
        // this test.
        ASSERT_TRUE (folder.getChildFile ("Icon" + juce::String (side) + ".png").loadFileAsData (bytes));
        const auto header = readHeader (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (header.valid);
        EXPECT_EQ (header.width, (std::uint32_t) side);
        EXPECT_EQ (header.height, (std::uint32_t) side);
        EXPECT_EQ (header.colourType, rgba);

        const auto icon = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (icon.isValid());
        expectCornersTransparent (icon, icon.getBounds(), "icon");
        EXPECT_EQ (icon.getPixelAt (side / 2, side / 2).getAlpha(), 255);
    }
}
