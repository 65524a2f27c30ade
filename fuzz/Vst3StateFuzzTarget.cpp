// Fuzz entry point for the VST3 module's component state restore: the bytes reach the plug-in
// through the framework's wrapper (IComponent::setState), as a host hands back a block from a
// project file. The wrapper is compiled into this program from the same patched source as the
// module. Whatever arrives, the component must keep producing finite audio and save a block that
// it reads back unchanged.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
using namespace Steinberg;

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

/** One component for the whole run, set up for processing as a host sets it up. */
struct WrapperHarness
{
    static constexpr int blockSize = 256;

    juce::ScopedJuceInitialiser_GUI framework;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    float left[blockSize] {}, right[blockSize] {};

    WrapperHarness()
    {
        IPtr<IPluginFactory> factory (GetPluginFactory(), false);
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            void* created = nullptr;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                && factory->createInstance (info.cid, Vst::IComponent::iid, &created) == kResultOk)
                component = owned (static_cast<Vst::IComponent*> (created));
        }
        require (component != nullptr, "the factory makes the component");
        require (component->initialize (nullptr) == kResultOk, "the component initialises");

        void* audio = nullptr;
        require (component->queryInterface (Vst::IAudioProcessor::iid, &audio) == kResultOk, "the component processes audio");
        processor = owned (static_cast<Vst::IAudioProcessor*> (audio));

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        require (processor->setupProcessing (setup) == kResultOk, "processing set up");
        component->setActive (true);
        processor->setProcessing (true);
    }

    std::string save()
    {
        Steinberg::MemoryStream stream;
        require (component->getState (&stream) == kResultOk, "the state is saved");
        return { stream.getData(), static_cast<size_t> (stream.getSize()) };
    }

    void restore (const void* data, size_t size)
    {
        // Reads the caller's bytes in place, as the host's own stream would hand them over.
        Steinberg::MemoryStream stream (const_cast<void*> (data), static_cast<TSize> (size));
        component->setState (&stream);
    }

    bool processesFiniteAudio()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] = std::sin (0.05f * static_cast<float> (i));
            right[i] = std::sin (0.05f * static_cast<float> (i + 7));
        }
        float* channels[] { left, right };
        Vst::AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        processor->process (data);

        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                return false;
        return true;
    }
};

// Lives until the process ends: the framework must not be torn down between inputs.
WrapperHarness& harness()
{
    static auto* h = new WrapperHarness();
    return *h;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    h.restore (data, size);
    require (h.processesFiniteAudio(), "finite audio");

    const auto first = h.save();
    h.restore (first.data(), first.size());
    require (h.save() == first, "a saved block reads back unchanged");
    return 0;
}
