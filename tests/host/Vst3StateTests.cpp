// Component states a host hands back from a project file: damaged ones through the wrapper's code,
// and the states this module saved before, which must still open unchanged.

#include "HostRig.h"
#include "../StateBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>

using namespace corvantis;
using namespace corvantis::hostrig;

namespace
{
// The wrapper ends every block with its private data's 64-bit size and this identifier.
const std::string privateDataIdentifier = "JUCEPrivateData";
constexpr size_t sizeFieldFromEnd = 15 + sizeof (uint64_t);

class Vst3HostState : public Vst3Host
{
protected:
    static std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;
        for (auto* p : instance.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    /** A few blocks of the test signal: all finite. */
    static bool playsFiniteAudio (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (9);
        bool finite = true;
        for (int b = 0; b < 4; ++b)
        {
            fillInput (buffer, b, random);
            instance.processBlock (buffer, midi);
            finite = finite && allFinite (buffer);
        }
        instance.releaseResources();
        return finite;
    }
};

std::string toString (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

juce::MemoryBlock toBlock (const std::string& bytes)
{
    return { bytes.data(), bytes.size() };
}

/** The plug-in's own block at the front of a component state: magic, length, text, zero byte. */
size_t ownBlockSize (const std::string& component)
{
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t> (static_cast<unsigned char> (component[static_cast<size_t> (4 + i)])) << (8 * i);
    return 8 + length + 1;
}

std::string stateText (const std::string& component)
{
    return component.substr (8, ownBlockSize (component) - 9);
}

uint64_t trailerSize (const std::string& component)
{
    uint64_t size = 0;
    std::memcpy (&size, component.data() + component.size() - sizeFieldFromEnd, sizeof (size));
    return size;
}

std::string withTrailerSize (std::string component, uint64_t size)
{
    std::memcpy (component.data() + component.size() - sizeFieldFromEnd, &size, sizeof (size));
    return component;
}
} // namespace

TEST_F (Vst3HostState, DamagedTrailerSizeNeverReadsOutsideTheBlock)
{
    auto instance = createInstance();
    auto reference = createInstance();
    ASSERT_TRUE (instance != nullptr && reference != nullptr);
    const auto defaults = componentState (*instance);
    const auto defaultValues = parameterValues (*instance);

    for (const auto& [index, value] : { std::pair { 1, 0.2f }, { 3, 0.8f }, { 9, 3.0f / 11.0f }, { 14, 1.0f } })
        parameter (*reference, index)->setValue (value);
    const auto saved = toString (componentState (*reference));
    const auto savedValues = parameterValues (*reference);
    ASSERT_EQ (saved.substr (saved.size() - privateDataIdentifier.size()), privateDataIdentifier);
    const auto size = trailerSize (saved);
    // Our block, the wrapper's leading zero, its data, the size field and the identifier.
    ASSERT_EQ (ownBlockSize (saved) + 8 + size + sizeFieldFromEnd, saved.size());
    const uint64_t largestFitting = saved.size() - 2 * sizeof (uint64_t) - privateDataIdentifier.size();

    struct Case { std::string name; uint64_t size; };
    std::vector<Case> cases;
    for (int bit = 0; bit < 64; ++bit)
        cases.push_back ({ "bit " + std::to_string (bit) + " flipped", size ^ (uint64_t { 1 } << bit) });
    cases.push_back ({ "as saved", size });
    cases.push_back ({ "zero", 0 });
    cases.push_back ({ "largest that fits", largestFitting });
    cases.push_back ({ "one past the start", largestFitting + 1 });
    cases.push_back ({ "whole block", saved.size() });
    cases.push_back ({ "int overflow", (uint64_t { 1 } << 32) + size });
    cases.push_back ({ "sign bit", uint64_t { 1 } << 63 });
    cases.push_back ({ "all ones", std::numeric_limits<uint64_t>::max() });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreComponentState (*instance, defaults);
        restoreComponentState (*instance, toBlock (withTrailerSize (saved, c.size)));
        const auto after = toString (componentState (*instance));
        const auto values = parameterValues (*instance);

        if (c.size > largestFitting)
        {
            // Outside the block: the private data is skipped, our own state is restored as saved.
            EXPECT_EQ (stateText (after), stateText (saved));
            for (size_t i = 0; i < 14; ++i)
                EXPECT_EQ (values[i], savedValues[i]) << hostOrderNames[i];
        }
        else
        {
            // Inside the block, the wrong size cuts our block short or too long: it is taken whole
            // or refused whole.
            const bool restored = stateText (after) == stateText (saved);
            EXPECT_TRUE (restored || stateText (after) == stateText (toString (defaults)));
            for (size_t i = 0; i < 14; ++i)
                EXPECT_EQ (values[i], restored ? savedValues[i] : defaultValues[i]) << hostOrderNames[i];
        }
        EXPECT_TRUE (playsFiniteAudio (*instance));
    }

    // Only the intact trailer carries the wrapper's bypass across.
    restoreComponentState (*instance, defaults);
    restoreComponentState (*instance, toBlock (saved));
    EXPECT_EQ (toString (componentState (*instance)), saved);
    EXPECT_EQ (parameterValues (*instance), savedValues);
}

TEST_F (Vst3HostState, HostileBlocksChangeNothingThroughTheWrapper)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    for (const auto& [index, value] : { std::pair { 1, 0.3f }, { 4, 0.5f }, { 5, 0.4f }, { 9, 2.0f / 11.0f }, { 10, 5.0f / 11.0f } })
        parameter (*instance, index)->setValue (value);

    // The mono switch on and a smaller window, so that blocks touching them would show.
    const auto saved = toString (componentState (*instance));
    const auto trailer = saved.substr (ownBlockSize (saved));
    auto text = stateText (saved);
    text = stateblocks::withAttribute (text, "<monoIn", "monoInState", "1");
    text = stateblocks::withAttribute (text, "<preset", "sizeX", "500");
    text = stateblocks::withAttribute (text, "<preset", "sizeY", "646");
    const auto base = toBlock (stateblocks::makeBlock (text) + trailer);
    restoreComponentState (*instance, base);
    const auto before = toString (componentState (*instance));
    ASSERT_EQ (stateText (before), text);
    const auto beforeValues = parameterValues (*instance);

    auto blocks = stateblocks::hostileBlocks (text);
    std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CorvantisIdentifier2>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    blocks.push_back ({ "deep-nesting", stateblocks::makeBlock (deep) });
    blocks.push_back ({ "ten-megabytes", stateblocks::makeBlock (text + std::string (10 << 20, ' ')) });

    // Parameters a clamping block may move, by host index.
    const std::map<std::string, size_t> hostIndex { { "dk", 1 }, { "lpf", 4 }, { "hpf", 5 }, { "algoa", 9 }, { "algob", 10 } };

    for (const auto& hostile : blocks)
        for (const bool withTrailer : { false, true })
        {
            SCOPED_TRACE (hostile.name + (withTrailer ? " with the wrapper's data" : " alone"));
            restoreComponentState (*instance, base);
            restoreComponentState (*instance, toBlock (hostile.bytes + (withTrailer ? trailer : std::string())));

            auto expected = beforeValues;
            for (const auto& [id, value] : hostile.clamped)
            {
                // Brought to an end of its range.
                const auto index = hostIndex.at (id);
                const auto v = parameterValues (*instance)[index];
                EXPECT_TRUE (v == 0.0f || v == 1.0f) << id << " " << v;
                expected[index] = v;
            }
            EXPECT_EQ (parameterValues (*instance), expected);
            if (hostile.clamped.empty())
                EXPECT_EQ (toString (componentState (*instance)), before);
            EXPECT_TRUE (playsFiniteAudio (*instance));
        }
}

TEST_F (Vst3HostState, StatesSavedBeforeOpenUnchanged)
{
    // Component states the module saved before the wrapper's restore was hardened, with the
    // parameter values (normalised, host order, the wrapper's Bypass last) their instance showed.
    struct Saved { const char* file; std::vector<float> values; };
    const Saved saved[] {
        { "default.vst3state", { 0.0f, 0.5f, 0.603979051f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.363636374f, 0.454545468f,
                                 0.727272749f, 0.818181813f, 0.0f, 0.0f } },
        { "custom-bypassed.vst3state", { 1.0f, 0.200000003f, 0.69996798f, 0.800000012f, 0.600001037f, 0.299977571f, 0.600000024f,
                                         0.300000012f, 0.699999988f, 0.818181813f, 0.0909090936f, 0.545454562f, 0.272727281f,
                                         1.0f, 1.0f } },
    };

    for (const auto& s : saved)
    {
        SCOPED_TRACE (s.file);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (CORVANTIS_SAVED_STATE_DIR).getChildFile (s.file).loadFileAsData (bytes));
        const auto original = toString (bytes);

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        restoreComponentState (*instance, bytes);
        EXPECT_EQ (parameterValues (*instance), s.values);
        EXPECT_EQ (toString (componentState (*instance)), original);

        // Before the wrapper appended its private data, a block was the plug-in's own alone.
        auto plain = createInstance();
        ASSERT_NE (plain, nullptr);
        restoreComponentState (*plain, toBlock (original.substr (0, ownBlockSize (original))));
        const auto values = parameterValues (*plain);
        EXPECT_EQ (std::vector<float> (values.begin(), values.begin() + 14), std::vector<float> (s.values.begin(), s.values.begin() + 14));
        EXPECT_EQ (stateText (toString (componentState (*plain))), stateText (original));
    }
}
