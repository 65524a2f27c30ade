#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t stateMagic = 0x21324356;
// A real state is under a few kilobytes; anything this large is not one of ours.
constexpr uint32_t maxStateTextBytes = 1u << 20;
// Our state is two levels deep; the XML parser recurses once per level.
constexpr int maxStateDepth = 16;

uint32_t readLittleEndian32 (const unsigned char* p) noexcept
{
    return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
           | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
}

/** Strict UTF-8: every lead byte followed by its continuation bytes, no overlong or surrogate forms. */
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

/**
    Accepts only the plain XML that a state block holds: an optional "<?xml ...?>" declaration, then one
    element tree of ASCII names, quoted attributes and the five named or numeric character references,
    with nothing but white space between elements, at most maxStateDepth levels deep. No DOCTYPE, no
    entity definitions, comments, processing instructions, CDATA or text. Whatever passes is parsed by
    the framework along exactly this structure, so its recursion stays within the depth limit.
*/
class StateTextChecker
{
public:
    StateTextChecker (const char* text, size_t length) noexcept : pos (text), end (text + length) {}

    bool check() noexcept
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            pos += 5;
            while (pos < end && ! startsWith ("?>"))
                ++pos;
            if (pos == end)
                return false;
            pos += 2;
            skipSpace();
        }

        int depth = 0;
        for (;;)
        {
            // A start tag.
            if (! consume ('<') || ! readName (names[depth]))
                return false;

            bool open = false;
            for (;;)
            {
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

            if (open && ++depth > maxStateDepth)
                return false;

            // Content: white space, then child start tags or the closing tag.
            for (;;)
            {
                if (depth == 0)
                {
                    skipSpace();
                    return pos == end;
                }

                skipSpace();
                if (! startsWith ("</"))
                    break;

                pos += 2;
                Name closing;
                if (! readName (closing) || ! closing.equals (names[depth - 1]))
                    return false;
                skipSpace();
                if (! consume ('>'))
                    return false;
                --depth;
            }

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
            return length == other.length && std::memcmp (start, other.start, length) == 0;
        }
    };

    static bool isNameChar (char c) noexcept
    {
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
        const bool hex = consume ('x');
        int digits = 0;
        while (pos < end && (std::isdigit (static_cast<unsigned char> (*pos)) || (hex && std::isxdigit (static_cast<unsigned char> (*pos)))))
        {
            ++pos;
            ++digits;
        }
        return digits > 0 && digits <= (hex ? 8 : 10) && consume (';');
    }

    bool readQuoted() noexcept
    {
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

    const char* pos;
    const char* const end;
    Name names[maxStateDepth + 1];
};

/** XML forbids an attribute twice in one element; the framework would keep both copies in the tree. */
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

/** The state block's XML, or nothing when the block is not one that is safe to read. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (readLittleEndian32 (bytes) != stateMagic)
        return {};

    const uint32_t length = readLittleEndian32 (bytes + 4);
    if (length == 0 || length > static_cast<uint32_t> (sizeInBytes - 8) || length > maxStateTextBytes)
        return {};

    const auto* text = bytes + 8;
    if (std::memchr (text, 0, length) != nullptr || ! isValidUtf8 (text, length))
        return {};

    const std::string copy (reinterpret_cast<const char*> (text), length);
    if (! StateTextChecker (copy.data(), copy.size()).check())
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (copy.c_str(), static_cast<int> (copy.size())));
    if (xml == nullptr || hasRepeatedAttributes (*xml))
        return {};
    return xml;
}

/** The attribute as a number with the fraction dropped (NaN for text that reads as "nan"). */
double readWholeNumber (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    if (const auto* value = tree.getPropertyPointer (key))
        return std::trunc (static_cast<double> (*value));
    return fallback;
}

bool isWithin (double v, double low, double high) noexcept
{
    return v >= low && v <= high;
}
} // namespace

juce::Point<int> limitEditorSize (double width, double height) noexcept
{
    constexpr double minW = editorMinWidth, maxW = editorMaxWidth, minH = editorMinHeight, maxH = editorMaxHeight;
    auto heightFor = [] (int w) { return juce::jlimit (editorMinHeight, editorMaxHeight, juce::roundToInt (w * maxH / maxW)); };
    auto widthFor = [] (int h) { return juce::jlimit (editorMinWidth, editorMaxWidth, juce::roundToInt (h * maxW / maxH)); };

    const bool widthValid = isWithin (width, minW, maxW);
    const bool heightValid = isWithin (height, minH, maxH);

    if (widthValid && heightValid && std::abs (width * maxH - height * maxW) <= maxW)
        return { static_cast<int> (width), static_cast<int> (height) };

    if (widthValid)
        return { static_cast<int> (width), heightFor (static_cast<int> (width)) };

    if (heightValid)
    {
        const int w = widthFor (static_cast<int> (height));
        return { w, heightFor (w) };
    }

    const int w = std::isnan (width) ? editorMaxWidth : (width < minW ? editorMinWidth : editorMaxWidth);
    return { w, heightFor (w) };
}

void UvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto preset = apvts.state.getOrCreateChildWithName (presetKey, nullptr);
    preset.setProperty (nameKey, presetName, nullptr);
    preset.setProperty (subdirKey, presetSubdir, nullptr);
    preset.setProperty (changedKey, presetChanged.load(), nullptr);

    auto size = apvts.state.getOrCreateChildWithName (presetSizeKey, nullptr);
    size.setProperty (sizeXKey, editorWidth, nullptr);
    size.setProperty (sizeYKey, editorHeight, nullptr);

    auto mono = apvts.state.getOrCreateChildWithName (monoInKey, nullptr);
    mono.setProperty (monoInStateKey, monoIn.load(), nullptr);

    const auto copy = apvts.copyState();
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void UvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto stateType = apvts.state.getType();
    if (xml->getTagName().equalsIgnoreCase (stateType.toString()))
    {
        // The tree keeps its own type, so later saves and preset checks see the exact root name.
        xml->setTagName (stateType.toString());
        auto tree = juce::ValueTree::fromXml (*xml);

        // A value that is not a finite number keeps the parameter where it is; a finite one outside
        // its parameter's range is brought to the nearer end, as the framework itself would.
        for (auto child : tree)
        {
            auto* parameter = apvts.getParameter (child.getProperty ("id").toString());
            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;

            const double value = child.getProperty ("value");
            const auto& range = parameter->getNormalisableRange();
            if (! std::isfinite (value))
                child.setProperty ("value", apvts.getRawParameterValue (parameter->paramID)->load(), nullptr);
            else if (value < range.start || value > range.end)
                child.setProperty ("value", value < range.start ? range.start : range.end, nullptr);
        }

        // The framework's replace path: parameters take the new values through their own atomics.
        apvts.replaceState (tree);
    }

    if (const auto size = apvts.state.getChildWithName (presetSizeKey); size.isValid())
    {
        const auto limited = limitEditorSize (readWholeNumber (size, sizeXKey, 600), readWholeNumber (size, sizeYKey, 775));
        editorWidth = limited.x;
        editorHeight = limited.y;

        // Components belong to the message thread; another thread leaves the size for the next editor.
        if (juce::MessageManager::existsAndIsCurrentThread())
            if (auto* editor = getActiveEditor())
                editor->setSize (editorWidth, editorHeight);
    }

    if (const auto preset = apvts.state.getChildWithName (presetKey); preset.isValid())
    {
        presetName = preset.getProperty (nameKey, defaultPresetName).toString();
        presetSubdir = preset.getProperty (subdirKey, factoryFolderName).toString();
        const double changed = readWholeNumber (preset, changedKey, 2);
        presetChanged = isWithin (changed, 0, 2) ? static_cast<int> (changed) : 1;
    }

    if (const auto mono = apvts.state.getChildWithName (monoInKey); mono.isValid())
    {
        // The framework's reading of a boolean: a leading whole number other than 0 (digits after an
        // optional sign), or the word "true" or "yes".
        const auto text = mono.getProperty (monoInStateKey, false).toString().trim();
        const auto digits = (text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text).initialSectionContainingOnly ("0123456789");
        monoIn = digits.containsAnyOf ("123456789") || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }
}
