#pragma once

#include "algorithms/AlgorithmTable.h"
#include "algorithms/AlgoPingpong.h"
#include "algorithms/AlgoPlate.h"
#include "algorithms/AlgoRoom.h"
#include "algorithms/AlgoShim2.h"
#include "algorithms/AlgoShimdown.h"
#include "algorithms/AlgoShimnew.h"
#include "algorithms/AlgoSkynet1.h"
#include "algorithms/AlgoSkynet2.h"
#include "algorithms/AlgoSpring3.h"
#include "algorithms/SimpleAlgorithms.h"
#include "engine/AlgoSlot.h"
#include "engine/Controls.h"
#include "engine/EngineState.h"
#include "engine/WarpStepTable.h"
#include "filters/Filters.h"
#include "presets/PresetFolders.h"
#include "processor/Vocabulary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace corvantis
{

class UvoProcessor;

constexpr float rampStep = 0.001f;
constexpr float lowPassFadeStart = 19000.0f;
constexpr float lowPassFadeWidth = 1000.0f;
constexpr float lowPassQ = 1.41f;
/** The resonant low-pass is only stable below half the sample rate. */
constexpr float lowPassStableFraction = 0.49f;

/** Slot of each selector: A plays in slot 0, B in 1, C in 3 and D in 2. */
constexpr int selectorSlot[4] { 0, 1, 3, 2 };

/**
    The audio engine: four algorithm slots blended on the X/Y pad, WARP decimation, LEVEL, the
    output filters, X-MIX and the bypass ramp, one stereo frame per call.

    prepare() allocates the slot rings and must not run while a block is processed; everything
    else here runs on the audio thread and neither allocates nor locks.
*/
class DspEngine
{
public:
    DspEngine (UvoProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState);
    ~DspEngine() = default;

    /** Sizes the slot rings for the processor's sample rate and makes the selected algorithms play. */
    void prepare();
    /** Re-prepares the four playing algorithms on their slots and clears what they can read. */
    void prepareSlots() noexcept;
    /** Once per block: reads the control targets and forms the X/Y target weights. */
    void updateBlendWeights() noexcept;
    /** Processes one stereo frame; the result is outLeft, outRight. */
    void processSample (float left, float right) noexcept;
    /**
        Processes n stereo frames, exactly as n processSample calls would. blockRight may be null
        (mono output), and the outputs may be the input arrays. With sumToMono both channels take
        the average of the two inputs.
    */
    void processBlock (const float* inLeft, const float* inRight, float* blockLeft, float* blockRight, int n, bool sumToMono) noexcept;

    /** False until a prepare has succeeded; the input then passes through untouched. */
    bool isPrepared() const noexcept { return prepared; }

    UvoProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    float sampleRate = 0.0f;
    float lowPassCutoff = 20.0f;
    float rateRatio = 1.0f;
    float bypassGain = 0.0f;
    Controls controls;
    EngineState engineState;
    PresetFolders presetFolders;
    AlgoSlot slots[4];
    WarpStepTable warp;
    Hpf1 outputHighPass { 20.0f };
    ResoLpf2v2 outputLowPass { 20.0f };
    float outLeft = 0.0f;
    float outRight = 0.0f;

    /** Four instances of every algorithm of the table, one per slot. */
    AlgorithmInstances<4> instances;

    /** Row = algorithm index (choice index), column = slot: the instances above. */
    AbstractAlgo* algorithms[numAlgorithms][4] {};

private:
    /** Frames per run: the block is taken in runs of at most this many. */
    static constexpr int runLength = 128;

    /** What follows the slots in a frame: their blend at LEVEL, and after the output filters the
        low-pass fade, X-MIX, the switch fade and the bypass, as two-lane factors. */
    struct OutputStage
    {
        StereoLanes weights[4], level;
        StereoLanes lowPassShare, highPassShare, wetShare, dryShare, fade, bypassShare, throughShare;

        StereoLanes wet (StereoLanes o0, StereoLanes o1, StereoLanes o2, StereoLanes o3) const noexcept
        {
            return (weights[1] * o1 + weights[0] * o0 + weights[2] * o2 + weights[3] * o3) * level;
        }

        StereoLanes wet (const AlgoSlot (&s)[4]) const noexcept
        {
            auto out = [] (const AlgoSlot& slot) { return StereoLanes::of (slot.outLeft, slot.outRight); };
            return wet (out (s[0]), out (s[1]), out (s[2]), out (s[3]));
        }

        /** The frame's output from the filtered wet pair, the faded input (dry) and the input itself (raw). */
        StereoLanes mix (StereoLanes lowPassed, StereoLanes highPassed, StereoLanes dry, StereoLanes raw) const noexcept
        {
            const auto filtered = lowPassShare * lowPassed + highPassShare * highPassed;
            const auto y = (filtered * wetShare + dryShare * dry) * fade;
            return y * bypassShare + throughShare * raw;
        }
    };

    /** The output stage for this frame's controls, with g2 the squared switch-and-bypass fade. */
    OutputStage outputStage (float g2) const noexcept;
    void stepSwitch() noexcept;
    /** The WARP step for the smoothed WARP value: 0 plays every frame. */
    int warpStepIndex() const noexcept;
    /** True when nothing the per-frame controls compute can change before the next block. */
    bool isSteady() const noexcept;
    /** A run of interleaved frames with every control held still (isSteady), free of NaN and infinity. */
    void processSteadyRun (const float* frames, float* results, int count) noexcept;
    int selectedAlgorithm (int selector) const;

    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (DspEngine)
};

} // namespace corvantis
