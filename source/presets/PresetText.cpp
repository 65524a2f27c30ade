#include "presets/PresetText.h"

#include "processor/StrictXml.h"

#include "processor/Vocabulary.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string_view>

namespace corvantis
{

namespace
{
const std::string crlf = "\r\n";

/** Position of needle within [from, to) of text, or npos; never looks past to. */
size_t findWithin (const std::string& text, size_t from, size_t to, std::string_view needle) noexcept
{
    const auto at = std::string_view (text).substr (from, to - from).find (needle);
    return at == std::string_view::npos ? std::string::npos : from + at;
}

bool endsInCrLf (const std::string& text, size_t rowEnd) noexcept
{
    return rowEnd + 1 < text.size() && text[rowEnd] == '\r' && text[rowEnd + 1] == '\n';
}

/**
    Position after the element whose start tag begins at `at` on the row [rowStart, rowEnd), in the
    framework's text form: a start tag wrapped over rows goes on until a row closes it, and an element
    with content ends at the row that holds only its end tag, indented as its start tag. When the text
    is not in that form, only the start tag's rows go.
*/
size_t endOfElement (const std::string& text, size_t rowStart, size_t at, size_t rowEnd)
{
    size_t next = rowEnd + 2;
    size_t close = findWithin (text, at, rowEnd, ">");
    while (close == std::string::npos)
    {
        const size_t end = text.find (crlf, next);
        if (end == std::string::npos)
            return next;
        close = findWithin (text, next, end, ">");
        next = end + 2;
    }
    if (text[close - 1] == '/')
        return next;

    const std::string indent = text.substr (rowStart, at - rowStart);
    if (indent.find_first_not_of (' ') != std::string::npos)
        return next;

    const size_t nameStart = at + 1;
    const size_t nameEnd = text.find_first_of (" \t\r\n/>", nameStart);
    const std::string endRow = indent + "</" + text.substr (nameStart, nameEnd - nameStart) + ">";

    // Content rows are indented deeper than the start tag; the first row that is not ends the search.
    for (size_t row = next; row < text.size();)
    {
        const size_t end = text.find (crlf, row);
        if (end == std::string::npos)
            break;
        if (text.compare (row, end - row, endRow) == 0)
            return end + 2;
        if (text.compare (row, indent.size() + 1, indent + " ") != 0)
            break;
        row = end + 2;
    }
    return next;
}

/** Removes every row that holds needle and ends in CR LF, with the rest of the element it starts. */
std::string removeElementRows (const std::string& text, const std::string& needle)
{
    std::string out;
    out.reserve (text.size());
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t rowEnd = text.find_first_of ("\r\n", pos);
        if (rowEnd == std::string::npos)
        {
            out.append (text, pos, std::string::npos);
            break;
        }

        const size_t at = findWithin (text, pos, rowEnd, needle);
        if (at == std::string::npos || ! endsInCrLf (text, rowEnd))
        {
            out.append (text, pos, rowEnd + 1 - pos);
            pos = rowEnd + 1;
            continue;
        }

        pos = endOfElement (text, pos, at, rowEnd);
    }
    return out;
}
} // namespace

namespace PresetText
{
std::string replaceRows (const std::string& text, const std::string& needle, const std::string& replacement)
{
    std::string out;
    out.reserve (text.size());
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t rowEnd = text.find_first_of ("\r\n", pos);
        if (rowEnd == std::string::npos)
        {
            out.append (text, pos, std::string::npos);
            break;
        }

        if (findWithin (text, pos, rowEnd, needle) != std::string::npos && endsInCrLf (text, rowEnd))
        {
            out += replacement;
            pos = rowEnd + 2;
        }
        else
        {
            out.append (text, pos, rowEnd + 1 - pos);
            pos = rowEnd + 1;
        }
    }
    return out;
}

std::string mixRow (float mixPercent)
{
    std::ostringstream row;
    row.imbue (std::locale::classic());
    row << "<PARAM id=\"" << mixId.toStdString() << "\" value=\"" << std::fixed << std::setprecision (16) << mixPercent << "\"/>\n";
    return row.str();
}

std::string rewriteForMixLock (const std::string& text, bool mixLockOn, float mixPercent)
{
    const std::string close = "</" + stateTypeName + ">";
    const std::string insert = "  <PARAM id=\"" + mixLockId.toStdString() + "\" value=\"" + (mixLockOn ? "1" : "0") + ".0\"/>" + crlf + close + crlf;

    std::string out;
    out.reserve (text.size() + insert.size());
    size_t pos = 0;
    for (size_t at; (at = text.find (close, pos)) != std::string::npos; pos = at + close.size())
        out.append (text, pos, at - pos).append (insert);
    out.append (text, pos, std::string::npos);

    if (! mixLockOn)
        return out;

    return replaceRows (out, "<PARAM id=\"" + mixId.toStdString() + "\"", mixRow (mixPercent));
}

std::string removeRowsForSave (const std::string& text)
{
    auto out = removeElementRows (text, "<editor");
    out = removeElementRows (out, "<preset");
    out = removeElementRows (out, "<settings");
    return replaceRows (out, "<PARAM id=\"" + mixLockId.toStdString() + "\"", {});
}

bool isFiniteNumber (const juce::String& text)
{
    // The framework turns the text into a float on its way to the parameter.
    return StrictXml::isDecimalNumber (text) && std::isfinite (text.trim().getFloatValue());
}

juce::String withPresetExtension (const juce::String& name)
{
    if (name.endsWithIgnoreCase (presetExtension))
        return name.dropLastCharacters (presetExtension.length()) + presetExtension;
    return name + presetExtension;
}

juce::String safePresetFileName (const juce::String& name)
{
    auto safe = juce::File::createLegalFileName (name.removeCharacters ("\r\n\t")).trimCharactersAtStart (" .").trimCharactersAtEnd (" .");
    return safe.isEmpty() ? untitledPresetName : safe;
}

bool isUserBankName (const juce::String& name)
{
    return juce::File::areFileNamesCaseSensitive() ? name == userFolderName : name.equalsIgnoreCase (userFolderName);
}
} // namespace PresetText

} // namespace corvantis
