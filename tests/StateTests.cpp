/*
 * Drives UvoProcessor's state save and restore with blocks from StateBlocks.h and compares a
 * Snapshot of every field a state carries before and after. saveBlock copies getStateInformation's
 * bytes, saveText strips the 8-byte header and closing zero, and restore hands bytes to
 * setStateInformation. customise moves every field away from its default, so a lost or altered
 * field shows in a Snapshot comparison. The tests cover the exact default bytes, round trips, how
 * the changed mark, editor size and mono switch are read, clamping, blocks and markup that must
 * change nothing, and restores racing an audio thread.
 */
#include "StateBlocks.h"

#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"
#include "support/ParameterSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace corvantis;

using namespace stateblocks;

namespace
{
/** Everything a state block carries, read back from a processor. */
struct Snapshot
{
    // Keyed by parameter ID; std::map compares the floats with ==, so a NaN in any parameter would
    // make a snapshot unequal even to itself.
    std::map<juce::String, float> values;
    juce::String type, name, subdir;
    int changed = -1, width = 0, height = 0;
    bool mono = false;

    // Compares every field, so a test expecting a restore to change nothing also catches changes
    // to the preset fields, editor size and mono switch; gtest prints both sides through the
    // operator<< below when they differ.
    bool operator== (const Snapshot& o) const
    {
        return values == o.values && type == o.type && name == o.name && subdir == o.subdir && changed == o.changed
               && width == o.width && height == o.height && mono == o.mono;
    }
};

std::ostream& operator<< (std::ostream& os, const Snapshot& s)
{
    os << s.type << " '" << s.name << "' '" << s.subdir << "' changed " << s.changed << " " << s.width << "x" << s.height
       << " mono " << s.mono << " {";
    for (const auto& [id, v] : s.values)
        os << " " << id << "=" << v;
    return os << " }";
}

// Reads the live processor rather than a saved block, so it sees what a restore actually applied,
// including values clamped on the way in.
Snapshot snapshot (UvoProcessor& p)
{
    Snapshot s;
    // Only ranged parameters carry a paramID, so others are skipped; the value read is the tree's
    // raw atomic, the plain value rather than the normalised one.
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            s.values[ranged->paramID] = p.apvts.getRawParameterValue (ranged->paramID)->load();
    s.type = p.apvts.state.getType().toString();
    s.name = p.presetName;
    s.subdir = p.presetSubdir;
    s.changed = p.presetChanged.load();
    s.width = p.editorWidth;
    s.height = p.editorHeight;
    s.mono = p.monoIn.load();
    return s;
}

// Builds the string from pointer and size so embedded zero bytes, the closing one included, stay
// in it.
std::string saveBlock (UvoProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** The XML text of a saved block (without the 8-byte header and the closing zero). */
std::string saveText (UvoProcessor& p)
{
    const auto block = saveBlock (p);
    // A block is 8 header bytes, the text and one closing zero, so a 642-byte block yields the 633
    // characters from offset 8; a block of 9 bytes or fewer has no text and yields an empty
    // string.
    return block.size() > 9 ? block.substr (8, block.size() - 9) : std::string {};
}

void restore (UvoProcessor& p, const std::string& block)
{
    // The whole string goes in, closing zero included, just as saveBlock returned it.
    p.setStateInformation (block.data(), static_cast<int> (block.size()));
}

using testsupport::setPlain;

/** A processor far from its defaults in every field a state carries. */
void customise (UvoProcessor& p)
{
    // Each of the fourteen parameters in defaultStateText gets a value other than its default
    // there, such as dk 12.5 instead of 50 and algob 11 instead of 5.
    const std::pair<const char*, float> values[] {
        { "bp", 1.0f }, { "dk", 12.5f }, { "vol", 2.0f }, { "mix", 0.0f }, { "lpf", 5000.0f }, { "hpf", 100.0f },
        { "srr", 33.0f }, { "blendx", 10.0f }, { "blendy", 90.0f }, { "algoa", 0.0f }, { "algob", 11.0f },
        { "algoc", 2.0f }, { "algod", 10.0f }, { "mixlock", 1.0f },
    };
    for (const auto& [id, v] : values)
        setPlain (p, id, v);
    // A quote, angle brackets, an ampersand and a two-byte UTF-8 character, so saving has to
    // escape each of them and restoring has to turn them back.
    p.presetName = juce::String::fromUTF8 ("Big \"Hall\" <&> \xc3\x9c");
    p.presetSubdir = "User";
    // Set after the parameter changes, which mark the preset modified, so the saved block carries
    // 0.
    p.presetChanged = 0;
    // 500 x 646 is a size the editor keeps: 500 x 775 / 600 = 645.83 rounds to 646.
    p.editorWidth = 500;
    p.editorHeight = 646;
    // On, where the default block has monoInState 0.
    p.monoIn = true;
}

// Seed 7 makes every call feed the same four stereo blocks of noise in [-1, 1); it returns false
// at the first non-finite output sample.
bool processesFiniteAudio (UvoProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
    }
    return true;
}

} // namespace

TEST (StateTest, NewProcessorWritesTheDocumentedBlock)
{
    UvoProcessor p;
    const auto block = saveBlock (p);
    const auto text = defaultStateText();

    ASSERT_EQ (text.size(), 633u);
    ASSERT_EQ (block.size(), 642u);
    // The magic written low byte first, then the text length 633 = 0x279 as 79 02 00 00; 8 header
    // bytes, 633 text bytes and the closing zero make 642.
    const unsigned char header[] { 0x56, 0x43, 0x32, 0x21, 0x79, 0x02, 0x00, 0x00 };
    EXPECT_EQ (0, std::memcmp (block.data(), header, sizeof header));
    EXPECT_EQ (block.substr (8, 633), text);
    EXPECT_EQ (block.back(), '\0');
}

TEST (StateTest, RoundTripIntoNewProcessorRestoresEveryField)
{
    UvoProcessor source;
    customise (source);
    const auto block = saveBlock (source);

    // A new processor starts at the defaults, so every customised field it ends up with must have
    // come from the block.
    UvoProcessor target;
    restore (target, block);
    // The parameter changes marked the preset modified; the saved mark (0) must win.
    EXPECT_EQ (snapshot (target), snapshot (source));
    EXPECT_EQ (target.presetChanged.load(), 0);

    // The restored processor saves the same text again.
    EXPECT_EQ (saveText (target), saveText (source));
}

TEST (StateTest, RestoringResizesAnOpenEditor)
{
    UvoProcessor source;
    customise (source);
    const auto block = saveBlock (source);

    UvoProcessor target;
    // The editor is created and owned here; it must be open before the restore for the resize to
    // reach it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (target.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    restore (target, block);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 646);

    // A size no editor accepts reaches the open editor only after limiting.
    restore (target, makeBlock (withAttribute (withAttribute (saveText (source), "<preset", "sizeX", "99999"), "<preset", "sizeY", "99999")));
    // 99999 x 99999 is limited to 600 x 775, the largest size the editor-size cases expect.
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 775);
    // As the wrapper does before it deletes the window.
    target.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (StateTest, RootTagIsMatchedIgnoringCaseAndTheTreeKeepsItsOwnType)
{
    UvoProcessor p;
    // withRoot changes both the opening and the closing tag to the odd-case name, and dk goes to
    // 12.5 so the test can see the block was taken.
    restore (p, makeBlock (withParameterValue (withRoot (defaultStateText(), "corvantisIDENTIFIER2"), "dk", "12.5")));
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("dk")->load(), 12.5f);
    // The tree keeps its own type rather than taking the block's spelling, so the next save writes
    // the usual root.
    EXPECT_EQ (p.apvts.state.getType().toString(), "CorvantisIdentifier2");
    EXPECT_EQ (saveText (p).find ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CorvantisIdentifier2>"), 0u);
}

TEST (StateTest, ChangedMarkIsReadWithinZeroToTwo)
{
    // Missing gives 2 (restored without a mark); anything outside 0..2 counts as modified.
    const std::pair<const char*, int> cases[] {
        { nullptr, 2 }, { "0", 0 }, { "1", 1 }, { "2", 2 }, { "7", 1 }, { "-3", 1 }, { "nan", 1 }, { "99999999999999999999", 1 },
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text == nullptr ? "missing" : text);
        UvoProcessor p;
        // Starting from 0 makes every case other than 0 a change the block must have made.
        p.presetChanged = 0;
        const auto base = defaultStateText();
        // withoutAttribute also removes the space before changed=, so only the attribute
        // disappears from the preset element.
        restore (p, makeBlock (text == nullptr ? withoutAttribute (base, "changed") : withAttribute (base, "<preset", "changed", text)));
        EXPECT_EQ (p.presetChanged.load(), expected);
    }
}

TEST (StateTest, EditorSizeIsBroughtIntoWhatTheEditorAccepts)
{
    // Heights from widths: 400 x 775 / 600 = 516.67 -> 517, 450 -> 581.25 -> 581, 500 -> 645.83 -> 646.
    struct Case { const char* x; const char* y; int width, height; };
    // Some sizes are kept as given, such as 400 x 516 and 400 x 517; 600 x 516 takes height 775
    // from its width and 450 x 99999 takes 581, while -5 x 646 and 99999 x 646 take width 500 from
    // height 646. When neither side is usable the result is 400 x 517 or 600 x 775.
    const Case cases[] {
        { "600", "775", 600, 775 }, { "500", "646", 500, 646 }, { "400", "516", 400, 516 }, { "400", "517", 400, 517 },
        { "-5", "-5", 400, 517 }, { "99999", "99999", 600, 775 }, { "600", "516", 600, 775 }, { "450", "99999", 450, 581 },
        { "-5", "646", 500, 646 }, { "99999", "646", 500, 646 }, { "1e30", "-1e30", 600, 775 }, { "nan", "nan", 600, 775 },
        { "0", "0", 400, 517 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.x) + " x " + c.y);
        UvoProcessor p;
        // Both attributes are rewritten on the default block, so nothing but the size differs
        // between cases.
        restore (p, makeBlock (withAttribute (withAttribute (defaultStateText(), "<preset", "sizeX", c.x), "<preset", "sizeY", c.y)));
        EXPECT_EQ (p.editorWidth, c.width);
        EXPECT_EQ (p.editorHeight, c.height);
    }
}

TEST (StateTest, SavingTwiceUpdatesTheOneSetOfChildren)
{
    UvoProcessor p;
    // A save before customise means the second save finds the tree already holding preset and
    // monoIn children and must update them rather than add another pair.
    saveBlock (p);
    customise (p);
    const auto text = saveText (p);

    // Fourteen PARAM children plus one preset and one monoIn make 16.
    EXPECT_EQ (p.apvts.state.getNumChildren(), 16);
    int presets = 0, monos = 0;
    for (const auto& child : p.apvts.state)
    {
        presets += child.hasType ("preset") ? 1 : 0;
        monos += child.hasType ("monoIn") ? 1 : 0;
    }
    EXPECT_EQ (presets, 1);
    EXPECT_EQ (monos, 1);
    // The name's quote, <, & and > come out as &quot;, &lt;, &amp; and &gt;, its non-ASCII
    // character as a numeric reference, and the mono switch as 1.
    EXPECT_NE (text.find ("<preset name=\"Big &quot;Hall&quot; &lt;&amp;&gt; &#220;\" subdir=\"User\" changed=\"0\" sizeX=\"500\" sizeY=\"646\"/><monoIn monoInState=\"1\"/></CorvantisIdentifier2>"),
               std::string::npos)
        << text;
}

TEST (StateTest, NonFiniteValuesAreDroppedAndOutOfRangeOnesClamped)
{
    // As the framework reads a tree: a finite value outside the range goes to the nearer end.
    UvoProcessor p;
    auto text = defaultStateText();
    text = withParameterValue (text, "dk", "nan");
    text = withParameterValue (text, "mix", "25.0");
    text = withParameterValue (text, "algoa", "57");
    text = withParameterValue (text, "algob", "7.0");
    text = withParameterValue (text, "algoc", "-3");
    text = withParameterValue (text, "lpf", "-inf");
    text = withParameterValue (text, "srr", "150");
    restore (p, makeBlock (text));

    // NaN in dk and -inf in lpf are dropped, leaving the defaults 50 and 20000; algoa 57 goes to
    // 11, algoc -3 to 0 and srr 150 to 100, the nearer ends; mix 25 and algob 7 are in range and
    // kept.
    const std::pair<const char*, float> expected[] {
        { "dk", 50.0f }, { "mix", 25.0f }, { "algoa", 11.0f }, { "algob", 7.0f }, { "algoc", 0.0f }, { "lpf", 20000.0f }, { "srr", 100.0f },
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (id)->load(), value) << id;
    // The engine was asked for the new A, B and C; D stayed.
    EXPECT_EQ (p.engine.engineState.pendingAlgorithm[0].load(), 11);
    EXPECT_EQ (p.engine.engineState.pendingAlgorithm[1].load(), 7);
    EXPECT_EQ (p.engine.engineState.pendingAlgorithm[2].load(), 0);
    // 9 is algod's value in the default block, which this block left alone.
    EXPECT_EQ (p.engine.engineState.pendingAlgorithm[3].load(), 9);
}

TEST (StateTest, MonoSwitchIsReadAsTheFrameworkReadsABoolean)
{
    const std::pair<const char*, bool> cases[] {
        { "1", true }, { "yes", true }, { "true", true }, { " TRUE ", true }, { "Yes", true }, { "2", true }, { "-1", true }, { "1.5", true },
        { " -3x", true },
        { "+1", true }, { "0", false }, { "0.5", false }, { "-0", false }, { "+-1", false }, { "inf", false }, { "nan", false }, { "no", false },
        { "false", false }, { "", false }, { "on", false },
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (std::string ("\"") + text + "\"");
        ASSERT_EQ (static_cast<bool> (juce::var (juce::String (text))), expected); // the framework agrees
        UvoProcessor p;
        // Starting from the opposite of the expected value makes every case, true or false, a
        // change the restore must make.
        p.monoIn = ! expected;
        restore (p, makeBlock (withAttribute (defaultStateText(), "<monoIn", "monoInState", text)));
        EXPECT_EQ (p.monoIn.load(), expected);
    }
}

TEST (StateTest, HostileBlocksChangeNothingAndAudioStaysFinite)
{
    UvoProcessor p;
    // Prepared at 48 kHz with 512-sample blocks, the buffer size processesFiniteAudio uses.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    customise (p);
    // The hostile blocks are built from this customised text, so those wrong in one detail are
    // otherwise a copy of the current state.
    const auto base = saveText (p);
    const auto before = snapshot (p);
    // Checked before any hostile block, so a later non-finite result is down to that block.
    ASSERT_TRUE (processesFiniteAudio (p));

    for (const auto& hostile : hostileBlocks (base))
    {
        SCOPED_TRACE (hostile.name);
        // Only the parameters a case lists as clamped may move, and only to the listed range end.
        auto expected = before;
        for (const auto& [id, value] : hostile.clamped)
            expected.values[id] = value;
        restore (p, hostile.bytes);
        EXPECT_EQ (snapshot (p), expected);
        EXPECT_TRUE (processesFiniteAudio (p));
        // Restoring the base block puts any clamped parameter back before the next case.
        restore (p, makeBlock (base));
    }

    // The same block, unharmed, is still taken.
    restore (p, makeBlock (withParameterValue (base, "dk", "77.0")));
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("dk")->load(), 77.0f);
}

TEST (StateTest, HostileMarkupIsRefused)
{
    // Each would parse (or crash the parser); none is what our writer produces.
    const auto base = defaultStateText();
    // dk 3.0 differs from the default 50, so a block that got through would show in the snapshot.
    const std::string changed = withParameterValue (base, "dk", "3.0");
    // Copies the changed text and inserts before the first occurrence of at; each at used below
    // occurs in it.
    const auto insert = [&] (const std::string& at, const std::string& what)
    {
        auto t = changed;
        return t.insert (t.find (at), what);
    };
    // 100000 opening <a> tags and no closing ones.
    std::string deep = "<CorvantisIdentifier2>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // The mismatched case swaps the root's closing tag for </Other>; the long case sets a name of
    // 1048576 characters; the zero case puts a zero byte inside the name.
    const std::pair<const char*, std::string> cases[] {
        { "deep nesting", deep },
        { "comment", insert ("<PARAM", "<!-- note -->") },
        { "cdata", insert ("<preset", "<![CDATA[x]]>") },
        { "processing instruction", insert ("<PARAM", "<?pi x?>") },
        { "text content", insert ("<preset", "words") },
        { "entity holding markup", insert ("<preset", "&<a><a>;") },
        { "mismatched closing tag", changed.substr (0, changed.rfind ("</")) + "</Other>" },
        { "trailing element", changed + "<extra/>" },
        { "attribute without quotes", insert ("/>", " bad=1") },
        { "unescaped <", withAttribute (changed, "<preset", "name", "a<b") },
        { "invalid utf-8", withAttribute (changed, "<preset", "name", "\xc3(") },
        { "repeated attribute", insert (" subdir=", " sizeX=\"500\"") },
        { "text over 1 MiB", withAttribute (changed, "<preset", "name", std::string (1 << 20, 'n')) },
        { "embedded zero", withAttribute (changed, "<preset", "name", std::string ("a\0b", 3)) },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        UvoProcessor p;
        // Each block carries changed="1" from the default text, so setting 0 first shows whether
        // any part of it was applied.
        p.presetChanged = 0;
        const auto before = snapshot (p);
        restore (p, makeBlock (text));
        EXPECT_EQ (snapshot (p), before);
    }

    // Nesting the writer never produces but that stays shallow is still read.
    UvoProcessor p;
    // &#x41;, &#66; and &apos; are standard XML references for A, B and the apostrophe; the
    // unknown nested element stays in the tree.
    restore (p, makeBlock (insert ("<preset", "<extra><inner note=\"&#x41;&#66;&apos;\"/></extra>")));
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("dk")->load(), 3.0f);
    EXPECT_EQ (p.apvts.state.getChildWithName ("extra").getChild (0).getProperty ("note").toString(), "AB'");
}

TEST (StateTest, RestoringWhileAudioRunsKeepsTheEngineConsistent)
{
    UvoProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    UvoProcessor other;
    customise (other);
    const auto customised = saveText (other);
    // The default text, the customised text, four variants with algoa and algod both at 1, 9, 10
    // or 3, and every hostile block built on the customised text.
    std::vector<std::string> blocks { makeBlock (defaultStateText()), makeBlock (customised) };
    for (const auto& algo : { "1.0", "9.0", "10.0", "3.0" })
        blocks.push_back (makeBlock (withParameterValue (withParameterValue (customised, "algoa", algo), "algod", algo)));
    for (auto& hostile : hostileBlocks (customised))
        blocks.push_back (std::move (hostile.bytes));

    std::atomic<bool> stop { false };
    std::atomic<int> processed { 0 };
    std::atomic<int> nonFinite { 0 };
    // Plays the audio thread: renders 256-sample blocks of noise in [-0.5, 0.5) from seed 3 until
    // told to stop, counting non-finite samples and finished blocks.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            processed.fetch_add (1);
        }
    });

    // Restore and save on this (the message) thread until both sides have done plenty of work.
    int restores = 0;
    // Continues until at least 400 restores and 400 processed blocks have both happened.
    while (restores < 400 || processed.load() < 400)
    {
        restore (p, blocks[static_cast<size_t> (restores) % blocks.size()]);
        // Every seventh restore is followed by a save, so saving also runs alongside processing.
        if (restores % 7 == 0)
            saveBlock (p);
        ++restores;
    }
    // Ends on the customised block while audio still runs, so the final state must equal other's.
    restore (p, blocks[1]);
    stop = true;
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    // other never processed audio, so equality shows the racing restores and blocks left the state
    // exactly as the last block set it.
    EXPECT_EQ (snapshot (p), snapshot (other));
    EXPECT_TRUE (processesFiniteAudio (p));
}
