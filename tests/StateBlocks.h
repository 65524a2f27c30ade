#pragma once

// State blocks built by hand, shared by the state tests and the fuzzer's seed corpus writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvantis
{

namespace stateblocks
{
constexpr uint32_t magic = 0x21324356;

/** The state text of a new processor, written out element by element from the documented example. */
inline std::string defaultStateText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CorvantisIdentifier2>";
    const char* const params[][2] {
        { "algoa", "4.0" }, { "algob", "5.0" }, { "algoc", "8.0" }, { "algod", "9.0" }, { "blendx", "50.0" },
        { "blendy", "50.0" }, { "bp", "0.0" }, { "dk", "50.0" }, { "hpf", "20.0" }, { "lpf", "20000.0" },
        { "mix", "50.0" }, { "mixlock", "0.0" }, { "srr", "100.0" }, { "vol", "1.413000106811523" },
    };
    for (const auto& p : params)
        text += std::string ("<PARAM id=\"") + p[0] + "\" value=\"" + p[1] + "\"/>";
    text += "<preset name=\"Default\" subdir=\"Factory\" changed=\"1\" sizeX=\"600\" sizeY=\"775\"/>";
    text += "<monoIn monoInState=\"0\"/>";
    text += "</CorvantisIdentifier2>";
    return text;
}

inline void appendLittleEndian32 (std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char> ((v >> (8 * i)) & 0xff);
}

/** magic, length, text, zero byte: the framework's binary XML form. */
inline std::string makeBlock (const std::string& text, uint32_t blockMagic = magic)
{
    std::string block;
    appendLittleEndian32 (block, blockMagic);
    appendLittleEndian32 (block, static_cast<uint32_t> (text.size()));
    block += text;
    block += '\0';
    return block;
}

inline std::string withLength (std::string block, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        block[static_cast<size_t> (4 + i)] = static_cast<char> ((length >> (8 * i)) & 0xff);
    return block;
}

/** Replaces the value of the first attribute `name="..."` found after `after`. */
inline std::string withAttribute (std::string text, const std::string& after, const std::string& name, const std::string& value)
{
    const auto anchor = text.find (after);
    if (anchor == std::string::npos)
        return text;
    const auto key = name + "=\"";
    const auto start = text.find (key, anchor) + key.size();
    const auto end = text.find ('"', start);
    return text.replace (start, end - start, value);
}

/** The PARAM element with this id gets a new value text. */
inline std::string withParameterValue (const std::string& text, const std::string& id, const std::string& value)
{
    return withAttribute (text, "id=\"" + id + "\"", "value", value);
}

inline std::string withRoot (std::string text, const std::string& root)
{
    const std::string old = "CorvantisIdentifier2";
    for (auto at = text.find (old); at != std::string::npos; at = text.find (old, at + root.size()))
        text.replace (at, old.size(), root);
    return text;
}

inline std::string withoutAttribute (std::string text, const std::string& name)
{
    const auto start = text.find (" " + name + "=\"");
    if (start == std::string::npos)
        return text;
    const auto end = text.find ('"', start + name.size() + 3);
    return text.erase (start, end + 1 - start);
}

/**
    Two entities that expand each other without end. The framework's entity expander reads a nested
    reference's name from the offset of the entity's position in the DTD's token list, so each
    reference carries that many filler characters: "a" is token 1, "b" token 4.
*/
inline std::string recursiveEntityText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE CorvantisIdentifier2 ["
           "<!ENTITY a \"&xb;\"> <!ENTITY b \"&xxxxa;\">]>"
           "<CorvantisIdentifier2><PARAM id=\"dk\" value=\"&a;\"/></CorvantisIdentifier2>";
}

/** Ten levels of entities, each four references to the level below (same token-offset layout). */
inline std::string entityBombText()
{
    std::string dtd = "<!ENTITY e0 \"" + std::string (80, 'l') + "\">";
    for (int k = 1; k <= 10; ++k)
    {
        const std::string reference = "&" + std::string (static_cast<size_t> (3 * k + 1), 'x') + "e" + std::to_string (k - 1) + ";";
        dtd += " <!ENTITY e" + std::to_string (k) + " \"" + reference + reference + reference + reference + "\">";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE CorvantisIdentifier2 [" + dtd
           + "]><CorvantisIdentifier2><PARAM id=\"dk\" value=\"&e10;\"/></CorvantisIdentifier2>";
}

struct HostileBlock
{
    std::string name; // also the seed corpus file name
    std::string bytes;
    // Finite values outside their parameter's range, brought to its nearer end as the framework does.
    std::vector<std::pair<std::string, float>> clamped {};
};

/**
    Blocks a host project file could carry. Restored over a processor whose last saved text is `base`
    (with the mono switch on), none may change anything but the parameters in `clamped`.
*/
inline std::vector<HostileBlock> hostileBlocks (const std::string& base)
{
    const auto valid = makeBlock (base);
    std::string wrongMagic = valid;
    wrongMagic[0] = 0x57;

    return {
        { "empty", {} },
        { "eight-bytes", valid.substr (0, 8) },
        { "nine-bytes", withLength (valid.substr (0, 9), 1) },
        { "wrong-magic", wrongMagic },
        { "length-zero", withLength (valid, 0) },
        { "length-beyond-block", withLength (valid, static_cast<uint32_t> (base.size() + 100)) },
        { "truncated-text", makeBlock (base.substr (0, base.size() / 2)) },
        { "not-xml", makeBlock ("Corvantis state, but not XML at all {}") },
        { "other-root", makeBlock (withParameterValue (withRoot (base, "SomeOtherPlugin"), "dk", "3.0")) },
        { "doctype-recursive-entity", makeBlock (recursiveEntityText()) },
        { "doctype-entity-bomb", makeBlock (entityBombText()) },
        { "value-nan", makeBlock (withParameterValue (base, "dk", "nan")) },
        { "value-inf", makeBlock (withParameterValue (base, "vol", "inf")) },
        { "value-not-a-number", makeBlock (withParameterValue (base, "vol", "abc")) },
        { "value-trailing-text", makeBlock (withParameterValue (base, "dk", "30dB")) },
        { "value-1e30", makeBlock (withParameterValue (base, "lpf", "1e30")), { { "lpf", 20000.0f } } },
        { "value-1e300", makeBlock (withParameterValue (base, "hpf", "-1e300")), { { "hpf", 20.0f } } },
        { "decay-150", makeBlock (withParameterValue (base, "dk", "150")), { { "dk", 100.0f } } },
        { "selector-57", makeBlock (withParameterValue (base, "algoa", "57")), { { "algoa", 11.0f } } },
        { "selector-14", makeBlock (withParameterValue (base, "algob", "14")), { { "algob", 11.0f } } },
        { "selector-minus-1", makeBlock (withParameterValue (base, "algob", "-1")), { { "algob", 0.0f } } },
        { "mono-yes", makeBlock (withAttribute (base, "<monoIn", "monoInState", "yes")) },
        { "size-x-minus-5", makeBlock (withAttribute (base, "<preset", "sizeX", "-5")) },
        { "size-x-99999", makeBlock (withAttribute (base, "<preset", "sizeX", "99999")) },
    };
}
} // namespace stateblocks

} // namespace corvantis
