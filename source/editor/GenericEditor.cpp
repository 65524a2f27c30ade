#include "editor/GenericEditor.h"

#include "EditorImages.h"
#include "presets/PresetMenu.h"
#include "processor/UvoProcessor.h"
#include "processor/Vocabulary.h"

#include <cmath>

namespace
{
// Design values at 600 x 775; every one goes through GenericEditor::scaled.
constexpr int designWidth = 600;

// The algorithm arrows, by selector A to D: under A and B, above D and C.
constexpr int previousArrowX[4] { 25, 539, 539, 25 };
constexpr int nextArrowX[4] { 43, 557, 557, 43 };
constexpr int arrowY[4] { 314, 314, 522, 522 };

// Selector boxes A, B, C, D.
constexpr int selectorX[4] { 25, 450, 450, 25 };
constexpr int selectorY[4] { 284, 284, 540, 540 };

// The pad and the margin around it in which a drag still moves the dot.
constexpr float padDesignX = 172.0f, padDesignY = 297.0f, padDesignSide = 255.0f, padDesignMargin = 64.0f;

// The callbacks repaint this fixed rectangle: it covers the window at every allowed size.
const juce::Rectangle<int> wholeDesign (0, 0, designWidth, 775);

constexpr int timerIntervalMs = 40;
} // namespace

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
    getConstrainer()->setFixedAspectRatio (static_cast<double> (editorMaxWidth) / static_cast<double> (editorMaxHeight));

    uiScale = static_cast<float> (audioProcessor.editorWidth) / static_cast<float> (designWidth);
    updatePadGeometry();
    knobTextBoxWidth = scaled (60);
    knobTextBoxHeight = scaled (20);

    timerCallback();
    startTimer (timerIntervalMs);

    backgroundImage = juce::ImageCache::getFromMemory (EditorImages::BG_png, EditorImages::BG_pngSize);
    bypassedBackgroundImage = juce::ImageCache::getFromMemory (EditorImages::BG_OFF_png, EditorImages::BG_OFF_pngSize);

    setLookAndFeel (&mainLookAndFeel);

    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (valueTreeState, bypassId, bypassButton);
    bypassButton.onClick = [this] { onBypassClicked(); };

    addAndMakeVisible (monoInButton);
    monoInButton.setLookAndFeel (&monoLookAndFeel);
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
    updateDotFromSliders();

    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);
    buildPresetMenu (presetBox);
    selectCurrentPreset (presetBox);
    presetBox.onChange = [this] { onPresetBoxChanged(); };

    setupImageButton (previousPresetButton, EditorImages::PreOff_png, EditorImages::PreOff_pngSize, EditorImages::PreOn_png, EditorImages::PreOn_pngSize);
    previousPresetButton.setBounds (scaled (50), scaled (748), scaled (25), scaled (27));
    previousPresetButton.onClick = [this] { onPreviousPresetClicked(); };

    setupImageButton (nextPresetButton, EditorImages::NextOff_png, EditorImages::NextOff_pngSize, EditorImages::NextOn_png, EditorImages::NextOn_pngSize);
    nextPresetButton.setBounds (scaled (75), scaled (748), scaled (25), scaled (27));
    nextPresetButton.onClick = [this] { onNextPresetClicked(); };

    setupImageButton (saveButton, EditorImages::Save_OFF_png, EditorImages::Save_OFF_pngSize, EditorImages::Save_ON_png, EditorImages::Save_ON_pngSize);
    saveButton.setBounds (scaled (450), scaled (748), scaled (50), scaled (27));
    saveButton.onClick = [this] { onSaveClicked(); };

    for (int i = 0; i < numSelectors; ++i)
    {
        setupImageButton (previousAlgorithmButtons[i], EditorImages::AlgPreOff_png, EditorImages::AlgPreOff_pngSize,
                          EditorImages::AlgPreOn_png, EditorImages::AlgPreOn_pngSize);
        previousAlgorithmButtons[i].setBounds (scaled (previousArrowX[i]), scaled (arrowY[i]), scaled (18), scaled (13));
        previousAlgorithmButtons[i].onClick = [this, i] { onPreviousAlgorithmClicked (i); };

        setupImageButton (nextAlgorithmButtons[i], EditorImages::AlgNextOff_png, EditorImages::AlgNextOff_pngSize,
                          EditorImages::AlgNextOn_png, EditorImages::AlgNextOn_pngSize);
        nextAlgorithmButtons[i].setBounds (scaled (nextArrowX[i]), scaled (arrowY[i]), scaled (18), scaled (13));
        nextAlgorithmButtons[i].onClick = [this, i] { onNextAlgorithmClicked (i); };
    }

    setupImageButton (randomButton, EditorImages::Random_OFF_png, EditorImages::Random_OFF_pngSize,
                      EditorImages::Random_ON_png, EditorImages::Random_ON_pngSize);
    randomButton.setBounds (scaled (500), scaled (748), scaled (50), scaled (27));
    randomButton.onClick = [this] { onRandomClicked(); };
}

GenericEditor::~GenericEditor()
{
    setLookAndFeel (nullptr);
    // The members then go in reverse order: the Save As dialog first, every attachment before its
    // widget, every widget before its look-and-feel; the timer base stops the timer last.
}

//==============================================================================
void GenericEditor::resized()
{
    // Whatever size the host or a test hands over, the layout is computed for a size the window accepts.
    layoutSize = limitEditorSize (getWidth(), getHeight());
    audioProcessor.editorWidth = layoutSize.x;
    audioProcessor.editorHeight = layoutSize.y;
    uiScale = static_cast<float> (layoutSize.x) / static_cast<float> (designWidth);
    updatePadGeometry();

    auto place = [this] (juce::Component& c, int x, int y, int w, int h)
    { c.setBounds (scaled (x), scaled (y), scaled (w), scaled (h)); };

    //            child                      x     y    width  height
    place (bypassButton,                    23,   10,    79,    30);
    if (juce::JUCEApplicationBase::isStandaloneApp())
        place (monoInButton,               102,   10,    70,    30);
    place (mixKnob,                         29,   79,   142,   183);
    place (decayKnob,                      217,   67,   166,   196);
    place (warpKnob,                       429,   79,   142,   183);
    place (mixLockButton,                   64,  228,    16,    16);
    place (highPassKnob,                    40,  596,   120,   150);
    place (levelKnob,                      240,  596,   120,   150);
    place (lowPassKnob,                    440,  596,   120,   150);
    for (int i = 0; i < numSelectors; ++i)
    {
        place (algorithmBoxes[i],  selectorX[i], selectorY[i], 125,  25);
        place (previousAlgorithmButtons[i], previousArrowX[i], arrowY[i], 18, 13);
        place (nextAlgorithmButtons[i],     nextArrowX[i],     arrowY[i], 18, 13);
    }
    place (padXSlider,                      70,  412,    60,    25);
    place (padYSlider,                     470,  412,    60,    25);
    place (presetBox,                      150,  749,   300,    25);
    place (previousPresetButton,            50,  748,    25,    27);
    place (nextPresetButton,                75,  748,    25,    27);
    place (saveButton,                     450,  748,    50,    27);
    place (randomButton,                   500,  748,    50,    27);
    changedMarker.setBounds (scaled (25), scaled (745), 2 * scaled (20), 2 * scaled (20));

    for (auto* knob : { &mixKnob, &decayKnob, &warpKnob, &highPassKnob, &levelKnob, &lowPassKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (60), scaled (20));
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
    attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, box);
    box.setLookAndFeel (&padLookAndFeel);
    box.setSliderStyle (juce::Slider::LinearBarVertical);
    // With the bar style the value text fills the box, so the box's own bounds decide its size.
    box.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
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
        box.addItemList (algorithmNames, 1);
        algorithmAttachments[i] = std::make_unique<ComboBoxAttachment> (valueTreeState, algorithmIds[i], box);
    }
}

void GenericEditor::setupImageButton (juce::ImageButton& button, const char* offData, int offSize, const char* onData, int onSize)
{
    addAndMakeVisible (button);
    const auto off = juce::ImageCache::getFromMemory (offData, offSize);
    const auto on = juce::ImageCache::getFromMemory (onData, onSize);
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
        if (picture.isValid())
            g.drawImageAt (picture, 0, 0);
        return;
    }

    const auto& picture = scaledBackground.get (backgroundImage, layoutSize.x, layoutSize.y);
    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
    drawPad (g);
}

void GenericEditor::drawPad (juce::Graphics& g)
{
    padHitArea = { static_cast<int> (padX - padMargin), static_cast<int> (padY - padMargin),
                   static_cast<int> (2.0f * padMargin + padWidth), static_cast<int> (2.0f * padMargin + padHeight) };
    updateDotFromSliders();

    g.setColour (juce::Colours::darkorange);
    const float yS = ((padHeight - 1.0f) - dotY) + padY;
    g.drawLine (juce::Line<float> (padX, yS, padX + padWidth, yS), 1.0f);
    const float xS = dotX + padX;
    g.drawLine (juce::Line<float> (xS, padY, xS, padY + padHeight), 1.0f);

    g.setColour (juce::Colours::white);
    g.fillEllipse (xS - 6.0f, yS - 6.0f, 11.0f, 11.0f);
}

void GenericEditor::updatePadGeometry()
{
    padX = padDesignX * uiScale;
    padY = padDesignY * uiScale;
    padWidth = padDesignSide * uiScale;
    padHeight = padDesignSide * uiScale;
    padMargin = padDesignMargin * uiScale;
}

void GenericEditor::updateDotFromSliders()
{
    dotX = (padWidth - 1.0f) * static_cast<float> (padXSlider.getValue()) / 100.0f;
    dotY = (padHeight - 1.0f) * static_cast<float> (padYSlider.getValue()) / 100.0f;
}

void GenericEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! padHitArea.contains (e.x, e.y))
        return;

    float px = static_cast<float> (e.x) - padX;
    float py = (padHeight - 1.0f) - (static_cast<float> (e.y) - padY);
    px = juce::jmax (0.0f, px);
    py = juce::jmax (0.0f, py);
    if (px >= padWidth)
        px = padWidth - 1.0f;
    if (py >= padHeight)
        py = padHeight - 1.0f;

    dotX = px;
    dotY = py;
    padXSlider.setValue (static_cast<double> (px * 100.0f / (padWidth - 1.0f)), juce::sendNotification);
    padYSlider.setValue (static_cast<double> (py * 100.0f / (padHeight - 1.0f)), juce::sendNotification);
    repaint (padHitArea);
}

void GenericEditor::timerCallback()
{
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
void GenericEditor::selectNextPreset() { PresetMenu::selectNextPreset (presetBox); }
void GenericEditor::selectPreviousPreset() { PresetMenu::selectPreviousPreset (presetBox); }

bool GenericEditor::onPresetSelected (juce::ComboBox& box)
{
    return PresetMenu::onPresetSelected (audioProcessor, box, [this, &box] { savePresetAs (box); });
}

void GenericEditor::savePresetAs (juce::ComboBox& box)
{
    juce::String whyNot;
    auto chooser = PresetMenu::createSaveChooser (audioProcessor, whyNot);
    if (chooser == nullptr)
    {
        // No dialog will answer, so the box must not stay on "Save As...".
        selectCurrentPreset (box);
        showProblem (whyNot);
        return;
    }

    launchSaveChooser (std::move (chooser));
}

void GenericEditor::launchSaveChooser (std::unique_ptr<juce::FileChooser> chooser)
{
    // A dialog from an earlier Save As goes with this replacement.
    saveChooser = std::move (chooser);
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
    const auto result = PresetMenu::savePresetToFile (audioProcessor, presetBox, chooser.getResult());
    if (result.failed())
        showProblem (result.getErrorMessage());
}

void GenericEditor::showProblem (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", message);
}

//==============================================================================
void GenericEditor::selectPreviousAlgorithm (int i)
{
    auto& box = algorithmBoxes[i];
    int index = box.getSelectedItemIndex() - 1;
    if (index < 0)
        index = box.getNumItems() - 1;
    box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
}

void GenericEditor::selectNextAlgorithm (int i)
{
    auto& box = algorithmBoxes[i];
    int index = box.getSelectedItemIndex() + 1;
    if (index >= box.getNumItems())
        index = 0;
    box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
}

void GenericEditor::onBypassClicked() { repaint (wholeDesign); }
void GenericEditor::onMixLockClicked() { repaint (wholeDesign); }
void GenericEditor::onMonoInClicked() { audioProcessor.monoIn.store (monoInButton.getToggleState()); }
void GenericEditor::onPadSliderValueChanged() { repaint (wholeDesign); }

void GenericEditor::onPresetBoxChanged()
{
    if (onPresetSelected (presetBox))
        repaint (wholeDesign);
}

void GenericEditor::onPreviousPresetClicked() { selectPreviousPreset(); }
void GenericEditor::onNextPresetClicked() { selectNextPreset(); }
void GenericEditor::onSaveClicked() { savePresetAs (presetBox); }
void GenericEditor::onPreviousAlgorithmClicked (int i) { selectPreviousAlgorithm (i); }
void GenericEditor::onNextAlgorithmClicked (int i) { selectNextAlgorithm (i); }
void GenericEditor::onRandomClicked() { audioProcessor.engine.controls.randomizeParameters(); }
void GenericEditor::onSaveChooserResult (const juce::FileChooser& chooser) { savePresetToFile (chooser); }
