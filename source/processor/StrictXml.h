#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace corvantis
{

/**
    A strict reader for the XML texts that come from outside: state blocks and preset files. It
    accepts only the plain markup those texts hold and refuses everything the framework's parser
    would handle unsafely (entity declarations, deep nesting) or silently differently (repeated
    attributes). Any thread: nothing here is shared.
*/
namespace StrictXml
{
/** State and preset texts are two levels deep; the framework's parser recurses once per level. */
constexpr int maxDepth = 16;

/** What may stand between elements besides white space. */
enum class Content
{
    elementsOnly,   ///< state blocks: nothing else
    elementsAndText ///< preset files: also character data inside the root, which the tree ignores
};

/** Strict UTF-8: every lead byte followed by its continuation bytes, no overlong or surrogate forms. */
bool isValidUtf8 (const unsigned char* p, size_t n) noexcept;

/**
    Accepts only an optional "<?xml ...?>" declaration, then one element tree of ASCII names, quoted
    attributes and the five named or numeric character references, with nothing but white space
    between elements (and, with Content::elementsAndText, character data inside the root), at most
    maxDepth levels deep. No DOCTYPE, no entity definitions, comments, processing instructions or
    CDATA. Whatever passes is parsed by the framework along exactly this structure, so its recursion
    stays within the depth limit.
*/
bool hasPlainStructure (const char* text, size_t length, Content content = Content::elementsOnly) noexcept;

/** XML forbids an attribute twice in one element; the framework would keep both copies in the tree. */
bool hasRepeatedAttributes (const juce::XmlElement& element);

/**
    True when the text (trimmed of white space) is a plain decimal number: an optional sign, digits
    with an optional fraction, and an optional exponent. This is the only form the framework writes
    for a value; any other text would reach a parameter as 0 or as whatever digits it starts with.
*/
bool isDecimalNumber (const juce::String& text);

/**
    The parsed element of length bytes of UTF-8 text, or nullptr when the text holds a zero byte, is
    not valid UTF-8, fails hasPlainStructure, does not parse or repeats an attribute.
*/
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length, Content content = Content::elementsOnly);
} // namespace StrictXml

} // namespace corvantis
