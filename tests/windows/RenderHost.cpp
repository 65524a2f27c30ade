// A small VST3 host that renders a fixed input through Corvantis with fixed settings and saves
// and restores its state, built for Linux and for Windows from this one file, so that the two
// builds of the plug-in can be compared sample by sample.
//
//   CorvantisRenderHost <module> <out folder>                  render, save, restore, render again
//   CorvantisRenderHost <module> <out folder> --restore <file>  restore a saved state, render
//
// <module> is the bundle folder on Linux and the DLL inside the bundle on Windows
// (Corvantis.vst3/Contents/x86_64-win/Corvantis.vst3). Output files (raw little-endian float32,
// left block then right block per 512-frame block):
//   render.f32     three rows of fixed settings set through the host's parameters, one after another
//   state.bin      the state block saved after the render of the first row
//   restored.f32   a new instance restored from state.bin
//   restored-from-file.f32   (--restore) a new instance restored from the given file
// Exit code 0 when every check passed.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <iostream>
#include <vector>


namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 256; // 2.7 s: bursts for 1.5 s, then the tails
constexpr int expectedParameters = 15; // fourteen of ours and the VST3 wrapper's "Bypass"

/**
    Normalised values in host order (the wrapper's own "Bypass" stays off): three settings that
    together play all twelve algorithms, with filters, WARP decimation and MIX LOCK.
*/
const char* const settingNames[] { "BYPASS", "DECAY", "LEVEL", "X-MIX", "LPF", "HPF", "WARP", "X", "Y",
                                   "ALGORITHM A", "ALGORITHM B", "ALGORITHM C", "ALGORITHM D", "MIX LOCK" };
constexpr float algo (int index) { return static_cast<float> (index) / 11.0f; }
const float fixedSettings[][14] {
    // SHIMUP1, REVERDOX, SKYNET2, CLEAN CRUSH
    { 0.0f, 0.7f, 0.6f, 0.8f, 0.75f, 0.1f, 0.8f, 0.35f, 0.6f, algo (6), algo (3), algo (5), algo (9), 0.0f },
    // CELL, ROD, CAN, WHITE NOISE
    { 0.0f, 0.9f, 0.5f, 1.0f, 0.5f, 0.3f, 1.0f, 0.5f, 0.5f, algo (0), algo (1), algo (2), algo (10), 0.0f },
    // SKYNET1, SHIMUP2, SHIMDOWN, SILENCE
    { 0.0f, 0.5f, 0.7f, 0.5f, 1.0f, 0.0f, 0.4f, 0.7f, 0.2f, algo (4), algo (7), algo (8), algo (11), 1.0f },
};

int failures = 0;

void check (bool ok, const juce::String& what)
{
    std::cout << (ok ? "ok    " : "FAIL  ") << what << std::endl;
    if (! ok)
        ++failures;
}

/**
    The input, made with integer steps and exact float operations only, so that both platforms
    feed the same bits: an impulse, then saw bursts with LCG noise, 0.125 s on and 0.375 s off.
*/
void fillInput (juce::AudioBuffer<float>& buffer, int blockIndex, uint32_t& seed)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto n = static_cast<uint32_t> (blockIndex * buffer.getNumSamples() + i);
        const bool gate = n < 72000 && (n % 24000) < 6000;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            seed = seed * 1664525u + 1013904223u;
            const auto noise = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
            const auto step = ch == 0 ? 301u : 449u; // saw frequencies 220.4 Hz and 328.9 Hz
            const auto saw = static_cast<float> ((n * step) & 0xFFFFu) / 32768.0f - 1.0f;
            float x = gate ? 0.4f * saw + 0.1f * noise : 0.0f;
            if (n == 0)
                x = 1.0f;
            buffer.setSample (ch, i, x);
        }
    }
}

std::vector<float> render (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    uint32_t seed = 12345u;
    std::vector<float> out;
    out.reserve (static_cast<size_t> (2 * blockSize * numBlocks));
    for (int b = 0; b < numBlocks; ++b)
    {
        fillInput (buffer, b, seed);
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    instance.releaseResources();
    return out;
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); });
}

float peak (const std::vector<float>& samples)
{
    float p = 0.0f;
    for (auto x : samples)
        p = std::max (p, std::abs (x));
    return p;
}

void write (const juce::File& file, const std::vector<float>& samples)
{
    // Both targets are little-endian, so the floats are written as they lie in memory.
    check (file.replaceWithData (samples.data(), samples.size() * sizeof (float)), "wrote " + file.getFileName());
}

int run (const juce::StringArray& args)
{
    if (args.size() != 2 && ! (args.size() == 4 && args[2] == "--restore"))
    {
        std::cerr << "usage: CorvantisRenderHost <module> <out folder> [--restore <state file>]" << std::endl;
        return 2;
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    out.createDirectory();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, args[0]);
    check (found.size() == 1, "one plug-in found in " + args[0]);
    if (found.isEmpty())
        return 1;
    const auto& description = *found[0];
    check (description.name == "Corvantis" && description.manufacturerName == "Talvor Lab",
           "described as " + description.name + " by " + description.manufacturerName + ", version " + description.version);

    const auto create = [&]
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        check (instance != nullptr, "instance created " + error);
        return instance;
    };

    if (args.size() == 4)
    {
        juce::MemoryBlock state;
        check (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (args[3])).loadFileAsData (state) && state.getSize() > 0,
               "read the state " + args[3]);
        auto instance = create();
        if (instance == nullptr)
            return 1;
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        const auto restored = render (*instance);
        check (allFinite (restored) && peak (restored) > 0.01f, "restored render is finite and not silent");
        write (out.getChildFile ("restored-from-file.f32"), restored);
        return failures == 0 ? 0 : 1;
    }

    // One instance per row of settings; the state of the first row is saved and restored.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<float> rendered;
    for (const auto& row : fixedSettings)
    {
        auto instance = create();
        if (instance == nullptr)
            return 1;

        const auto& parameters = instance->getParameters();
        juce::StringArray names;
        for (auto* p : parameters)
            names.add (p->getName (64));
        if (instances.empty())
            check (parameters.size() == expectedParameters,
                   juce::String (parameters.size()) + " parameters: " + names.joinIntoString (", "));

        for (size_t k = 0; k < std::size (settingNames); ++k)
        {
            const auto index = names.indexOf (settingNames[k]);
            if (index < 0)
                check (false, juce::String ("parameter ") + settingNames[k]);
            else
                parameters[index]->setValue (row[k]);
        }

        const auto samples = render (*instance);
        check (allFinite (samples) && peak (samples) > 0.01f, "render is finite and not silent, peak " + juce::String (peak (samples)));
        rendered.insert (rendered.end(), samples.begin(), samples.end());
        instances.push_back (std::move (instance));
    }
    write (out.getChildFile ("render.f32"), rendered);
    auto& first = instances.front();

    juce::MemoryBlock state;
    first->getStateInformation (state);
    check (state.getSize() > 0 && out.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()),
           "saved a state block of " + juce::String (state.getSize()) + " bytes");

    auto second = create();
    if (second == nullptr)
        return 1;
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The plug-in snaps values to its parameters' steps, so the host's own normalised values are no
    // reference; the state saved again from the restored instance must be the block it was given.
    juce::MemoryBlock again;
    second->getStateInformation (again);
    check (again == state, "the restored instance saves the same state block");

    const auto restored = render (*second);
    check (allFinite (restored) && peak (restored) > 0.01f, "restored render is finite and not silent");
    write (out.getChildFile ("restored.f32"), restored);

    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    int result = 0;
    {
        // Plug-in instances are created and their state is moved on this thread, the message thread.
        juce::ScopedJuceInitialiser_GUI framework;
        result = run (args);
    }
    std::cout << (result == 0 ? "all checks passed" : "checks failed") << std::endl;
    return result;
}
