/*
 * Builds preset file texts for the tests as plain strings. The default preset is held whole. Its
 * variants are made by editing that text: `replaced` swaps one substring, and `withValue` rewrites
 * one parameter's value attribute. `hostilePresets` puts these together with hand-built entity
 * declarations and seeded random bytes into named cases. The same names and bytes come out on
 * every call.
 */
#pragma once

// Preset texts built by hand, shared by the preset tests and the preset fuzzer's seed corpus writer.

#include <cstdint>
#include <string>
#include <vector>

namespace corvantis
{

namespace presettexts
{
// The complete default preset, row by row, as the product describes it (557 bytes).
inline const std::string defaultPresetText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                             "\r\n"
                                             "<CorvantisIdentifier2>\r\n"
                                             "  <PARAM id=\"algoa\" value=\"4.0\"/>\r\n"
                                             "  <PARAM id=\"algob\" value=\"5.0\"/>\r\n"
                                             "  <PARAM id=\"algoc\" value=\"8.0\"/>\r\n"
                                             "  <PARAM id=\"algod\" value=\"9.0\"/>\r\n"
                                             "  <PARAM id=\"blendx\" value=\"50.0\"/>\r\n"
                                             "  <PARAM id=\"blendy\" value=\"50.0\"/>\r\n"
                                             "  <PARAM id=\"bp\" value=\"0.0\"/>\r\n"
                                             "  <PARAM id=\"dk\" value=\"50.0\"/>\r\n"
                                             "  <PARAM id=\"hpf\" value=\"20.0\"/>\r\n"
                                             "  <PARAM id=\"lpf\" value=\"20000.0\"/>\r\n"
                                             "  <PARAM id=\"mix\" value=\"50.0\"/>\r\n"
                                             "  <PARAM id=\"srr\" value=\"100.0\"/>\r\n"
                                             "  <PARAM id=\"vol\" value=\"1.413000106811523\"/>\r\n"
                                             "</CorvantisIdentifier2>\r\n";

/** The text with the first occurrence of from replaced by to. */
inline std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is replaced; when `from` does not occur, the text comes back unchanged.
    if (const auto at = text.find (from); at != std::string::npos)
        text.replace (at, from.size(), to);
    return text;
}

/** The default preset with one parameter's value written as value. */
inline std::string withValue (const std::string& id, const std::string& value)
{
    // The key ends just after the value's opening quote, so `start` points at the first character
    // of the value itself.
    const auto key = "<PARAM id=\"" + id + "\" value=\"";
    auto text = defaultPresetText;
    const auto start = text.find (key) + key.size();
    // The span up to the next quote is replaced, so a value of any length can be written. For
    // example, `withValue ("mix", "nan")` turns `value="50.0"` into `value="nan"` on the mix row.
    return text.replace (start, text.find ('"', start) - start, value);
}

// A test case: `name` labels it in test output and seed corpus entries, and `bytes` is the whole
// file content.
struct NamedText
{
    std::string name;
    std::string bytes;
};

/** Texts a preset file could hold that must never harm the processor. */
inline std::vector<NamedText> hostilePresets()
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // A minimal document whose one row takes its value from entity `a`. The entity cases declare
    // `a` or rename the reference.
    const std::string body = "<CorvantisIdentifier2>\r\n  <PARAM id=\"dk\" value=\"&a;\"/>\r\n</CorvantisIdentifier2>\r\n";

    // A chain of ten entities: `a0` is the three-letter text, and each `a1` to `a9` holds ten
    // references to the one before it. Fully expanded, `a9` is 10^9 copies of `a0`, about 3 GB.
    std::string bomb = "<!DOCTYPE CorvantisIdentifier2 [\r\n  <!ENTITY a0 \"lol\">\r\n";
    for (int i = 1; i <= 9; ++i)
    {
        bomb += "  <!ENTITY a" + std::to_string (i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&a" + std::to_string (i - 1) + ";";
        bomb += "\">\r\n";
    }
    bomb += "]>\r\n";

    std::string garbage;
    // A fixed seed makes the garbage identical on every run, so a failure on it can be reproduced.
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i)
    {
        // A linear congruential step modulo 2^32, done with unsigned wraparound.
        seed = seed * 1664525u + 1013904223u;
        // Only the top byte of each state is kept, because its high bits vary more than the low
        // ones.
        garbage += static_cast<char> (seed >> 24);
    }

    // The cases are: `recursive-entity`, where `a` and `b` refer to each other; `entity-bomb`,
    // where the body's reference points at the top of the chain; `long-row`, where the mix row
    // gets a 200000-character extra attribute and a changed value; two rows with `nan` values;
    // `root-foo`, with a renamed root element; an empty text; and 4096 random bytes.
    return {
        { "recursive-entity", header + "<!DOCTYPE CorvantisIdentifier2 [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\r\n" + body },
        { "entity-bomb", header + bomb + replaced (body, "&a;", "&a9;") },
        { "long-row", replaced (defaultPresetText, "<PARAM id=\"mix\" value=\"50.0\"", "<PARAM id=\"mix\" value=\"80.0\" note=\"" + std::string (200000, 'x') + "\"") },
        { "nan-in-algoa", withValue ("algoa", "nan") },
        { "nan-in-mix", withValue ("mix", "nan") },
        { "root-foo", replaced (replaced (defaultPresetText, "<CorvantisIdentifier2>", "<Foo>"), "</CorvantisIdentifier2>", "</Foo>") },
        { "empty", "" },
        { "binary-garbage", garbage },
    };
}
} // namespace presettexts

} // namespace corvantis
