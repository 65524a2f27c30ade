/*
 * Tests of the engine's Controls object, built on a fresh processor from makeProcessor in each
 * test so that no state carries over. Most tests set a parameter through the processor's parameter
 * tree and then check the results straight away: the SmoothedParameter records, the engine state's
 * pending algorithm slots and switch flag, or the processor's presetChanged counter. Because the
 * checks follow setPlain at once, listener callbacks must run synchronously. The randomize tests
 * attach a juce AudioProcessorListener so that they can check the order of the host notifications.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvantis;

using namespace enginetest;

TEST (Controls, BindsTheNineControlsToTheirParameters)
{
    auto processor = makeProcessor();
    auto& c = processor->engine.controls;
    // Each record is paired with the id of the parameter it must point at. All nine share one
    // smoothing coefficient, the same factor that the single-step formula at the end of the
    // smoothing test checks exactly.
    const std::pair<const SmoothedParameter*, const char*> records[] {
        { &c.bypass, "bp" }, { &c.decay, "dk" }, { &c.level, "vol" }, { &c.mix, "mix" }, { &c.lowPass, "lpf" },
        { &c.highPass, "hpf" }, { &c.warp, "srr" }, { &c.blendX, "blendx" }, { &c.blendY, "blendy" },
    };
    for (const auto& [record, id] : records)
    {
        EXPECT_EQ (record->parameter, processor->apvts.getParameter (id)) << id;
        EXPECT_EQ (record->coefficient, 0.124305576f) << id;
    }
}

TEST (Controls, TargetsAreNormalisedOrPlainAsEachControlNeedsThem)
{
    auto processor = makeProcessor();
    setPlain (*processor, decayId, 25.0f);
    setPlain (*processor, levelId, 2.0f);
    setPlain (*processor, mixId, 40.0f);
    setPlain (*processor, lowPassId, 5000.0f);
    setPlain (*processor, highPassId, 300.0f);
    setPlain (*processor, warpId, 75.0f);
    setPlain (*processor, blendXId, 10.0f);
    setPlain (*processor, blendYId, 90.0f);
    setPlain (*processor, bypassId, 1.0f);

    auto& c = processor->engine.controls;
    // Percent controls come back divided by 100 (25 becomes 0.25, 40 becomes 0.4). Level and the
    // filter cutoffs stay in their plain units, and bypass stays 0 or 1. The cutoffs are compared
    // within 0.05 Hz rather than exactly.
    c.readParameterTargets();
    EXPECT_EQ (c.bypass.target, 1.0f);
    EXPECT_FLOAT_EQ (c.decay.target, 0.25f);
    EXPECT_FLOAT_EQ (c.level.target, 2.0f);
    EXPECT_FLOAT_EQ (c.mix.target, 0.4f);
    EXPECT_NEAR (c.lowPass.target, 5000.0f, 0.05f);
    EXPECT_NEAR (c.highPass.target, 300.0f, 0.05f);
    EXPECT_FLOAT_EQ (c.warp.target, 0.75f);
    EXPECT_FLOAT_EQ (c.blendX.target, 0.1f);
    EXPECT_FLOAT_EQ (c.blendY.target, 0.9f);
}

TEST (Controls, EveryListenedChangeMarksThePresetModifiedButBypassAndMixLock)
{
    struct Case
    {
        const char* id;
        float value;
        bool marks;
    };
    // Bypass and mix lock must leave the counter alone. Every other listened id, the four
    // algorithm selectors included, must raise it.
    const Case cases[] {
        { "bp", 1.0f, false }, { "mixlock", 1.0f, false }, { "dk", 10.0f, true },   { "vol", 2.0f, true },
        { "mix", 80.0f, true }, { "lpf", 3000.0f, true },    { "hpf", 200.0f, true }, { "srr", 30.0f, true },
        { "blendx", 20.0f, true }, { "blendy", 70.0f, true }, { "algoa", 10.0f, true }, { "algob", 0.0f, true },
        { "algoc", 3.0f, true }, { "algod", 11.0f, true },
    };

    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        // Resetting before each case makes each count a single change, so an expected count of 1
        // also shows that one change marks the preset only once.
        processor->presetChanged = 0;
        setPlain (*processor, c.id, c.value);
        EXPECT_EQ (processor->presetChanged.load(), c.marks ? 1 : 0) << c.id;
    }
}

TEST (Controls, SelectorChangeStoresThePendingIndexAndRaisesTheRequest)
{
    auto processor = makeProcessor();
    auto& state = processor->engine.engineState;

    // Continuous parameters raise no request.
    state.switchRequested = 0;
    for (const char* id : { "blendx", "blendy", "dk", "vol", "mix", "lpf", "hpf", "srr" })
    {
        auto* p = processor->apvts.getParameter (id);
        // Moving to 0.1 or 0.9, whichever is across 0.5 from the current value, always changes the
        // value, so the listener is sure to be called.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.1f : 0.9f);
        EXPECT_EQ (state.switchRequested.load(), 0) << id;
    }

    // Selector C writes slot 2. The other slots must keep the defaults that makeProcessor leaves:
    // skynet1, skynet2 and cleanCrush in slots 0, 1 and 3.
    setPlain (*processor, "algoc", static_cast<float> (whiteNoise));
    EXPECT_EQ (state.pendingAlgorithm[2].load(), whiteNoise);
    EXPECT_EQ (state.switchRequested.load(), 1);
    // Only selector C's request changed.
    EXPECT_EQ (state.pendingAlgorithm[0].load(), skynet1);
    EXPECT_EQ (state.pendingAlgorithm[1].load(), skynet2);
    EXPECT_EQ (state.pendingAlgorithm[3].load(), cleanCrush);
}

TEST (Controls, SelectorValuesOutsideTheTableAreLimitedAndNonFiniteOnesIgnored)
{
    struct Case
    {
        float value;
        int stored; // -1: ignored
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Finite values are truncated and then limited to 0..11, so 4.9 gives 4, 11.99 gives 11, 1e9
    // gives 11 and -0.5 gives 0. NaN and the infinities leave the slot as it was and raise no
    // request.
    const Case cases[] {
        { 4.0f, 4 },    { 4.9f, 4 },   { 11.0f, 11 }, { 11.99f, 11 }, { 12.0f, 11 },     { 1.0e9f, 11 },
        { -0.5f, 0 },   { -3.0f, 0 },  { -1.0e9f, 0 }, { std::nanf (""), -1 }, { inf, -1 }, { -inf, -1 },
    };

    auto processor = makeProcessor();
    auto& controls = processor->engine.controls;
    auto& state = processor->engine.engineState;

    for (const auto& c : cases)
    {
        // 7 differs from every stored value in the table, so a slot still holding 7 shows that the
        // value was ignored.
        state.pendingAlgorithm[0] = 7;
        state.switchRequested = 0;
        processor->presetChanged = 0;

        // parameterChanged is called directly, so values outside the parameter's range reach the
        // code without being limited first.
        controls.parameterChanged ("algoa", c.value);

        // Even an ignored value still marks the preset as modified.
        EXPECT_EQ (processor->presetChanged.load(), 1) << c.value;
        EXPECT_EQ (state.pendingAlgorithm[0].load(), c.stored < 0 ? 7 : c.stored) << c.value;
        EXPECT_EQ (state.switchRequested.load(), c.stored < 0 ? 0 : 1) << c.value;
    }

    // An unknown id changes no selector.
    state.switchRequested = 0;
    controls.parameterChanged ("algoe", 3.0f);
    EXPECT_EQ (state.switchRequested.load(), 0);
}

TEST (Controls, SmoothingReachesWithinOnePercentAfter35Samples)
{
    auto processor = makeProcessor();
    auto& c = processor->engine.controls;
    SmoothedParameter* smoothed[] { &c.decay, &c.level, &c.mix, &c.lowPass, &c.highPass, &c.warp };
    const float targets[] { 1.0f, 4.0f, 0.5f, 20000.0f, 1000.0f, 0.25f };

    for (size_t i = 0; i < std::size (smoothed); ++i)
    {
        smoothed[i]->target = targets[i];
        smoothed[i]->current = 0.0f;
    }
    const float weightTargets[] { 0.25f, 0.5f, 0.125f, 0.125f };
    for (int s = 0; s < 4; ++s)
    {
        c.targetWeights[s] = weightTargets[s];
        c.weights[s] = 0.0f;
    }
    // Not smoothed: only their targets are used.
    c.bypass.target = c.blendX.target = c.blendY.target = 1.0f;

    // Each step keeps 1 - 0.124305576 = 0.8757 of the remaining gap, starting from the full
    // target. After 34 steps the gap is 0.8757^34 ≈ 1.1% and after 35 it is ≈ 0.96%, so the test
    // expects every control and weight to fall within 1% at step 35 and not before.
    for (int n = 1; n <= 35; ++n)
    {
        c.smoothParameters();
        const bool within = n == 35;
        for (size_t i = 0; i < std::size (smoothed); ++i)
            EXPECT_EQ (std::abs (smoothed[i]->current - targets[i]) <= 0.01f * targets[i], within) << "sample " << n << ", control " << i;
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (std::abs (c.weights[s] - weightTargets[s]) <= 0.01f * weightTargets[s], within) << "sample " << n << ", weight " << s;
    }

    // smoothParameters must leave these current values at 0, since only their targets are read.
    EXPECT_EQ (c.bypass.current, 0.0f);
    EXPECT_EQ (c.blendX.current, 0.0f);
    EXPECT_EQ (c.blendY.current, 0.0f);

    // One step by the formula: current = (target - current) x 0.124305576 + current.
    float current = 2.0f;
    Controls::smoothTowards (10.0f, current);
    // 2 + 8 × 0.124305576 ≈ 2.9944. EXPECT_EQ needs the bit-exact result, so smoothTowards must
    // compute in this same order.
    EXPECT_EQ (current, (10.0f - 2.0f) * 0.124305576f + 2.0f);
}

namespace
{
/** Records the processor's parameter notifications in order. */
struct GestureRecorder : juce::AudioProcessorListener
{
    enum Kind
    {
        begin,
        change,
        end,
        processorChanged
    };
    struct Event
    {
        Kind kind;
        // The host parameter index, or -1 for the processor-wide change notification.
        int index;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ change, index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { events.push_back ({ processorChanged, -1 }); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ begin, index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ end, index }); }

    std::vector<Event> events;
};

// Gives the index that the listener callbacks report for a parameter id.
int hostIndex (UvoProcessor& processor, const juce::String& id)
{
    return processor.apvts.getParameter (id)->getParameterIndex();
}
} // namespace

TEST (Controls, RandomizeChangesEachParameterInOneGestureInOrder)
{
    for (const bool mixLock : { false, true })
    {
        SCOPED_TRACE (mixLock ? "MIX LOCK on" : "MIX LOCK off");
        auto processor = makeProcessor();
        // Level and bypass are set to values that the test later checks are unchanged. With mix
        // lock on, mix is skipped and keeps its normalised value.
        setPlain (*processor, mixLockId, mixLock ? 1.0f : 0.0f);
        setPlain (*processor, levelId, 2.0f);
        setPlain (*processor, bypassId, 1.0f);
        const float mixBefore = processor->apvts.getParameter (mixId)->getValue();

        GestureRecorder recorder;
        processor->addListener (&recorder);
        processor->engine.controls.randomizeParameters();
        processor->removeListener (&recorder);

        std::vector<juce::String> order { "dk", "mix", "lpf", "hpf", "srr", "blendx", "blendy", "algoa", "algob", "algoc", "algod" };
        // This removes "mix", the second entry in the order.
        if (mixLock)
            order.erase (order.begin() + 1);

        // Each randomised parameter gives begin, change and end events, and one processorChanged
        // follows them all: 11 ids give 34 events, or 31 with mix lock on.
        ASSERT_EQ (recorder.events.size(), 3 * order.size() + 1);
        for (size_t i = 0; i < order.size(); ++i)
        {
            const int index = hostIndex (*processor, order[i]);
            SCOPED_TRACE (order[i]);
            EXPECT_EQ (recorder.events[3 * i].kind, GestureRecorder::begin);
            EXPECT_EQ (recorder.events[3 * i].index, index);
            EXPECT_EQ (recorder.events[3 * i + 1].kind, GestureRecorder::change);
            EXPECT_EQ (recorder.events[3 * i + 1].index, index);
            EXPECT_EQ (recorder.events[3 * i + 2].kind, GestureRecorder::end);
            EXPECT_EQ (recorder.events[3 * i + 2].index, index);
        }
        EXPECT_EQ (recorder.events.back().kind, GestureRecorder::processorChanged);

        // Never randomised.
        EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (levelId)->load(), 2.0f);
        EXPECT_EQ (processor->apvts.getRawParameterValue (bypassId)->load(), 1.0f);
        EXPECT_EQ (processor->apvts.getRawParameterValue (mixLockId)->load(), mixLock ? 1.0f : 0.0f);
        if (mixLock)
            EXPECT_EQ (processor->apvts.getParameter (mixId)->getValue(), mixBefore);
    }
}

TEST (Controls, RandomizeKeepsTheHighPassBelowTheLowPass)
{
    auto processor = makeProcessor();
    auto& apvts = processor->apvts;
    float lowest = 20000.0f, highest = 0.0f;

    for (int run = 0; run < 200; ++run)
    {
        processor->engine.controls.randomizeParameters();
        const float lpf = apvts.getRawParameterValue (lowPassId)->load();
        const float hpf = apvts.getRawParameterValue (highPassId)->load();
        // 0.1 Hz: the range snaps to its 0.1 Hz step.
        EXPECT_GE (lpf, 1000.0f - 0.1f);
        EXPECT_LE (lpf, 20000.0f);
        EXPECT_GE (hpf, 20.0f);
        EXPECT_LE (hpf, 1000.0f + 0.1f);
        lowest = std::min (lowest, lpf);
        highest = std::max (highest, hpf);

        // The random selector values must stay inside the 12-entry algorithm table, 0..11.
        for (const auto& id : algorithmIds)
        {
            const float index = apvts.getRawParameterValue (id)->load();
            EXPECT_GE (index, 0.0f);
            EXPECT_LE (index, 11.0f);
        }
    }
    // The draws spread over the ranges, not one corner of them.
    EXPECT_LT (lowest, 3000.0f);
    EXPECT_GT (highest, 400.0f);
}

TEST (Controls, ListenersAreRemovedWithTheControls)
{
    auto processor = makeProcessor();
    // This second Controls on the same processor and tree registers its own listeners. Destroying
    // it must unregister them.
    auto extra = std::make_unique<Controls> (*processor, processor->apvts, processor->engine);
    extra->addParameterListeners();
    extra.reset();

    // A destroyed listener still registered would be called here (a use after free under AddressSanitizer).
    setPlain (*processor, "algoa", 2.0f);
    setPlain (*processor, decayId, 12.0f);
    // The processor's own Controls still handles the change, storing 2 in slot 0.
    EXPECT_EQ (processor->engine.engineState.pendingAlgorithm[0].load(), 2);
}
