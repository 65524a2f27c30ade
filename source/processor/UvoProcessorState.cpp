#include "processor/StrictXml.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvantis
{

namespace
{
constexpr uint32_t stateMagic = 0x21324356;
// A real state is under a few kilobytes; anything this large is not one of ours.
constexpr uint32_t maxStateTextBytes = 1u << 20;

uint32_t readLittleEndian32 (const unsigned char* p) noexcept
{
    return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
           | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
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

    return StrictXml::parse (reinterpret_cast<const char*> (bytes + 8), length);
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

        // A value that is not a finite number (also text that is no number at all) keeps the parameter
        // where it is; a finite one outside its parameter's range is brought to the nearer end, as the
        // framework itself would.
        for (auto child : tree)
        {
            auto* parameter = apvts.getParameter (child.getProperty ("id").toString());
            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;

            const double value = child.getProperty ("value");
            const auto& range = parameter->getNormalisableRange();
            if (! StrictXml::isDecimalNumber (child.getProperty ("value").toString()) || ! std::isfinite (value))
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

} // namespace corvantis
