/*
 * Checks that UvoProcessor exposes its parameters in one fixed host order, with fixed ids, names,
 * ranges, defaults and default texts. It also checks that the level and frequency text converters
 * format and parse values as expected. A table of expected rows drives the layout test and is
 * indexed in step with getParameters(). The text tests call the converters directly, then once
 * more through a parameter's getValueForText, so the range's snapping and clamping also show.
 */
#include "processor/ParameterLayout.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <gtest/gtest.h>

using namespace corvantis;

namespace
{
// One expected parameter in the form the layout test compares: plain range bounds, step, skew and
// default, as the NormalisableRange and convertFrom0to1 report them.
struct LayoutRow
{
    const char* id;
    const char* name;
    // A skew of 1 gives a linear range; the LEVEL and filter skews put gain 1 and 1 kHz at
    // normalised 0.5, which LevelDefaultIsTheExactGridValue checks.
    float start, end, interval, skew, defaultValue;
    // Expected isMetaParameter() result; in the table only BYPASS and MIX LOCK are false.
    bool meta;
    const char* defaultText; // the default as hosts show it: the parameter's own text function
};

// Host order, ids, names, ranges, defaults and default texts of the fourteen parameters.
const LayoutRow layoutRows[] {
    { "bp", "BYPASS", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, false, "Off" },
    { "dk", "DECAY", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, true, "50.00" },
    { "vol", "LEVEL", 0.25f, 4.0f, 0.001f, 0.4306765f, 1.413f, true, "3.00 dB" },
    { "mix", "X-MIX", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, true, "50.00" },
    { "lpf", "LPF", 20.0f, 20000.0f, 0.1f, 0.2299045f, 20000.0f, true, "20.00 kHz" },
    { "hpf", "HPF", 20.0f, 20000.0f, 0.1f, 0.2299045f, 20.0f, true, "20.0 Hz" },
    { "srr", "WARP", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, true, "100.00" },
    { "blendx", "X", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, true, "50.00" },
    { "blendy", "Y", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, true, "50.00" },
    { "algoa", "ALGORITHM A", 0.0f, 11.0f, 1.0f, 1.0f, 4.0f, true, "SKYNET1" },
    { "algob", "ALGORITHM B", 0.0f, 11.0f, 1.0f, 1.0f, 5.0f, true, "SKYNET2" },
    { "algoc", "ALGORITHM C", 0.0f, 11.0f, 1.0f, 1.0f, 8.0f, true, "SHIMDOWN" },
    { "algod", "ALGORITHM D", 0.0f, 11.0f, 1.0f, 1.0f, 9.0f, true, "CLEAN CRUSH" },
    { "mixlock", "MIX LOCK", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, false, "Off" },
};
} // namespace

TEST (ParameterLayout, HostOrderIdsNamesRangesAndDefaults)
{
    UvoProcessor processor;
    const auto& parameters = processor.getParameters();
    // The loop below indexes layoutRows by the same position, so a wrong count has to stop the
    // test before any row is read out of range.
    ASSERT_EQ (parameters.size(), 14);

    for (int i = 0; i < 14; ++i)
    {
        const auto& row = layoutRows[i];
        // Adds the row's id to every failure reported inside this iteration.
        SCOPED_TRACE (row.id);
        // dynamic_cast yields nullptr for a parameter not derived from RangedAudioParameter, and
        // the next line turns that into a fatal failure.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // getName(100) allows up to 100 characters, which is longer than every expected name, so
        // no truncation takes place.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->isMetaParameter(), row.meta);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        // getDefaultValue is normalised, so it is mapped back to plain units; for example, LEVEL's
        // default comes back as 1.413.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        // A fresh processor holds its defaults, so the current text is the default's text; for
        // example, gain 1.413 shows as 3.00 dB.
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterLayout, LevelDefaultIsTheExactGridValue)
{
    UvoProcessor processor;
    auto* level = dynamic_cast<juce::AudioParameterFloat*> (processor.apvts.getParameter ("vol"));
    ASSERT_NE (level, nullptr);
    const float value = level->get();
    uint32_t bits;
    // Compares the stored float bit for bit, because EXPECT_FLOAT_EQ would also accept values a
    // few ULPs away; memcpy reads the bits without breaking aliasing rules.
    std::memcpy (&bits, &value, sizeof bits);
    EXPECT_EQ (bits, 0x3FB4DD30u);
    // 1 kHz sits at the middle of the LPF travel, gain 1 at the middle of LEVEL.
    EXPECT_NEAR (processor.apvts.getParameter ("lpf")->convertTo0to1 (1000.0f), 0.5f, 1e-6f);
    // Gain 1 at normalised 0.5 places 0 dB at the centre of LEVEL's 0.25 to 4 travel.
    EXPECT_NEAR (level->convertTo0to1 (1.0f), 0.5f, 1e-6f);
}

TEST (ParameterText, LevelToText)
{
    // Gain becomes decibel text with two decimals: 4 gives 12.04 dB, 0.25 gives its negative, and
    // 0 is floored at -100.00 dB.
    const std::pair<float, const char*> cases[] {
        { 1.413f, "3.00 dB" }, { 1.0f, "0.00 dB" }, { 0.25f, "-12.04 dB" }, { 4.0f, "12.04 dB" }, { 0.0f, "-100.00 dB" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (levelToText (value, 3), text) << value;
}

TEST (ParameterText, LevelFromText)
{
    // Text becomes gain: 3 dB gives about 1.4125376, with or without the unit; text without a
    // number gives gain 1; -100 dB or lower gives 0.
    const std::pair<const char*, float> cases[] {
        { "3 dB", 1.4125376f }, { "3", 1.4125376f }, { "3.00 dB", 1.4125376f }, { "no number", 1.0f }, { "-100 dB", 0.0f }, { "-120", 0.0f },
    };
    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ (levelFromText (text), value) << text;
}

TEST (ParameterText, FrequencyToText)
{
    // Below 1000 Hz the text uses one decimal and Hz; from 1000 Hz on it uses kHz with two
    // decimals, so 1234.5 shows as 1.23 kHz.
    const std::pair<float, const char*> cases[] {
        { 20.0f, "20.0 Hz" }, { 999.9f, "999.9 Hz" }, { 1000.0f, "1.00 kHz" }, { 1234.5f, "1.23 kHz" }, { 20000.0f, "20.00 kHz" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (frequencyToText (value, 3), text) << value;
}

TEST (ParameterText, FrequencyFromText)
{
    // Only "1.5 kHz" is multiplied by 1000; the lower-case "khz" and the unspaced "1.5kHz" both
    // parse as plain 1.5, and empty text parses as 0.
    const std::pair<const char*, float> cases[] {
        { "1.5 kHz", 1500.0f }, { "1.5 khz", 1.5f }, { "1.5kHz", 1.5f }, { "440 Hz", 440.0f }, { "", 0.0f },
    };
    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ (frequencyFromText (text), value) << text;
}

TEST (ParameterText, RangeSnapsAndClampsTextValues)
{
    UvoProcessor processor;
    auto* level = processor.apvts.getParameter ("vol");
    // "3 dB" parses to 1.4125376, and the 0.001 grid snaps that to 1.413, the stored default.
    EXPECT_FLOAT_EQ (level->convertFrom0to1 (level->getValueForText ("3 dB")), 1.413f);
    // "-120 dB" parses to 0, which is below LEVEL's start, so the range clamps it to 0.25.
    EXPECT_FLOAT_EQ (level->convertFrom0to1 (level->getValueForText ("-120 dB")), 0.25f);
    auto* lpf = processor.apvts.getParameter ("lpf");
    // "1.5khz" parses as 1.5 Hz, which is clamped up to the LPF floor of 20 Hz.
    EXPECT_FLOAT_EQ (lpf->convertFrom0to1 (lpf->getValueForText ("1.5khz")), 20.0f);
    EXPECT_EQ (processor.apvts.getParameter ("algoa")->getCurrentValueAsText(), "SKYNET1");
}

// Presets and hosts store a selector's choice index, so every name keeps its index for good.
TEST (ParameterLayout, SelectorChoicesKeepTheirStoredOrder)
{
    // The index order matters: ALGORITHM A's default of 4 is SKYNET1 and D's default of 9 is CLEAN
    // CRUSH, as the layout table expects.
    const juce::StringArray expected { "CELL", "ROD", "CAN", "REVERDOX", "SKYNET1", "SKYNET2",
                                       "SHIMUP1", "SHIMUP2", "SHIMDOWN", "CLEAN CRUSH", "WHITE NOISE", "SILENCE" };
    UvoProcessor processor;
    for (const auto& id : algorithmIds)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->choices, expected) << id;
    }
}
