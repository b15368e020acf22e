/*
 * Builds and runs the tab where the player sets resolution, lighting, shadows and other graphics
 * choices. Widgets are filled from the user settings and hold the choices until a save copies them
 * back; gamma alone is shown on the window as soon as it is picked. A table of label and control
 * pairs drives layout, texts, hovering and drawing. A changed resolution or window mode is applied
 * first and stored only after the player confirms it in a timed message box. Until then the
 * settings still hold the old mode, which is what a refusal or a timeout restores.
 */
#include "menu/options/menu_state_options_graphics.h"

#include <algorithm>

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/options/menu_state_graphic_info.h"
#include "menu/options/option_values.h"
#include "platform/common/display_queries.h"
#include "platform/sdl/window_gl.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::PlatformCommon::VideoModeInfo;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The constructor hands the same name to each widget, and the custom properties and font reloads
// look components up by a container name, so a new widget has to use it too.
const char *const container = "Options_Graphics";
// The list entry for an unlimited number. It is not a number itself, so saveConfig turns it into
// -1 instead of parsing it.
const char *const infinity = "\xE2\x88\x9E";
// The order is a contract: fillLists selects by these positions and saveConfig casts the position
// to ShadowMode, so a key that moves here must move in both.
const char *const shadowKeys[] = {"Disabled2", "Projected", "ShadowMapping"};
// The stored words, in the same order as the three texts fillLists puts into the selection list.
// saveConfig uses the list's index to pick one, so index 1 writes "color".
const char *const selectionTypes[] = {"selectbuf", "color", "frustum"};

// Looks the texts up on each call, so reloadUI gets them in the language that is current by then.
std::vector<std::string> shadowTexts() {
    std::vector<std::string> items;
    for (const char *key : shadowKeys) items.push_back(Lang::getInstance().getString(key));
    return items;
}

// Appends without clearing first; a second call on the same list would add its items after the old
// ones. To replace items, reloadUI uses setItems instead.
void fill(GraphicListBox &list, const std::vector<std::string> &items) {
    for (const std::string &item : items) list.pushBackItem(item, "");
}

// The text a stored float shows: two decimals, with values at or below 0
// shown as 1.00.
std::string storedFloatText(const char *key) {
    const float value = Config::getInstance().getFloat(key, "1.0");
    return OptionValues::twoDecimals(value <= 0.0f ? 1.0f : value);
}

}  // namespace

// The row table stores the addresses of member widgets, so the rows are valid only as long as this
// object stays where it is. Table order is the order on screen from top to bottom. The rain row
// lists just the menu box; checkBoxRainEffect is in no row and is placed, hovered and drawn by
// separate lines.
MenuStateOptionsGraphics::MenuStateOptionsGraphics(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : OptionScreen(program, mainMenu, parentStateSlot, container, tabVideo),
      buttonAutoConfig(container, "buttonAutoConfig"),
      buttonVideoInfo(container, "buttonVideoInfo"),
      labelShadows(container, "labelShadows"),
      listBoxShadows(container, "listBoxShadows"),
      labelFilter(container, "labelFilter"),
      listBoxFilter(container, "listBoxFilter"),
      labelFilterMaxAnisotropy(container, "labelFilterMaxAnisotropy"),
      listBoxFilterMaxAnisotropy(container, "listBoxFilterMaxAnisotropy"),
      labelTextures3D(container, "labelTextures3D"),
      checkBoxTextures3D(container, "checkBoxTextures3D"),
      labelLights(container, "labelLights"),
      listBoxLights(container, "listBoxLights"),
      labelUnitParticles(container, "labelUnitParticles"),
      checkBoxUnitParticles(container, "checkBoxUnitParticles"),
      labelTilesetParticles(container, "labelTilesetParticles"),
      checkBoxTilesetParticles(container, "checkBoxTilesetParticles"),
      labelAnimatedTilesetObjects(container, "labelAnimatedTilesetObjects"),
      listBoxAnimatedTilesetObjects(container, "listBoxAnimatedTilesetObjects"),
      labelScreenModes(container, "labelScreenModes"),
      listBoxScreenModes(container, "listBoxScreenModes"),
      labelFullscreenWindowed(container, "labelFullscreenWindowed"),
      checkBoxFullscreenWindowed(container, "checkBoxFullscreenWindowed"),
      labelMapPreview(container, "labelMapPreview"),
      checkBoxMapPreview(container, "checkBoxMapPreview"),
      labelEnableTextureCompression(container, "labelEnableTextureCompression"),
      checkBoxEnableTextureCompression(container, "checkBoxEnableTextureCompression"),
      labelRainEffect(container, "labelRainEffect"),
      labelRainEffectSeparator(container, "labelRainEffectSeparator"),
      checkBoxRainEffect(container, "checkBoxRainEffect"),
      checkBoxRainEffectMenu(container, "checkBoxRainEffectMenu"),
      labelGammaCorrection(container, "labelGammaCorrection"),
      listBoxGammaCorrection(container, "listBoxGammaCorrection"),
      labelShadowIntensity(container, "labelShadowIntensity"),
      listBoxShadowIntensity(container, "listBoxShadowIntensity"),
      labelShadowTextureSize(container, "labelShadowTextureSize"),
      listBoxShadowTextureSize(container, "listBoxShadowTextureSize"),
      labelVideos(container, "labelVideos"),
      checkBoxVideos(container, "checkBoxVideos"),
      labelSelectionType(container, "labelSelectionType"),
      listBoxSelectionType(container, "listBoxSelectionType"),
      videoModeChangedTime(std::chrono::steady_clock::now()),
      rows{{&labelScreenModes, "Resolution", &listBoxScreenModes, 200},
           {&labelFullscreenWindowed, "Windowed", &checkBoxFullscreenWindowed, 22},
           {&labelGammaCorrection, "GammaCorrection", &listBoxGammaCorrection, 200},
           {&labelFilter, "Filter", &listBoxFilter, 200},
           {&labelFilterMaxAnisotropy, "FilterMaxAnisotropy", &listBoxFilterMaxAnisotropy, 200},
           {&labelSelectionType, "SelectionType", &listBoxSelectionType, 250},
           {&labelShadows, "Shadows", &listBoxShadows, 250},
           {&labelShadowTextureSize, "ShadowTextureSize", &listBoxShadowTextureSize, 200},
           {&labelShadowIntensity, "ShadowIntensity", &listBoxShadowIntensity, 200},
           {&labelTextures3D, "Textures3D", &checkBoxTextures3D, 22},
           {&labelLights, "MaxLights", &listBoxLights, 80},
           {&labelUnitParticles, "ShowUnitParticles", &checkBoxUnitParticles, 22},
           {&labelTilesetParticles, "ShowTilesetParticles", &checkBoxTilesetParticles, 22},
           {&labelAnimatedTilesetObjects, "AnimatedTilesetObjects", &listBoxAnimatedTilesetObjects, 80},
           {&labelMapPreview, "ShowMapPreview", &checkBoxMapPreview, 22},
           {&labelEnableTextureCompression, "EnableTextureCompression", &checkBoxEnableTextureCompression, 22},
           {&labelRainEffect, "RainEffectMenuGame", &checkBoxRainEffectMenu, 22},
           {&labelVideos, "EnableVideos", &checkBoxVideos, 22}} {
    // Filling the lists reads many settings, and a failure in any of these steps goes to
    // failLoading with the name of this function.
    try {
        build();
    } catch (const std::exception &error) {
        failLoading(error, __FUNCTION__);
    }
}

// The order matters: the video modes must be known before fillLists looks for the stored one, and
// labelRainEffect must be placed before its neighbours. Custom properties come last, after the
// default positions and texts are set.
void MenuStateOptionsGraphics::build() {
    // Without a display videoModes stays empty, and the resolution list then holds just the stored
    // mode.
    if (!Shared::Util::headlessMode) Shared::PlatformCommon::getFullscreenVideoModes(videoModes);
    initFrame();
    initRows();
    fillLists();
    buttonAutoConfig.init(400, 50, 175, 22);
    buttonVideoInfo.init(585, 50, 175, 22);
    setTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

// Rows start at 650 and step down by 30, so the eighteenth and last one lands at 650 - 17 * 30 =
// 140, above the two buttons at 50. One more row would fit at 110.
void MenuStateOptionsGraphics::initRows() {
    int y = 650;
    for (const Row &row : rows) {
        row.label->init(100, y);
        // The row's width counts for lists only; check boxes are 22 by 22 whatever the table says.
        if (auto *list = dynamic_cast<GraphicListBox *>(row.control)) {
            list->init(400, y, row.width, 22);
        } else {
            row.control->init(400, y, 22, 22);
        }
        y -= 30;
    }
    // The rain row holds two boxes: the menu box spans 400 to 422, the slash starts at 430 and the
    // game box at 442. The height is read from the label, which the loop has already placed.
    labelRainEffectSeparator.init(430, labelRainEffect.getY());
    labelRainEffectSeparator.setText("/");
    checkBoxRainEffect.init(442, labelRainEffect.getY(), 22, 22);
}

// Must have the same form as VideoModeInfo::getText(), because findMode and the click on Ok
// compare the two as plain text. A width of 1024, a height of 768 and 32 colour bits give
// "1024x768-32".
std::string MenuStateOptionsGraphics::storedModeText() {
    const Config &config = Config::getInstance();
    return config.getString("ScreenWidth") + "x" + config.getString("ScreenHeight") + "-" +
           std::to_string(config.getInt("ColorBits"));
}

// The result points into videoModes, so it holds only while that vector is not changed. Null means
// that the text names no detected mode.
const VideoModeInfo *MenuStateOptionsGraphics::findMode(const std::string &modeText) const {
    for (const VideoModeInfo &mode : videoModes) {
        if (mode.getText() == modeText) return &mode;
    }
    return nullptr;
}

void MenuStateOptionsGraphics::fillLists() {
    const Config &config = Config::getInstance();
    const std::string current = storedModeText();
    for (const VideoModeInfo &mode : videoModes) listBoxScreenModes.pushBackItem(mode.getText(), "");
    // A stored mode that was not detected still gets an entry, so there is something to select.
    // Choosing it makes findMode return null in saveConfig, which then leaves the stored size as
    // it is.
    if (findMode(current) == nullptr) listBoxScreenModes.pushBackItem(current, "");
    listBoxScreenModes.setSelectedItem(current, true);
    checkBoxFullscreenWindowed.setValue(config.getBool("Windowed"));

    // A stored value off the lists' grid is offered as it is, so that a Save
    // does not overwrite it with another.
    const std::string gamma = storedFloatText("GammaValue");
    fill(listBoxGammaCorrection, OptionValues::withValueKept(OptionValues::gammaItems(), gamma));
    listBoxGammaCorrection.setSelectedItem(gamma, false);
    fill(listBoxFilter, {"Bilinear", "Trilinear"});
    listBoxFilter.setSelectedItem(config.getString("Filter"), true);
    fill(listBoxFilterMaxAnisotropy, {"1", "2", "4", "8", "16"});
    listBoxFilterMaxAnisotropy.setSelectedItem(config.getString("FilterMaxAnisotropy", "1"), true);
    // These texts are for display only; the position carries the meaning and must match
    // selectionTypes.
    fill(listBoxSelectionType, {"SelectBuffer (nvidia)", "ColorPicking (default)", "FrustumPicking (bad)"});
    const std::string selection = Shared::Util::toLowerCase(config.getString("SelectionType", "color"));
    // Case does not matter here, so "Color" selects 1. A missing key counts as "color", and an
    // unknown word selects 0 just as "selectbuf" does.
    listBoxSelectionType.setSelectedItemIndex(selection == "color" ? 1 : selection == "frustum" ? 2 : 0, true);
    fill(listBoxShadows, shadowTexts());
    const std::string shadows = config.getString("Shadows");
    // Unlike the selection type, this comparison is exact in case: "Projected" gives 1,
    // "ShadowMapping" gives 2 and anything else gives 0.
    listBoxShadows.setSelectedItemIndex(shadows == "Projected" ? 1 : shadows == "ShadowMapping" ? 2 : 0, true);
    fill(listBoxShadowTextureSize, {"256", "512", "1024"});
    // Entry 1, "512", is chosen first as the starting point, before the stored size is looked up.
    listBoxShadowTextureSize.setSelectedItemIndex(1, true);
    listBoxShadowTextureSize.setSelectedItem(std::to_string(config.getInt("ShadowTextureSize", "512")), false);
    const std::string intensity = storedFloatText("ShadowIntensity");
    fill(listBoxShadowIntensity, OptionValues::withValueKept(OptionValues::gammaItems(), intensity));
    listBoxShadowIntensity.setSelectedItem(intensity, false);
    checkBoxTextures3D.setValue(config.getBool("Textures3D"));
    fill(listBoxLights, {"1", "2", "3", "4", "5", "6", "7", "8"});
    // The index is one less than the number of lights and is clamped to the eight entries: a
    // stored 0 shows "1", 5 shows "5" and 12 shows "8". saveConfig adds the one back.
    listBoxLights.setSelectedItemIndex(std::min(std::max(config.getInt("MaxLights") - 1, 0), 7), true);
    checkBoxUnitParticles.setValue(config.getBool("UnitParticles", "true"));
    checkBoxTilesetParticles.setValue(config.getBool("TilesetParticles", "true"));
    fill(listBoxAnimatedTilesetObjects, {"0", "10", "25", "50", "100", "300", "500", infinity});
    // The unlimited entry is chosen first because its stored form, -1, is not the text of any item
    // and cannot be found by the next line.
    listBoxAnimatedTilesetObjects.setSelectedItem(infinity, true);
    listBoxAnimatedTilesetObjects.setSelectedItem(config.getString("AnimatedTilesetObjects", "-1"), false);
    checkBoxMapPreview.setValue(config.getBool("MapPreview", "true"));
    checkBoxEnableTextureCompression.setValue(config.getBool("EnableTextureCompression", "false"));
    checkBoxRainEffectMenu.setValue(config.getBool("RainEffectMenu", "true"));
    checkBoxRainEffect.setValue(config.getBool("RainEffect", "true"));
    checkBoxVideos.setValue(config.getBool("EnableVideos", "true"));
}

// Touches labels and button captions only, so reloadUI can call it again without losing what the
// player has chosen.
void MenuStateOptionsGraphics::setTexts() {
    for (const Row &row : rows) row.label->setText(text(row.textKey));
    buttonAutoConfig.setText(text("AutoConfig"));
    buttonVideoInfo.setText(text("VideoInfo"));
}

void MenuStateOptionsGraphics::handleClick(int x, int y) {
    // While the box is open it takes every click, so no setting can change between trying a mode
    // and confirming it.
    if (mainMessageBox.getEnabled()) {
        clickMessageBox(x, y);
        return;
    }
    if (buttonOk.mouseClick(x, y)) {
        playClick();
        // The window has to be rebuilt only if the mode or the windowed flag differs from what is
        // stored. Otherwise Ok saves at once, with no confirmation.
        const bool windowedChanged = Config::getInstance().getBool("Windowed") != checkBoxFullscreenWindowed.getValue();
        if (storedModeText() == listBoxScreenModes.getSelectedItem() && !windowedChanged) {
            saveConfig();
        } else {
            changeVideoMode();
        }
        return;
    }
    if (buttonReturn.mouseClick(x, y)) {
        const Config &config = Config::getInstance();
        // Picking a gamma has already changed the window, so leaving by Return puts the stored
        // value back. The comparison is between texts: a stored "1.0" differs from the entry
        // "1.00", and the stored gamma is then simply applied once more.
        if (config.getString("GammaValue", "1.0") != listBoxGammaCorrection.getSelectedItem() && program != nullptr &&
            program->getWindow() != nullptr) {
            const float gamma = config.getFloat("GammaValue", "1.0");
            // A stored gamma of 0 is replaced by the neutral 1.0.
            program->getWindow()->setGamma(gamma == 0.0f ? 1.0f : gamma);
        }
        returnToTopMenu();
        return;
    }
    const Tab tab = tabAt(x, y);
    // tabCount is the answer for a click that hit no tab.
    if (tab != tabCount) {
        openTab(tab, parentStateSlot);
        return;
    }
    if (buttonAutoConfig.mouseClick(x, y)) {
        playClick();
        Renderer::getInstance().autoConfig();
        // A new screen is built so that its widgets are filled from the settings again; choices
        // not yet saved are dropped. The return follows directly, and no member is used after the
        // new state has been handed over.
        mainMenu->setState(new MenuStateOptionsGraphics(program, mainMenu, parentStateSlot));
        return;
    }
    if (buttonVideoInfo.mouseClick(x, y)) {
        playClick();
        mainMenu->setState(new MenuStateGraphicInfo(program, mainMenu));
        return;
    }
    clickControls(x, y);
}

// The first control that takes the click ends the search. Apart from gamma, a click changes
// nothing but the widget itself.
void MenuStateOptionsGraphics::clickControls(int x, int y) {
    for (GraphicListBox *list : {&listBoxSelectionType, &listBoxShadows, &listBoxAnimatedTilesetObjects,
                                 &listBoxShadowTextureSize, &listBoxShadowIntensity, &listBoxFilter,
                                 &listBoxFilterMaxAnisotropy}) {
        if (list->mouseClick(x, y, "")) return;
    }
    if (listBoxGammaCorrection.mouseClick(x, y, "")) {
        const float gamma = Shared::Util::parseFloat(listBoxGammaCorrection.getSelectedItem());
        // A text that parses to 0 is not sent to the window, which then keeps its present gamma.
        if (gamma != 0.0f && program != nullptr && program->getWindow() != nullptr) {
            program->getWindow()->setGamma(gamma);
        }
        return;
    }
    for (GraphicCheckBox *box : {&checkBoxTextures3D, &checkBoxUnitParticles, &checkBoxTilesetParticles,
                                 &checkBoxMapPreview}) {
        if (box->mouseClick(x, y)) return;
    }
    for (GraphicListBox *list : {&listBoxLights, &listBoxScreenModes}) {
        if (list->mouseClick(x, y, "")) return;
    }
    for (GraphicCheckBox *box : {&checkBoxFullscreenWindowed, &checkBoxEnableTextureCompression,
                                 &checkBoxRainEffect, &checkBoxRainEffectMenu, &checkBoxVideos}) {
        if (box->mouseClick(x, y)) return;
    }
}

// Reached directly from Ok when the mode is unchanged, or from the confirmation box once the
// player has accepted the new one. It must not run earlier, since revertScreenMode reads the old
// mode from these same keys.
void MenuStateOptionsGraphics::saveConfig() {
    Config &config = Config::getInstance();
    const int selection = listBoxSelectionType.getSelectedItemIndex();
    // An index outside the three entries, such as -1 for no selection, falls back to 1, "color".
    config.setString("SelectionType", selectionTypes[selection >= 0 && selection < 3 ? selection : 1]);
    // The index is clamped to 0 to 2 before the cast, so a missing selection counts as the first
    // shadow mode.
    config.setString("Shadows", Renderer::shadowsToStr(static_cast<ShadowMode>(
                                    std::min(std::max(listBoxShadows.getSelectedItemIndex(), 0), 2))));
    config.setInt("ShadowTextureSize", Shared::Util::parseInt(listBoxShadowTextureSize.getSelectedItem()));
    config.setBool("Windowed", checkBoxFullscreenWindowed.getValue());
    config.setString("Filter", listBoxFilter.getSelectedItem());
    config.setInt("FilterMaxAnisotropy", Shared::Util::parseInt(listBoxFilterMaxAnisotropy.getSelectedItem()));
    config.setFloat("GammaValue", Shared::Util::parseFloat(listBoxGammaCorrection.getSelectedItem()));
    config.setFloat("ShadowIntensity", Shared::Util::parseFloat(listBoxShadowIntensity.getSelectedItem()));
    config.setBool("Textures3D", checkBoxTextures3D.getValue());
    config.setBool("UnitParticles", checkBoxUnitParticles.getValue());
    config.setBool("TilesetParticles", checkBoxTilesetParticles.getValue());
    config.setBool("MapPreview", checkBoxMapPreview.getValue());
    config.setInt("MaxLights", listBoxLights.getSelectedItemIndex() + 1);
    const std::string animated = listBoxAnimatedTilesetObjects.getSelectedItem();
    config.setInt("AnimatedTilesetObjects", animated == infinity ? -1 : Shared::Util::parseInt(animated));
    config.setBool("RainEffect", checkBoxRainEffect.getValue());
    config.setBool("RainEffectMenu", checkBoxRainEffectMenu.getValue());
    config.setBool("EnableTextureCompression", checkBoxEnableTextureCompression.getValue());
    config.setBool("EnableVideos", checkBoxVideos.getValue());
    // Width, height and colour depth are written together from one detected mode or not at all, so
    // the stored three always belong together.
    if (const VideoModeInfo *mode = findMode(listBoxScreenModes.getSelectedItem())) {
        config.setInt("ScreenWidth", mode->width);
        config.setInt("ScreenHeight", mode->height);
        config.setInt("ColorBits", mode->depth);
    }
    config.save();
    // Comes after all the keys are set, so the renderer does not load a mixture of old and new
    // values.
    Renderer::getInstance().loadConfig();
    reportSaved();
}

// ---- The mode change and its confirmation ----

bool MenuStateOptionsGraphics::applyMode(int width, int height, bool windowed, int colorBits, float gamma) {
    // Having no window counts as a failed change. The caller has to deal with a false result, as
    // nothing is shown to the player from here.
    Shared::Platform::WindowGl *window = program != nullptr ? program->getWindow() : nullptr;
    if (window == nullptr) return false;
    const Config &config = Config::getInstance();
    Shared::Platform::Window::setFullscreenFlag(!windowed);
    bool changed = false;
    // An exception from the window is logged and becomes a plain false, so callers have one kind
    // of failure to handle for the change itself.
    try {
        changed = window->ChangeVideoMode(true, width, height, !windowed, colorBits, config.getInt("DepthBits"),
                                          config.getInt("StencilBits"),
                                          config.getBool("HardwareAcceleration", "false"),
                                          config.getBool("FullScreenAntiAliasing", "false"), gamma);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] video mode %dx%d failed: %s\n",
                                 __FILE__, __FUNCTION__, __LINE__, width, height, error.what());
    }
    // Runs after a failed change as well. The sizes come from the window, not from the requested
    // width and height, so the menu is laid out for what is really there.
    Metrics::getInstance().reload(window->getClientWidth(), window->getClientHeight());
    mainMenu->init();
    return changed;
}

// Tries the chosen mode without writing any setting. The gamma of the list is passed along, so the
// player judges the mode with the gamma that would be saved.
void MenuStateOptionsGraphics::changeVideoMode() {
    const VideoModeInfo *mode = findMode(listBoxScreenModes.getSelectedItem());
    if (mode == nullptr) mode = findMode(storedModeText());
    // Stops here when there is no mode, before its width and height are read.
    if (mode == nullptr) throw Shared::Platform::talvor_runtime_error("selectedMode == NULL");
    const bool windowed = checkBoxFullscreenWindowed.getValue();
    if (!applyMode(mode->width, mode->height, windowed, mode->depth,
                   Shared::Util::parseFloat(listBoxGammaCorrection.getSelectedItem()))) {
        // Confirming a mode the window never took would store it: the old
        // one comes back at once instead.
        revertScreenMode();
        showMainMessageBox(text("VideoModeChangeFailed"), text("Notice"));
        return;
    }
    // From here update counts down and clickMessageBox treats the buttons as an answer; in mode 0
    // the same box is a plain notice.
    messageBoxMode = 1;
    mainMessageBox.init2(text("Ok"), text("Cancel"));
    // Taken after the mode switch, so a slow switch does not use up the player's time to answer.
    videoModeChangedTime = std::chrono::steady_clock::now();
    showMainMessageBox(text("ResolutionChanged"), text("Notice"));
}

// Brings the shared box back to its single Ok button for later notices. It also closes the box, so
// it has to run before anything that may open it again.
void MenuStateOptionsGraphics::endConfirmation() {
    messageBoxMode = 0;
    mainMessageBox.setEnabled(false);
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(false);
}

void MenuStateOptionsGraphics::clickMessageBox(int x, int y) {
    int button = -1;
    // A click beside the buttons is ignored and the box stays open.
    if (!mainMessageBox.mouseClick(x, y, button)) return;
    playClick();
    if (messageBoxMode != 1) {
        mainMessageBox.setEnabled(false);
        return;
    }
    // The confirmation ends before the answer is carried out, so an exception from saving or
    // reverting cannot leave the countdown running.
    endConfirmation();
    // Button 0 is Ok and keeps the mode; any other button goes back to the stored one.
    if (button == 0) {
        saveConfig();
    } else {
        revertScreenMode();
    }
}

void MenuStateOptionsGraphics::update() {
    console.update();
    if (!mainMessageBox.getEnabled() || messageBoxMode != 1) return;
    const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                               videoModeChangedTime)
                                  .count();
    // Elapsed time is cut to whole seconds and the limit itself still counts. With a limit of 10,
    // the button would go from "(10)" to "(0)" and the mode would be reverted once 11 seconds have
    // passed.
    if (elapsed <= confirmSeconds) {
        if (GraphicButton *ok = mainMessageBox.getButton(0)) {
            ok->setText(text("Ok") + " (" + std::to_string(confirmSeconds - elapsed) + ")");
        }
        return;
    }
    // With messageBoxMode back at 0, a revert that throws is reported once and not tried again at
    // the next update. It also has to come before showError, because it closes the box.
    endConfirmation();
    try {
        revertScreenMode();
    } catch (const std::exception &error) {
        showError(error);
    }
}

// Relies on the settings not having been written since the mode was tried. The widgets are set
// back along with the window, so a later Ok does not ask for the rejected mode again.
void MenuStateOptionsGraphics::revertScreenMode() {
    const Config &config = Config::getInstance();
    const bool windowed = config.getBool("Windowed");
    checkBoxFullscreenWindowed.setValue(windowed);
    // The stored mode has an entry in the list: fillLists adds it if it was not detected, and
    // saveConfig stores only modes found in videoModes.
    listBoxScreenModes.setSelectedItem(storedModeText(), true);
    applyMode(config.getInt("ScreenWidth"), config.getInt("ScreenHeight"), windowed, config.getInt("ColorBits"),
              config.getFloat("GammaValue", "0.0"));
    if (program != nullptr && program->getWindow() != nullptr) {
        program->getWindow()->setText(config.getString("WindowTitle", "Talvor"));
    }
}

// ---- Input and drawing ----

void MenuStateOptionsGraphics::mouseMove(int x, int y, const void *) {
    moveOverFrame(x, y);
    buttonAutoConfig.mouseMove(x, y);
    buttonVideoInfo.mouseMove(x, y);
    // The base type of the controls is enough for hovering, so lists and check boxes need no
    // separate treatment here.
    for (const Row &row : rows) row.control->mouseMove(x, y);
    checkBoxRainEffect.mouseMove(x, y);
}

void MenuStateOptionsGraphics::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    // An open box replaces the whole form, in keeping with handleClick, which lets no click
    // through to it. The console and the program's own message box are drawn in either case.
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else {
        renderSaveAndReturn();
        renderTabs();
        renderer.renderButton(&buttonAutoConfig);
        renderer.renderButton(&buttonVideoInfo);
        for (const Row &row : rows) {
            renderer.renderLabelWithBackground(row.label);
            // The renderer has a separate call for each kind of widget, so the type is looked up
            // here. A control that is neither list nor check box would not be drawn.
            if (const auto *list = dynamic_cast<const GraphicListBox *>(row.control)) {
                renderer.renderListBox(list);
            } else if (const auto *box = dynamic_cast<const GraphicCheckBox *>(row.control)) {
                renderer.renderCheckBox(box);
            }
        }
        renderer.renderLabelWithBackground(&labelRainEffectSeparator);
        renderer.renderCheckBox(&checkBoxRainEffect);
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateOptionsGraphics::reloadUI() {
    const bool confirming = mainMessageBox.getEnabled() && messageBoxMode == 1;
    // During the confirmation the frame texts are left alone; update keeps writing the countdown
    // into the Ok button, in the new language from its next call.
    if (!confirming) setFrameTexts();
    setTexts();
    // Only the shadow modes have texts of the language; every list keeps
    // what the player chose, so that a Save after the change writes it.
    const int shadows = listBoxShadows.getSelectedItemIndex();
    // The old selected text may not exist in the new language, so the selection is carried over by
    // index, read before the items are replaced. The same index still means the same shadow mode.
    listBoxShadows.setItems(shadowTexts());
    listBoxShadows.setSelectedItemIndex(shadows, false);
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
