#pragma once

#include "lookandfeel/DrawingRules.h"
#include "lookandfeel/KnobLookAndFeels.h"
#include "lookandfeel/MainLookAndFeels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvantis
{

class UvoProcessor;

/**
    The plug-in's window: six image knobs, four algorithm selectors with arrows, the X/Y pad with
    its two value boxes, BYPASS, MIX LOCK and MONO IN toggles, the preset box with its buttons, the
    random button and the modified-preset marker. Laid out for 600 x 775 and scaled by width / 600
    between 400 x 516 and 600 x 775.

    Everything here runs on the message thread. State that outlives the window (its size, the
    modified mark, the mono switch) lives in the processor; parameters are reached only through
    the framework's attachments and parameter objects.

    Members are declared look-and-feels first, then each widget followed by its attachment, so that
    destruction removes attachments, then widgets, then look-and-feels. The widgets and the pad
    geometry are public so that tests and the screenshot tool can read them.
*/
class GenericEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    GenericEditor (UvoProcessor& owner, juce::AudioProcessorValueTreeState& tree);
    ~GenericEditor() override;

    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Design value v at the current scale: roundf (v x uiScale) in single precision. */
    int scaled (int v) const noexcept { return scaledValue (v, uiScale); }
    /** A design rectangle with each of its four values scaled. */
    juce::Rectangle<int> scaled (juce::Rectangle<int> r) const noexcept
    {
        return { scaled (r.getX()), scaled (r.getY()), scaled (r.getWidth()), scaled (r.getHeight()) };
    }
    static int scaledValue (int v, float scale) noexcept;

    /** Places the dot from the X and Y value boxes. */
    void updateDotFromSliders();
    /** Pad position, size and hit margin in window pixels from uiScale; the hit area waits for the next paint. */
    void updatePadGeometry();
    /** Shows "*" when the loaded preset became modified and " " when it no longer is. */
    void timerCallback() override;

    // Preset box actions; the work is done by PresetMenu.
    void buildPresetMenu (juce::ComboBox& box);
    void selectCurrentPreset (juce::ComboBox& box);
    /** Loads the next / previous preset that is not refused; true when one was loaded. */
    bool selectNextPreset();
    bool selectPreviousPreset();
    /** The box's change handler; a refused preset is named to the user with the reason. */
    bool onPresetSelected (juce::ComboBox& box);
    /** Opens the Save As dialog; when no dialog can be made, tells the user why. */
    void savePresetAs (juce::ComboBox& box);
    /** Keeps the dialog in saveChooser and runs it; its result goes to savePresetToFile unless the editor is gone. */
    void launchSaveChooser (std::unique_ptr<juce::FileChooser> chooser);
    /** The Save As dialog's completion: writes the preset, tells the user when that failed. */
    void savePresetToFile (const juce::FileChooser& chooser);

    /** Steps selector i (0..3) back / forward by one item, wrapping around; notifies asynchronously. */
    void selectPreviousAlgorithm (int i);
    void selectNextAlgorithm (int i);

    // Callbacks installed into the widgets.
    void onBypassClicked();
    void onMixLockClicked();
    void onMonoInClicked();
    void onPadSliderValueChanged();
    void onPresetBoxChanged();
    void onPreviousPresetClicked();
    void onNextPresetClicked();
    void onSaveClicked();
    void onPreviousAlgorithmClicked (int i);
    void onNextAlgorithmClicked (int i);
    void onRandomClicked();
    void onSaveChooserResult (const juce::FileChooser& chooser);

    UvoProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    UvoLookAndFeel mainLookAndFeel;
    PresetLookAndFeel presetLookAndFeel;
    MonoLookAndFeel monoLookAndFeel;
    SliderLookAndFeelS smallKnobLookAndFeel;
    SliderLookAndFeelM mediumKnobLookAndFeel;
    SliderLookAndFeelL largeKnobLookAndFeel;
    InvisibleSliderLookAndFeel padLookAndFeel;

    juce::Image backgroundImage;
    juce::Image bypassedBackgroundImage;

    float uiScale = 1.0f;
    int knobTextBoxWidth = 60;
    int knobTextBoxHeight = 20;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    juce::ToggleButton bypassButton;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    juce::ToggleButton mixLockButton;
    std::unique_ptr<ButtonAttachment> mixLockAttachment;
    juce::ToggleButton monoInButton;

    juce::ImageButton nextPresetButton;
    juce::ImageButton previousPresetButton;
    juce::ImageButton randomButton;
    juce::ImageButton nextAlgorithmButtons[4];
    juce::ImageButton previousAlgorithmButtons[4];

    juce::Slider decayKnob;
    std::unique_ptr<SliderAttachment> decayAttachment;
    juce::Slider levelKnob;
    std::unique_ptr<SliderAttachment> levelAttachment;
    juce::Slider mixKnob;
    std::unique_ptr<SliderAttachment> mixAttachment;
    juce::Slider warpKnob;
    std::unique_ptr<SliderAttachment> warpAttachment;
    juce::Slider lowPassKnob;
    std::unique_ptr<SliderAttachment> lowPassAttachment;
    juce::Slider highPassKnob;
    std::unique_ptr<SliderAttachment> highPassAttachment;

    juce::Label changedMarker;
    juce::ComboBox algorithmBoxes[4];
    std::unique_ptr<ComboBoxAttachment> algorithmAttachments[4];
    juce::ComboBox presetBox;
    juce::ImageButton saveButton;

    float padX = 0.0f, padY = 0.0f, padWidth = 0.0f, padHeight = 0.0f, padMargin = 0.0f;
    juce::Rectangle<int> padHitArea;
    float dotX = 0.0f, dotY = 0.0f;

    juce::Slider padXSlider;
    juce::Slider padYSlider;
    std::unique_ptr<SliderAttachment> padXAttachment;
    std::unique_ptr<SliderAttachment> padYAttachment;

    std::unique_ptr<juce::FileChooser> saveChooser;

private:
    void setupRotarySlider (juce::Slider& knob, juce::LookAndFeel& knobLookAndFeel, std::unique_ptr<SliderAttachment>& attachment,
                            const juce::String& parameterId);
    void setupPadSlider (juce::Slider& box, std::unique_ptr<SliderAttachment>& attachment, const juce::String& parameterId);
    void setupAlgorithmBoxes();
    void setupImageButton (juce::ImageButton& button, const char* offData, int offSize, const char* onData, int onSize);
    void drawPad (juce::Graphics& g);
    void showProblem (const juce::String& title, const juce::String& message);

    // The size the layout is computed for: the window's own, held to the accepted sizes.
    juce::Point<int> layoutSize { 600, 775 };
    // Backgrounds at that size, rescaled only when it changes.
    DrawingRules::RescaledImage scaledBackground, scaledBypassedBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericEditor)
};

} // namespace corvantis
