/*
 * Checks XML text strictly before handing it to juce::parseXML, and tests decimal number text.
 * parse refuses the text if it is too long for an int, holds a NUL byte or is not valid UTF-8. It
 * then runs one scan over a private copy that allows only an optional leading declaration, a
 * single root element, quoted attributes, the five named entities and numeric references, and,
 * when asked, character data, with nesting capped at maxDepth. After JUCE parses the text, parse
 * also refuses any element that repeats an attribute name. Comments, CDATA, doctypes and
 * processing instructions fail the scan, because every '<' must start a name.
 */
#include "processor/StrictXml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace corvantis
{

namespace
{
// This is the bound of the names array below.
constexpr int maxDepth = StrictXml::maxDepth;

/** The scanner behind StrictXml::hasPlainStructure; one pass, no allocation. */
class PlainStructureChecker
{
public:
    PlainStructureChecker (const char* text, size_t length, bool allowText) noexcept
        : pos (text), end (text + length), textAllowed (allowText)
    {
    }

    bool check() noexcept
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            pos += 5;
            // Only the end of the declaration is looked for; its contents are not checked.
            while (pos < end && ! startsWith ("?>"))
                ++pos;
            if (pos == end)
                return false;
            pos += 2;
            skipSpace();
        }

        // depth counts open elements. names[depth] holds the tag just read, and its end tag is
        // later matched against names[depth - 1].
        int depth = 0;
        for (;;)
        {
            // A start tag.
            if (! consume ('<') || ! readName (names[depth]))
                return false;

            bool open = false;
            for (;;)
            {
                // An attribute must follow white space, so <a b="1"c="2"> fails.
                const bool spaced = skipSpace();
                if (startsWith ("/>"))
                {
                    pos += 2;
                    break;
                }
                if (consume ('>'))
                {
                    open = true;
                    break;
                }
                Name attribute;
                if (! spaced || ! readName (attribute))
                    return false;
                skipSpace();
                if (! consume ('='))
                    return false;
                skipSpace();
                if (! readQuoted())
                    return false;
            }

            // A self-closing tag leaves depth unchanged. names has maxDepth + 1 slots because a
            // tag at depth maxDepth is still read into names[maxDepth] before this test refuses to
            // open it.
            if (open && ++depth > maxDepth)
                return false;

            // Content: white space, then child start tags or the closing tag.
            for (;;)
            {
                // Once the root has closed, or self-closed, only trailing white space may follow.
                // A second root element fails here.
                if (depth == 0)
                {
                    skipSpace();
                    return pos == end;
                }

                skipSpace();
                // Without textAllowed, any character data falls through to the break and then
                // fails the '<' test at the bottom of the loop.
                if (textAllowed && pos < end && *pos != '<')
                {
                    if (! readText())
                        return false;
                    continue;
                }
                if (! startsWith ("</"))
                    break;

                pos += 2;
                Name closing;
                // The end tag must equal the innermost open name byte for byte.
                if (! readName (closing) || ! closing.equals (names[depth - 1]))
                    return false;
                skipSpace();
                if (! consume ('>'))
                    return false;
                --depth;
            }

            // Reaching this point means the next thing must be a child start tag.
            if (pos == end || *pos != '<')
                return false;
        }
    }

private:
    struct Name
    {
        const char* start = nullptr;
        size_t length = 0;

        bool equals (const Name& other) const noexcept
        {
            // Names point into the scanned buffer, so comparing them copies nothing.
            return length == other.length && std::memcmp (start, other.start, length) == 0;
        }
    };

    static bool isNameChar (char c) noexcept
    {
        // Names may only use ASCII letters, digits and _ - : . so any non-ASCII name is refused.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool skipSpace() noexcept
    {
        const char* start = pos;
        while (pos < end && isSpace (*pos))
            ++pos;
        return pos != start;
    }

    bool startsWith (const char* s) const noexcept
    {
        const size_t n = std::strlen (s);
        // The length is tested before memcmp, so nothing is read past end.
        return static_cast<size_t> (end - pos) >= n && std::memcmp (pos, s, n) == 0;
    }

    bool consume (char c) noexcept
    {
        if (pos == end || *pos != c)
            return false;
        ++pos;
        return true;
    }

    bool readName (Name& name) noexcept
    {
        name.start = pos;
        while (pos < end && isNameChar (*pos))
            ++pos;
        name.length = static_cast<size_t> (pos - name.start);
        return name.length > 0;
    }

    bool readReference() noexcept
    {
        for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (named))
            {
                pos += std::strlen (named);
                return true;
            }
        }

        if (! startsWith ("&#"))
            return false;
        pos += 2;
        // Only a lowercase 'x' marks hex, so "&#X41;" fails.
        const bool hex = consume ('x');
        int digits = 0;
        while (pos < end && (std::isdigit (static_cast<unsigned char> (*pos)) || (hex && std::isxdigit (static_cast<unsigned char> (*pos)))))
        {
            ++pos;
            ++digits;
        }
        // At least one digit is needed, with up to 8 hex or 10 decimal digits before ';'. "&#65;"
        // passes, while "&#;" fails.
        return digits > 0 && digits <= (hex ? 8 : 10) && consume (';');
    }

    bool readQuoted() noexcept
    {
        // Inside the quotes, '<' is refused and '&' must start a reference; only the opening quote
        // character ends the value.
        if (pos == end || (*pos != '"' && *pos != '\''))
            return false;
        const char quote = *pos++;

        while (pos < end && *pos != quote)
        {
            if (*pos == '<')
                return false;
            if (*pos == '&')
            {
                if (! readReference())
                    return false;
                continue;
            }
            ++pos;
        }
        return consume (quote);
    }

    /** Character data up to the next tag: anything but '<', with '&' only as a reference. */
    bool readText() noexcept
    {
        // '>' and any other byte but '<' are allowed in character data.
        while (pos < end && *pos != '<')
        {
            if (*pos == '&')
            {
                if (! readReference())
                    return false;
                continue;
            }
            ++pos;
        }
        return true;
    }

    const char* pos;
    const char* const end;
    const bool textAllowed;
    Name names[maxDepth + 1];
};

} // namespace

namespace StrictXml
{
// Rejects truncated sequences, bad continuation bytes, overlong forms (C0 80 decodes to 0, which
// is below the minimum of 0x80), surrogates and code points above 0x10FFFF.
bool isValidUtf8 (const unsigned char* p, size_t n) noexcept
{
    size_t i = 0;
    while (i < n)
    {
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t code = 0, minimum = 0;
        if ((c & 0xe0) == 0xc0)      { extra = 1; code = c & 0x1f; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; code = c & 0x0f; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; code = c & 0x07; minimum = 0x10000; }
        else return false;

        // At least extra bytes must follow the lead byte, or the sequence is cut short.
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3fu);
        }
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Sorting makes equal names neighbours, so adjacent_find finds a repeat. Children are checked by
// recursion, whose depth the earlier scan has already bounded.
bool hasRepeatedAttributes (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));
    std::sort (names.begin(), names.end());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;
    return false;
}

bool hasPlainStructure (const char* text, size_t length, Content content) noexcept
{
    return PlainStructureChecker (text, length, content == Content::elementsAndText).check();
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length, Content content)
{
    // The UTF-8 conversion below takes an int length, so longer text is refused first.
    if (text == nullptr || length > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};
    // An embedded NUL would cut the text short in C-string handling, so it is refused.
    if (std::memchr (text, 0, length) != nullptr || ! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return {};

    // Checked and parsed from one private copy, so a caller's buffer that changes meanwhile cannot slip through.
    const std::string copy (text, length);
    if (! hasPlainStructure (copy.data(), copy.size(), content))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (copy.c_str(), static_cast<int> (copy.size())));
    if (xml == nullptr || hasRepeatedAttributes (*xml))
        return {};
    return xml;
}
// "-1.5e3", ".5" and "5." pass. "e5", ".", "1e", "0x10", "inf" and "1.0f" fail, because every
// character after trimming must belong to the number.
bool isDecimalNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    auto digits = [&p] {
        int n = 0;
        for (; p.isDigit(); ++p)
            ++n;
        return n;
    };

    if (*p == '+' || *p == '-')
        ++p;
    int mantissaDigits = digits();
    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }
    // A sign or a dot without any digit is refused.
    if (mantissaDigits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digits() == 0)
            return false;
    }
    return p.isEmpty();
}
} // namespace StrictXml

} // namespace corvantis
