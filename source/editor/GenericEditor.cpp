/*
 * Builds and runs the plug-in window: the constructor creates every widget, ties knobs, toggles,
 * pad boxes and algorithm selectors to parameters through attachments, and sizes them from the
 * EditorLayout design rectangles scaled by uiScale. resized() holds the window to an accepted
 * size, stores that size in the processor, recomputes uiScale and the pad geometry, and places
 * every widget again. paint() draws the scaled background and, unless bypassed, the X/Y pad lines
 * and dot. A pad drag becomes 0..100 values in the two pad sliders, and each paint reads the dot
 * position back from those sliders. A 40 ms timer copies the processor's modified-preset flag into
 * the marker; preset loading and saving go through PresetMenu, and failures appear in asynchronous
 * alert boxes.
 */
#include "editor/GenericEditor.h"

#include "editor/EditorLayout.h"

#include "EditorImages.h"
#include "presets/PresetMenu.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <cmath>

namespace corvantis
{

namespace
{
using namespace EditorLayout;
// Because the design size is the largest window, uiScale never exceeds 1, and the design
// rectangles are the pixel positions at full size.
static_assert (designWidth == editorMaxWidth && designHeight == editorMaxHeight, "the design size is the largest window");

// The callbacks repaint this fixed rectangle: it covers the window at every allowed size.
const juce::Rectangle<int> wholeDesign (0, 0, designWidth, designHeight);

// The timer polls the modified-preset flag 25 times a second.
constexpr int timerIntervalMs = 40;
} // namespace

// Rounds to the nearest pixel, for example 79 at scale 400 / 600 gives 52.67, which becomes 53,
// and 183 gives 122.
int GenericEditor::scaledValue (int v, float scale) noexcept
{
    return static_cast<int> (std::round (static_cast<float> (v) * scale));
}

GenericEditor::GenericEditor (UvoProcessor& owner, juce::AudioProcessorValueTreeState& tree)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      valueTreeState (tree)
{
    audioProcessor.engine.presetFolders.setup();

    // A stored size is never trusted as it is: the window never computes with 0 or a giant size.
    layoutSize = limitEditorSize (audioProcessor.editorWidth, audioProcessor.editorHeight);
    setSize (layoutSize.x, layoutSize.y);
    setResizable (true, true);
    setResizeLimits (editorMinWidth, editorMinHeight, editorMaxWidth, editorMaxHeight);
    // The ratio is 600 / 775, about 0.774, so the width alone fixes the scale and the height
    // follows it.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (editorMaxWidth) / static_cast<double> (editorMaxHeight));

    // uiScale is set before the pad geometry and the knob text-box sizes, and setupRotarySlider
    // below reads those sizes.
    uiScale = static_cast<float> (audioProcessor.editorWidth) / static_cast<float> (designWidth);
    updatePadGeometry();
    // At a width of 400 the value boxes become 40 x 13 instead of 60 x 20.
    knobTextBoxWidth = scaled (EditorLayout::knobTextBoxWidth);
    knobTextBoxHeight = scaled (EditorLayout::knobTextBoxHeight);

    // One call before the timer starts brings the marker up to date now instead of after the first
    // 40 ms tick.
    timerCallback();
    startTimer (timerIntervalMs);

    backgroundImage = juce::ImageCache::getFromMemory (EditorImages::BG_png, EditorImages::BG_pngSize);
    bypassedBackgroundImage = juce::ImageCache::getFromMemory (EditorImages::BG_OFF_png, EditorImages::BG_OFF_pngSize);

    setLookAndFeel (&mainLookAndFeel);

    addAndMakeVisible (bypassButton);
    // The attachment gives the button its state from the parameter; onClick only repaints, because
    // the background depends on that state.
    bypassAttachment = std::make_unique<ButtonAttachment> (valueTreeState, bypassId, bypassButton);
    bypassButton.onClick = [this] { onBypassClicked(); };

    addAndMakeVisible (monoInButton);
    monoInButton.setLookAndFeel (&monoLookAndFeel);
    // MONO IN has no parameter, so it reads the processor's atomic; dontSendNotification keeps
    // onMonoInClicked from running at construction.
    monoInButton.setToggleState (audioProcessor.monoIn.load(), juce::dontSendNotification);
    monoInButton.onClick = [this] { onMonoInClicked(); };

    setupRotarySlider (mixKnob, mediumKnobLookAndFeel, mixAttachment, mixId);
    setupRotarySlider (decayKnob, largeKnobLookAndFeel, decayAttachment, decayId);
    setupRotarySlider (warpKnob, mediumKnobLookAndFeel, warpAttachment, warpId);
    setupRotarySlider (highPassKnob, smallKnobLookAndFeel, highPassAttachment, highPassId);
    setupRotarySlider (levelKnob, smallKnobLookAndFeel, levelAttachment, levelId);
    setupRotarySlider (lowPassKnob, smallKnobLookAndFeel, lowPassAttachment, lowPassId);

    addAndMakeVisible (mixLockButton);
    mixLockButton.setLookAndFeel (&presetLookAndFeel);
    mixLockAttachment = std::make_unique<ButtonAttachment> (valueTreeState, mixLockId, mixLockButton);
    mixLockButton.onClick = [this] { onMixLockClicked(); };

    addAndMakeVisible (changedMarker);
    changedMarker.setColour (juce::Label::textColourId, juce::Colour (0xffff9933));
    changedMarker.setFont (juce::Font (16.0f, juce::Font::bold));

    setupAlgorithmBoxes();

    setupPadSlider (padXSlider, padXAttachment, blendXId);
    setupPadSlider (padYSlider, padYAttachment, blendYId);
    // The dot can only be placed after both attachments have given the pad sliders their parameter
    // values.
    updateDotFromSliders();

    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);
    buildPresetMenu (presetBox);
    selectCurrentPreset (presetBox);
    presetBox.onChange = [this] { onPresetBoxChanged(); };

    setupImageButton (previousPresetButton, EditorImages::PreOff_png, EditorImages::PreOff_pngSize, EditorImages::PreOn_png, EditorImages::PreOn_pngSize);
    previousPresetButton.setBounds (scaled (previousPreset));
    previousPresetButton.onClick = [this] { onPreviousPresetClicked(); };

    setupImageButton (nextPresetButton, EditorImages::NextOff_png, EditorImages::NextOff_pngSize, EditorImages::NextOn_png, EditorImages::NextOn_pngSize);
    nextPresetButton.setBounds (scaled (nextPreset));
    nextPresetButton.onClick = [this] { onNextPresetClicked(); };

    setupImageButton (saveButton, EditorImages::Save_OFF_png, EditorImages::Save_OFF_pngSize, EditorImages::Save_ON_png, EditorImages::Save_ON_pngSize);
    saveButton.setBounds (scaled (save));
    saveButton.onClick = [this] { onSaveClicked(); };

    // Each lambda captures i by value, so every arrow keeps its own selector index after the loop
    // ends.
    for (int i = 0; i < numSelectors; ++i)
    {
        setupImageButton (previousAlgorithmButtons[i], EditorImages::AlgPreOff_png, EditorImages::AlgPreOff_pngSize,
                          EditorImages::AlgPreOn_png, EditorImages::AlgPreOn_pngSize);
        previousAlgorithmButtons[i].setBounds (scaled (previousAlgorithmArrow (i)));
        previousAlgorithmButtons[i].onClick = [this, i] { onPreviousAlgorithmClicked (i); };

        setupImageButton (nextAlgorithmButtons[i], EditorImages::AlgNextOff_png, EditorImages::AlgNextOff_pngSize,
                          EditorImages::AlgNextOn_png, EditorImages::AlgNextOn_pngSize);
        nextAlgorithmButtons[i].setBounds (scaled (nextAlgorithmArrow (i)));
        nextAlgorithmButtons[i].onClick = [this, i] { onNextAlgorithmClicked (i); };
    }

    setupImageButton (randomButton, EditorImages::Random_OFF_png, EditorImages::Random_OFF_pngSize,
                      EditorImages::Random_ON_png, EditorImages::Random_ON_pngSize);
    randomButton.setBounds (scaled (EditorLayout::random));
    randomButton.onClick = [this] { onRandomClicked(); };
}

GenericEditor::~GenericEditor()
{
    // Clearing the window's look-and-feel here means the base component, which is destroyed after
    // the members, no longer points at mainLookAndFeel.
    setLookAndFeel (nullptr);
    // The members then go in reverse order: the Save As dialog first, every attachment before its
    // widget, every widget before its look-and-feel; the timer base stops the timer last.
}

//==============================================================================
void GenericEditor::resized()
{
    // Whatever size the host or a test hands over, the layout is computed for a size the window accepts.
    layoutSize = limitEditorSize (getWidth(), getHeight());
    // Writing the size back to the processor lets the next window open at this size.
    audioProcessor.editorWidth = layoutSize.x;
    audioProcessor.editorHeight = layoutSize.y;
    // For example, a width of 450 gives a scale of 0.75.
    uiScale = static_cast<float> (layoutSize.x) / static_cast<float> (designWidth);
    updatePadGeometry();

    auto place = [this] (juce::Component& c, juce::Rectangle<int> design) { c.setBounds (scaled (design)); };

    place (bypassButton, bypassToggle);
    // Outside the standalone app, MONO IN is never given bounds, so it keeps an empty rectangle
    // and cannot be seen or clicked.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        place (monoInButton, monoToggle);
    place (mixKnob, EditorLayout::mixKnob);
    place (decayKnob, EditorLayout::decayKnob);
    place (warpKnob, EditorLayout::warpKnob);
    place (mixLockButton, mixLockToggle);
    place (highPassKnob, EditorLayout::highPassKnob);
    place (levelKnob, EditorLayout::levelKnob);
    place (lowPassKnob, EditorLayout::lowPassKnob);
    for (int i = 0; i < numSelectors; ++i)
    {
        place (algorithmBoxes[i], selectors[i]);
        place (previousAlgorithmButtons[i], previousAlgorithmArrow (i));
        place (nextAlgorithmButtons[i], nextAlgorithmArrow (i));
    }
    place (padXSlider, padXBox);
    place (padYSlider, padYBox);
    place (presetBox, EditorLayout::presetBox);
    place (previousPresetButton, previousPreset);
    place (nextPresetButton, nextPreset);
    place (saveButton, save);
    place (randomButton, EditorLayout::random);
    // The half side is scaled before it is doubled. At scale 2/3, 20 becomes 13 and the side
    // becomes 26, where scaling 40 directly would give 27.
    changedMarker.setBounds (scaled (markerX), scaled (markerY), 2 * scaled (markerHalfSide), 2 * scaled (markerHalfSide));

    // The text boxes are sized again on every layout because their size follows uiScale.
    for (auto* knob : { &mixKnob, &decayKnob, &warpKnob, &highPassKnob, &levelKnob, &lowPassKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (EditorLayout::knobTextBoxWidth), scaled (EditorLayout::knobTextBoxHeight));
}

void GenericEditor::setupRotarySlider (juce::Slider& knob, juce::LookAndFeel& knobLookAndFeel, std::unique_ptr<SliderAttachment>& attachment,
                                       const juce::String& parameterId)
{
    addAndMakeVisible (knob);
    knob.setLookAndFeel (&knobLookAndFeel);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobTextBoxWidth, knobTextBoxHeight);
    attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, knob);
}

void GenericEditor::setupPadSlider (juce::Slider& box, std::unique_ptr<SliderAttachment>& attachment, const juce::String& parameterId)
{
    addAndMakeVisible (box);
    // The attachment takes the slider's range and value from the parameter, and that range is what
    // later drags and the dot computation read.
    attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, box);
    box.setLookAndFeel (&padLookAndFeel);
    box.setSliderStyle (juce::Slider::LinearBarVertical);
    // With the bar style the value text fills the box, so the box's own bounds decide its size.
    box.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    // Every value change repaints, so the dot follows changes from the host or from the attachment
    // as well as from drags.
    box.onValueChange = [this] { onPadSliderValueChanged(); };
}

void GenericEditor::setupAlgorithmBoxes()
{
    for (int i = 0; i < numSelectors; ++i)
    {
        auto& box = algorithmBoxes[i];
        addAndMakeVisible (box);
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff002233));
        box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff00aaff));
        box.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
        box.setJustificationType (juce::Justification::centred);
        // Item IDs start at 1, so the first algorithm name has ID 1; ID 0 would mean no selection
        // in a ComboBox.
        box.addItemList (algorithmNames, 1);
        algorithmAttachments[i] = std::make_unique<ComboBoxAttachment> (valueTreeState, algorithmIds[i], box);
    }
}

void GenericEditor::setupImageButton (juce::ImageButton& button, const char* offData, int offSize, const char* onData, int onSize)
{
    addAndMakeVisible (button);
    const auto off = juce::ImageCache::getFromMemory (offData, offSize);
    const auto on = juce::ImageCache::getFromMemory (onData, onSize);
    // The buttons resize to their image here and rescale when their bounds change; the caller sets
    // the bounds right after. The off image serves for both normal and hover, the on image for
    // pressed, and a zero alpha threshold makes the whole button area clickable.
    button.setImages (true, true, true,
                      off, 1.0f, juce::Colours::transparentBlack,
                      off, 1.0f, juce::Colours::transparentBlack,
                      on, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

//==============================================================================
void GenericEditor::paint (juce::Graphics& g)
{
    // The pictures are drawn at the size the layout uses, never at a size the window does not accept.
    if (bypassButton.getToggleState())
    {
        const auto& picture = scaledBypassedBackground.get (bypassedBackgroundImage, layoutSize.x, layoutSize.y);
        // An image that failed to load is not drawn, which leaves the window unpainted there.
        if (picture.isValid())
            g.drawImageAt (picture, 0, 0);
        // When bypassed, the pad lines and dot are not drawn.
        return;
    }

    const auto& picture = scaledBackground.get (backgroundImage, layoutSize.x, layoutSize.y);
    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
    drawPad (g);
}

void GenericEditor::drawPad (juce::Graphics& g)
{
    // The hit area is rebuilt on each paint from the current geometry. At scale 1 it is 108, 233,
    // 383, 383: the 255-pixel pad plus 64 pixels on each side.
    padHitArea = { static_cast<int> (padX - padMargin), static_cast<int> (padY - padMargin),
                   static_cast<int> (2.0f * padMargin + padWidth), static_cast<int> (2.0f * padMargin + padHeight) };
    updateDotFromSliders();

    g.setColour (juce::Colours::darkorange);
    // Pad y grows upward, so the value is flipped. At scale 1, a value of 50 gives dotY 127 and yS
    // = (254 - 127) + 297 = 424.
    const float yS = ((padHeight - 1.0f) - dotY) + padY;
    g.drawLine (juce::Line<float> (padX, yS, padX + padWidth, yS), 1.0f);
    const float xS = dotX + padX;
    g.drawLine (juce::Line<float> (xS, padY, xS, padY + padHeight), 1.0f);

    g.setColour (juce::Colours::white);
    // The white dot, 11 pixels across, is drawn around the point where the two lines cross.
    g.fillEllipse (xS - 6.0f, yS - 6.0f, 11.0f, 11.0f);
}

void GenericEditor::updatePadGeometry()
{
    // These stay in float and unrounded, unlike scaled(), so the pad math uses the exact scaled
    // position.
    padX = static_cast<float> (pad.getX()) * uiScale;
    padY = static_cast<float> (pad.getY()) * uiScale;
    padWidth = static_cast<float> (pad.getWidth()) * uiScale;
    padHeight = static_cast<float> (pad.getHeight()) * uiScale;
    padMargin = static_cast<float> (EditorLayout::padMargin) * uiScale;
}

void GenericEditor::updateDotFromSliders()
{
    // Slider values 0..100 map to 0..padWidth - 1. At scale 1, 100 gives 254, which keeps the dot
    // inside the 255-pixel pad.
    dotX = (padWidth - 1.0f) * static_cast<float> (padXSlider.getValue()) / 100.0f;
    dotY = (padHeight - 1.0f) * static_cast<float> (padYSlider.getValue()) / 100.0f;
}

void GenericEditor::mouseDrag (const juce::MouseEvent& e)
{
    // The hit area comes from the last paint, so drags are ignored until the first paint has set
    // it.
    if (! padHitArea.contains (e.x, e.y))
        return;

    float px = static_cast<float> (e.x) - padX;
    float py = (padHeight - 1.0f) - (static_cast<float> (e.y) - padY);
    // A drag in the margin is clamped to the pad edge. For example, 30 pixels left of the pad
    // gives px -30, which becomes 0.
    px = juce::jmax (0.0f, px);
    py = juce::jmax (0.0f, py);
    if (px >= padWidth)
        px = padWidth - 1.0f;
    if (py >= padHeight)
        py = padHeight - 1.0f;

    dotX = px;
    dotY = py;
    // The values go back to 0..100 and sendNotification lets the attachments update the
    // parameters; onPadSliderValueChanged then repaints too.
    padXSlider.setValue (static_cast<double> (px * 100.0f / (padWidth - 1.0f)), juce::sendNotification);
    padYSlider.setValue (static_cast<double> (py * 100.0f / (padHeight - 1.0f)), juce::sendNotification);
    repaint (padHitArea);
}

void GenericEditor::timerCallback()
{
    // The text is written only when the flag changes between polls. The last shown value is kept
    // in the processor, not in the window.
    const int changed = audioProcessor.presetChanged.load();
    const int shown = audioProcessor.presetChangedShown;

    if (changed == 1 && shown == 0)
        changedMarker.setText ("*", juce::dontSendNotification);
    else if (changed == 0 && shown == 1)
        changedMarker.setText (" ", juce::dontSendNotification);

    audioProcessor.presetChangedShown = changed;
}

//==============================================================================
void GenericEditor::buildPresetMenu (juce::ComboBox& box) { PresetMenu::buildPresetMenu (audioProcessor, box); }
void GenericEditor::selectCurrentPreset (juce::ComboBox& box) { PresetMenu::selectCurrentPreset (audioProcessor, box); }
bool GenericEditor::selectNextPreset() { return PresetMenu::selectNextPreset (audioProcessor, presetBox); }
bool GenericEditor::selectPreviousPreset() { return PresetMenu::selectPreviousPreset (audioProcessor, presetBox); }

bool GenericEditor::onPresetSelected (juce::ComboBox& box)
{
    // The first callback runs when the user picks Save As; the second reports a preset that could
    // not be loaded.
    return PresetMenu::onPresetSelected (audioProcessor, box, [this, &box] { savePresetAs (box); },
                                         [this] (const juce::String& why) { showProblem ("Preset not loaded", why); });
}

void GenericEditor::savePresetAs (juce::ComboBox& box)
{
    juce::String whyNot;
    auto chooser = PresetMenu::createSaveChooser (audioProcessor, whyNot);
    if (chooser == nullptr)
    {
        // No dialog will answer, so the box must not stay on "Save As...".
        selectCurrentPreset (box);
        showProblem ("Preset not saved", whyNot);
        return;
    }

    launchSaveChooser (std::move (chooser));
}

void GenericEditor::launchSaveChooser (std::unique_ptr<juce::FileChooser> chooser)
{
    // A dialog from an earlier Save As goes with this replacement.
    saveChooser = std::move (chooser);
    // The SafePointer becomes null when the editor is deleted, so a dialog that finishes later
    // does not call into a destroyed window.
    saveChooser->launchAsync (PresetMenu::saveChooserFlags(),
                              [editor = juce::Component::SafePointer<GenericEditor> (this)] (const juce::FileChooser& finished)
                              {
                                  // The window may have closed while the dialog was open.
                                  if (editor != nullptr)
                                      editor->onSaveChooserResult (finished);
                              });
}

void GenericEditor::savePresetToFile (const juce::FileChooser& chooser)
{
    // PresetMenu gets the box as well as the chosen file, so it can update the preset list after
    // saving.
    const auto result = PresetMenu::savePresetToFile (audioProcessor, presetBox, chooser.getResult());
    if (result.failed())
        showProblem ("Preset not saved", result.getErrorMessage());
}

void GenericEditor::showProblem (const juce::String& title, const juce::String& message)
{
    // The alert is asynchronous, so the message thread, and the host with it, are not blocked
    // while it is shown.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

//==============================================================================
void GenericEditor::selectPreviousAlgorithm (int i)
{
    auto& box = algorithmBoxes[i];
    // With no selection, the index is -1, so going back gives -2, which wraps to the last item.
    // With 4 items, going back from index 0 gives 3.
    int index = box.getSelectedItemIndex() - 1;
    if (index < 0)
        index = box.getNumItems() - 1;
    // The asynchronous notification lets the attachment push the new choice to the parameter after
    // this click handler returns.
    box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
}

void GenericEditor::selectNextAlgorithm (int i)
{
    auto& box = algorithmBoxes[i];
    // With no selection, -1 + 1 lands on item 0. Stepping forward from the last item wraps to 0.
    int index = box.getSelectedItemIndex() + 1;
    if (index >= box.getNumItems())
        index = 0;
    box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
}

// wholeDesign is the largest window size, so it covers the window at any accepted scale.
void GenericEditor::onBypassClicked() { repaint (wholeDesign); }
void GenericEditor::onMixLockClicked() { repaint (wholeDesign); }
// The processor reads this atomic; it is not a parameter, so the host neither saves nor automates
// it.
void GenericEditor::onMonoInClicked() { audioProcessor.monoIn.store (monoInButton.getToggleState()); }
void GenericEditor::onPadSliderValueChanged() { repaint (wholeDesign); }

void GenericEditor::onPresetBoxChanged()
{
    // The window is repainted only when a preset was actually loaded.
    if (onPresetSelected (presetBox))
        repaint (wholeDesign);
}

void GenericEditor::onPreviousPresetClicked()
{
    if (selectPreviousPreset())
        repaint (wholeDesign);
}

void GenericEditor::onNextPresetClicked()
{
    if (selectNextPreset())
        repaint (wholeDesign);
}

void GenericEditor::onSaveClicked() { savePresetAs (presetBox); }
void GenericEditor::onPreviousAlgorithmClicked (int i) { selectPreviousAlgorithm (i); }
void GenericEditor::onNextAlgorithmClicked (int i) { selectNextAlgorithm (i); }
// The new values reach the widgets through their attachments, which then trigger the repaints.
void GenericEditor::onRandomClicked() { audioProcessor.engine.controls.randomizeParameters(); }
// This is reached only through the SafePointer check in launchSaveChooser, so the editor still
// exists here.
void GenericEditor::onSaveChooserResult (const juce::FileChooser& chooser) { savePresetToFile (chooser); }

} // namespace corvantis
