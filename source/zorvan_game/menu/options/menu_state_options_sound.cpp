/*
 * Lets the player choose a sound system and three volumes, and puts them into effect on Save. The
 * constructor's build fills the lists and selects the stored values; clicks change the lists
 * alone. saveSettings writes the lists to Config and then calls restartSound, which reads them
 * back from there, so the writes must come first. The sound system is shown translated but stored
 * under a fixed name, and the list index links the two.
 */
#include "menu/options/menu_state_options_sound.h"

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "platform/sdl/window_gl.h"
#include "menu/options/option_values.h"
#include "sound/sound_renderer.h"
#include "sound/str_sound.h"
#include "util/conversion.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

const char *const container = "Options_Sound";
// The names written to the configuration, indexed by list position. They stay untranslated, so
// that a file saved in one language can be read in another, and must keep the order of
// fillFactoryList.
const char *const factoryNames[] = {"None", "OpenAL"};

}  // namespace

MenuStateOptionsSound::MenuStateOptionsSound(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : OptionScreen(program, mainMenu, parentStateSlot, container, tabAudio),
      labelSoundFactory(container, "labelSoundFactory"),
      listBoxSoundFactory(container, "listBoxSoundFactory"),
      labelVolumeFx(container, "labelVolumeFx"),
      listBoxVolumeFx(container, "listBoxVolumeFx"),
      labelVolumeAmbient(container, "labelVolumeAmbient"),
      listBoxVolumeAmbient(container, "listBoxVolumeAmbient"),
      labelVolumeMusic(container, "labelVolumeMusic"),
      listBoxVolumeMusic(container, "listBoxVolumeMusic") {
    try {
        build();
    } catch (const std::exception &error) {
        failLoading(error, "Zorvan::Game::MenuStateOptionsSound::MenuStateOptionsSound");
    }
}

// Fills the factory list before selecting in it, since a selection needs its item to exist. A
// failure here ends in the constructor's catch.
void MenuStateOptionsSound::build() {
    initFrame();
    labelSoundFactory.init(100, 650);
    listBoxSoundFactory.init(400, 650, 175, 22);
    fillFactoryList();
    selectStoredFactory();
    const Config &config = Config::getInstance();
    struct Volume {
        GraphicLabel *label;
        GraphicListBox *list;
        const char *key;
    };
    const Volume volumes[] = {{&labelVolumeFx, &listBoxVolumeFx, "SoundVolumeFx"},
                              {&labelVolumeAmbient, &listBoxVolumeAmbient, "SoundVolumeAmbient"},
                              {&labelVolumeMusic, &listBoxVolumeMusic, "SoundVolumeMusic"}};
    int y = 620;
    // Three rows at y 620, 590 and 560. Each list gets its items before volumeItemFor turns the
    // stored number into the item to select.
    for (const Volume &volume : volumes) {
        volume.label->init(100, y);
        volume.list->init(400, y, 80, 22);
        for (const std::string &item : OptionValues::volumeItems()) volume.list->pushBackItem(item, "");
        volume.list->setSelectedItem(OptionValues::volumeItemFor(config.getInt(volume.key)), true);
        y -= 30;
    }
    setTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

// Position 0 is no sound and position 1 is OpenAL; saveSettings relies on these positions. "None"
// is translated, the library's name is not.
void MenuStateOptionsSound::fillFactoryList() {
    listBoxSoundFactory.setItems({text("None"), "OpenAL"});
}

// Selects the item for the stored name, which is the fixed name and not the shown one.
void MenuStateOptionsSound::selectStoredFactory() {
    std::string stored = Config::getInstance().getString("FactorySound");
    const std::string translated = text(stored);
    if (translated != "???" + stored + "???") stored = translated;
    listBoxSoundFactory.setSelectedItem(stored, true);
}

void MenuStateOptionsSound::setTexts() {
    labelSoundFactory.setText(text("SoundAndMusic2"));
    labelVolumeFx.setText(text("FxVolume"));
    labelVolumeAmbient.setText(text("AmbientVolume"));
    labelVolumeMusic.setText(text("MusicVolume"));
}

// An open message box takes the click first, then Save, then Return and the tabs, and last the
// lists, where the first one hit ends the search.
void MenuStateOptionsSound::handleClick(int x, int y) {
    if (clickClosesMainMessageBox(x, y)) return;
    if (buttonOk.mouseClick(x, y)) {
        playClick();
        saveSettings();
        return;
    }
    // The sound screen hands no slot on.
    if (clickReturnOrTab(x, y, nullptr)) return;
    for (GraphicListBox *list : {&listBoxSoundFactory, &listBoxVolumeFx, &listBoxVolumeAmbient, &listBoxVolumeMusic}) {
        if (list->mouseClick(x, y, "")) return;
    }
}

void MenuStateOptionsSound::saveSettings() {
    Config &config = Config::getInstance();
    // The index is used rather than the item's text, because the text depends on the language.
    const int factory = listBoxSoundFactory.getSelectedItemIndex();
    config.setString("FactorySound", factory == 0 || factory == 1 ? factoryNames[factory] : "");
    config.setString("SoundVolumeFx", listBoxVolumeFx.getSelectedItem());
    config.setString("SoundVolumeAmbient", listBoxVolumeAmbient.getSelectedItem());
    // The list holds percent and the music takes a fraction: "85" becomes 0.85.
    CoreData::getInstance().getMenuMusic()->setVolume(
        static_cast<float>(Shared::Util::parseInt(listBoxVolumeMusic.getSelectedItem())) / 100.0f);
    config.setString("SoundVolumeMusic", listBoxVolumeMusic.getSelectedItem());
    config.save();
    // Comes after the writes to Config, from which the music volume is read again.
    restartSound();
    Renderer::getInstance().loadConfig();
    reportSaved();
}

// Sets the sound renderer up again with the current configuration. The order counts: sounds are
// stopped, then the sound thread, and the thread starts again after init and loadConfig, so it
// does not run during the change. Without a program there is no thread to handle and init gets a
// null window.
void MenuStateOptionsSound::restartSound() {
    SoundRenderer &soundRenderer = SoundRenderer::getInstance();
    CoreData &coreData = CoreData::getInstance();
    soundRenderer.stopAllSounds(0);
    if (program != nullptr) program->stopSoundThread();
    soundRenderer.init(program != nullptr ? program->getWindow() : nullptr);
    soundRenderer.loadConfig();
    coreData.getMenuMusic()->setVolume(
        static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic")) / 100.0f);
    if (program != nullptr) program->startSoundThread();
    // stopAllSounds has ended the menu music too, so it is started again, unless the main menu has
    // a video.
    if (!coreData.hasMainMenuVideoFilename()) soundRenderer.playMusic(coreData.getMenuMusic());
}

void MenuStateOptionsSound::mouseMove(int x, int y, const void *) {
    moveOverFrame(x, y);
    for (GraphicListBox *list : {&listBoxSoundFactory, &listBoxVolumeFx, &listBoxVolumeAmbient, &listBoxVolumeMusic}) {
        list->mouseMove(x, y);
    }
}

// An open message box replaces the controls instead of lying over them; the console and the
// program's box are drawn in both cases.
void MenuStateOptionsSound::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else {
        renderSaveAndReturn();
        renderTabs();
        const GraphicLabel *labels[] = {&labelSoundFactory, &labelVolumeFx, &labelVolumeAmbient, &labelVolumeMusic};
        const GraphicListBox *lists[] = {&listBoxSoundFactory, &listBoxVolumeFx, &listBoxVolumeAmbient,
                                         &listBoxVolumeMusic};
        for (int row = 0; row < 4; ++row) {
            renderer.renderListBox(lists[row]);
            renderer.renderLabelWithBackground(labels[row]);
        }
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

// Translates the screen again. Volumes picked but not saved are kept, while the sound system goes
// back to the stored one.
void MenuStateOptionsSound::reloadUI() {
    setFrameTexts();
    setTexts();
    // The refill would leave "None" selected, and a Save then would switch
    // the sound off: the stored system is chosen again.
    fillFactoryList();
    // A stored name that matches no item is reported in the message box, so the remaining reload
    // still takes place.
    try {
        selectStoredFactory();
    } catch (const std::exception &error) {
        showError(error);
    }
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
