#include "engine/DspEngine.h"
#include "presets/PresetFiles.h"
#include "presets/PresetText.h"
#include "processor/StrictXml.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace corvantis
{

namespace
{
using PresetFiles::ReadProblem;

/** The file's bytes when it is a regular file of at most maxPresetBytes; otherwise why not. */
ReadProblem readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    constexpr size_t limit = PresetText::maxPresetBytes;

   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return ReadProblem::unreadable;
    if (file.getSize() > static_cast<juce::int64> (limit))
        return ReadProblem::tooLarge;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return ReadProblem::unreadable;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit + 1));
    return bytes.getSize() <= limit ? ReadProblem::none : ReadProblem::tooLarge;
   #else
    // The type is checked before opening: opening a FIFO waits for a writer, and opening a device
    // can have effects of its own. The open file is checked again in case the path changed meanwhile.
    const juce::String fullPath = file.getFullPathName();
    const char* path = fullPath.toRawUTF8();
    struct stat info {};
    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
        return ReadProblem::unreadable;
    if (static_cast<uint64_t> (info.st_size) > limit)
        return ReadProblem::tooLarge;

    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ReadProblem::unreadable;

    auto problem = ReadProblem::none;
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        problem = ReadProblem::unreadable;
    else if (static_cast<uint64_t> (info.st_size) > limit)
        problem = ReadProblem::tooLarge;

    if (problem == ReadProblem::none)
    {
        bytes.setSize (limit + 1);
        size_t total = 0;
        while (total <= limit)
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, limit + 1 - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                problem = ReadProblem::unreadable;
                break;
            }
            if (n == 0)
                break;
            total += static_cast<size_t> (n);
        }
        bytes.setSize (total);
        if (problem == ReadProblem::none && total > limit)
            problem = ReadProblem::tooLarge;
    }
    ::close (fd);
    return problem;
   #endif
}

/**
    Drops the children that the parameter tree would read as parameters but whose value is not a
    finite number, then gives every parameter left without a row one with its current value: the
    framework would otherwise reset such a parameter to its default.
*/
void keepParametersWithoutFiniteRows (juce::XmlElement& root, juce::AudioProcessorValueTreeState& state,
                                      const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringArray present;
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        // The tree applies any child whose "id" names a parameter, whatever its tag.
        const auto id = child->getStringAttribute ("id");
        if (state.getParameter (id) != nullptr)
        {
            if (PresetText::isFiniteNumber (child->getStringAttribute ("value")))
                present.addIfNotAlreadyThere (id);
            else
                root.removeChildElement (child, true);
        }
        child = next;
    }

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || present.contains (ranged->paramID))
            continue;
        auto* row = root.createNewChildElement ("PARAM");
        row->setAttribute ("id", ranged->paramID);
        row->setAttribute ("value", static_cast<double> (state.getRawParameterValue (ranged->paramID)->load()));
    }
}
} // namespace

std::string PresetFiles::read (const juce::String& path, ReadProblem& problem)
{
    problem = ReadProblem::unreadable;
    if (! juce::File::isAbsolutePath (path))
        return {};

    juce::MemoryBlock bytes;
    problem = readRegularFile (juce::File (path), bytes);
    if (problem != ReadProblem::none)
        return {};

    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    const bool utf16 = size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
    std::string text;
    if (utf16)
    {
        text = juce::String::createStringFromData (data, static_cast<int> (size)).toStdString();
    }
    else
    {
        // UTF-8 bytes stay as they are (the strict check refuses what is not UTF-8); only the mark goes.
        const size_t skip = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3 : 0;
        text.assign (reinterpret_cast<const char*> (data) + skip, size - skip);
    }

    if (text.empty())
        problem = ReadProblem::empty;
    return text;
}

juce::File PresetFiles::fileForTitle (const juce::File& folder, const juce::String& title)
{
    return folder.getChildFile (title + presetExtension);
}

std::string EngineState::readPresetFile (const juce::String& path)
{
    auto ignored = ReadProblem::none;
    return PresetFiles::read (path, ignored);
}

bool EngineState::loadPreset (std::string text)
{
    if (text.size() > PresetText::maxPresetBytes)
        return false;

    const auto* mixLock = valueTreeState.getRawParameterValue (mixLockId);
    const bool on = mixLock != nullptr && mixLock->load() > 0.5f;

    // The X-MIX to keep is the parameter's own value: the engine's copy is still 0 before audio has run.
    const auto* mix = valueTreeState.getParameter (mixId);
    const float mixPercent = mix != nullptr ? mix->getValue() * 100.0f : 0.0f;

    text = PresetText::rewriteForMixLock (text, on, mixPercent);

    auto xml = StrictXml::parse (text.data(), text.size(), StrictXml::Content::elementsAndText);
    if (xml == nullptr || xml->getTagName() != juce::String (stateTypeName))
        return false;

    keepParametersWithoutFiniteRows (*xml, valueTreeState, processor.getParameters());
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    valueTreeState.replaceState (tree);
    return true;
}

juce::String EngineState::getPresetTextForSave() const
{
    // A copy, because the framework writes parameter values into the tree only now and then: the
    // copy carries the values of this moment.
    const auto tree = valueTreeState.copyState();
    const auto text = tree.isValid() ? tree.toXmlString().toStdString() : std::string();
    const auto kept = PresetText::removeRowsForSave (text);
    return juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size()));
}

} // namespace corvantis
