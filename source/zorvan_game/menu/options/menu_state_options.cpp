#include "menu/options/menu_state_options.h"

#include <vector>

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "menu/options/option_values.h"
#include "platform/posix/socket.h"
#include "util/headless_mode.h"

using Shared::Platform::Socket;

namespace Zorvan { namespace Game {

namespace {

const char *const container = "Options";
const char *const healthBarKeys[] = {"HealthbarsFactionDefault", "HealthbarsOff", "HealthbarsAlways",
                                     "HealthbarsIfNeeded", "HealthbarsSelected", "HealthbarsSelectedOrNeeded"};

std::vector<std::string> healthBarTexts() {
    std::vector<std::string> items;
    for (const char *key : healthBarKeys) items.push_back(Lang::getInstance().getString(key));
    return items;
}

void fillList(GraphicListBox &list, const std::vector<std::string> &items) {
    for (const std::string &item : items) list.pushBackItem(item, "");
}

}  // namespace

MenuStateOptions::MenuStateOptions(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : OptionScreen(program, mainMenu, parentStateSlot, container, tabMisc),
      labelLang(container, "labelLang"),
      listBoxLang(container, "listBoxLang"),
      labelPlayerName(container, "labelPlayerName"),
      labelPlayerNameLabel(container, "labelPlayerNameLabel"),
      labelFontSizeAdjustment(container, "labelFontSizeAdjustment"),
      listFontSizeAdjustment(container, "listFontSizeAdjustment"),
      labelScreenShotType(container, "labelScreenShotType"),
      listBoxScreenShotType(container, "listBoxScreenShotType"),
      labelDisableScreenshotConsoleText(container, "labelDisableScreenshotConsoleText"),
      checkBoxDisableScreenshotConsoleText(container, "checkBoxDisableScreenshotConsoleText"),
      labelMouseMoveScrollsWorld(container, "labelMouseMoveScrollsWorld"),
      checkBoxMouseMoveScrollsWorld(container, "checkBoxMouseMoveScrollsWorld"),
      labelCameraMoveSpeed(container, "labelCameraMoveSpeed"),
      listCameraMoveSpeed(container, "listCameraMoveSpeed"),
      labelVisibleHud(container, "labelVisibleHud"),
      checkBoxVisibleHud(container, "checkBoxVisibleHud"),
      labelHealthBars(container, "labelHealthBars"),
      listBoxHealthBars(container, "listBoxHealthBars"),
      labelTimeDisplay(container, "labelTimeDisplay"),
      checkBoxTimeDisplay(container, "checkBoxTimeDisplay"),
      labelChatStaysActive(container, "labelChatStaysActive"),
      checkBoxChatStaysActive(container, "checkBoxChatStaysActive"),
      labelLuaDisableSecuritySandbox(container, "labelLuaDisableSecuritySandbox"),
      checkBoxLuaDisableSecuritySandbox(container, "checkBoxLuaDisableSecuritySandbox"),
      luaMessageBox(container, "luaMessageBox") {
    try {
        build();
    } catch (const std::exception &error) {
        failLoading(error, __FUNCTION__);
    }
}

void MenuStateOptions::build() {
    initFrame();
    placeRows();
    fillLists();
    luaMessageBox.init2(text("Yes"), text("No"));
    luaMessageBox.setEnabled(false);
    setRowTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

void MenuStateOptions::placeRows() {
    struct Place {
        GraphicLabel *caption;
        GraphicComponent *control;
        int width;
    };
    const Place places[] = {
        {&labelLang, &listBoxLang, 375},
        {&labelPlayerNameLabel, nullptr, 0},
        {&labelFontSizeAdjustment, &listFontSizeAdjustment, 80},
        {&labelScreenShotType, &listBoxScreenShotType, 80},
        {&labelDisableScreenshotConsoleText, &checkBoxDisableScreenshotConsoleText, 22},
        {&labelMouseMoveScrollsWorld, &checkBoxMouseMoveScrollsWorld, 22},
        {&labelCameraMoveSpeed, &listCameraMoveSpeed, 80},
        {&labelVisibleHud, &checkBoxVisibleHud, 22},
        {&labelHealthBars, &listBoxHealthBars, 375},
        {&labelChatStaysActive, &checkBoxChatStaysActive, 22},
        {&labelTimeDisplay, &checkBoxTimeDisplay, 22},
        {&labelLuaDisableSecuritySandbox, &checkBoxLuaDisableSecuritySandbox, 22},
    };
    int y = 650;
    for (const Place &place : places) {
        place.caption->init(100, y);
        if (GraphicListBox *list = dynamic_cast<GraphicListBox *>(place.control)) {
            list->init(400, y, place.width, 22);
        } else if (place.control != nullptr) {
            place.control->init(400, y, 22, 22);
        }
        y -= 30;
    }
    labelPlayerName.init(400, 620);
    labelPlayerName.setEditable(true);
    labelPlayerName.setMaxEditWidth(16);
    labelPlayerName.setMaxEditRenderWidth(200);
    labelPlayerName.setRenderBackground(true);
    labelPlayerName.setFont(CoreData::getInstance().getMenuFontBig());
    labelPlayerName.setFont3D(CoreData::getInstance().getMenuFontBig3D());
}

void MenuStateOptions::fillLists() {
    Config &config = Config::getInstance();
    Lang &lang = Lang::getInstance();
    discoveredLanguages = lang.getDiscoveredLanguageList();
    std::vector<std::string> languageItems;
    for (const auto &language : discoveredLanguages) languageItems.push_back(language.first + "-" + language.second);
    listBoxLang.setItems(languageItems);
    std::pair<std::string, std::string> shown = lang.getNativeNameOfLanguage(config.getString("Lang"));
    if (shown.first.empty() && shown.second.empty()) {
        shown = lang.getNativeNameOfLanguage(Lang::getDefaultLanguage());
    }
    listBoxLang.setSelectedItem(shown.second + "-" + shown.first, true);

    labelPlayerName.setText(config.getString("NetPlayerName", Socket::getHostName().c_str()));

    fillList(listFontSizeAdjustment, OptionValues::fontSizeItems());
    listFontSizeAdjustment.setSelectedItem(std::to_string(config.getInt("FontSizeAdjustment")), true);
    fillList(listBoxScreenShotType, {"bmp", "jpg", "png", "tga"});
    listBoxScreenShotType.setSelectedItem(config.getString("ScreenShotFileType", "jpg"), true);
    checkBoxDisableScreenshotConsoleText.setValue(!config.getBool("DisableScreenshotConsoleText", "false"));
    checkBoxMouseMoveScrollsWorld.setValue(config.getBool("MouseMoveScrollsWorld", "true"));
    fillList(listCameraMoveSpeed, OptionValues::cameraSpeedItems());
    listCameraMoveSpeed.setSelectedItem(std::to_string(static_cast<int>(config.getFloat("CameraMoveSpeed", "15"))),
                                        true);
    checkBoxVisibleHud.setValue(config.getBool("VisibleHud", "true"));
    fillList(listBoxHealthBars, healthBarTexts());
    listBoxHealthBars.setSelectedItemIndex(OptionValues::healthBarIndexFor(config.getInt("HealthBarMode", "4")), true);
    checkBoxChatStaysActive.setValue(config.getBool("ChatStaysActive", "false"));
    checkBoxTimeDisplay.setValue(config.getBool("TimeDisplay", "true"));
    checkBoxLuaDisableSecuritySandbox.setValue(config.getBool("DisableLuaSandbox", "false"));
}

void MenuStateOptions::setRowTexts() {
    const Row rows[] = {
        {&labelLang, "Language"},
        {&labelPlayerNameLabel, "Playername"},
        {&labelFontSizeAdjustment, "FontSizeAdjustment"},
        {&labelScreenShotType, "ScreenShotFileType"},
        {&labelDisableScreenshotConsoleText, "ScreenShotConsoleText"},
        {&labelMouseMoveScrollsWorld, "MouseScrollsWorld"},
        {&labelCameraMoveSpeed, "CameraMoveSpeed"},
        {&labelVisibleHud, "VisibleHUD"},
        {&labelHealthBars, "Healthbar"},
        {&labelChatStaysActive, "ChatStaysActive"},
        {&labelTimeDisplay, "TimeDisplay"},
        {&labelLuaDisableSecuritySandbox, "LuaDisableSecuritySandbox"},
    };
    for (const Row &row : rows) row.caption->setText(text(row.textKey));
}

void MenuStateOptions::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    try {
        handleClick(x, y);
    } catch (const std::exception &error) {
        messageBoxMode = 0;
        showError(error);
    }
}

bool MenuStateOptions::handleMessageBoxes(int x, int y) {
    int button = -1;
    if (mainMessageBox.getEnabled()) {
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClick();
            mainMessageBox.setEnabled(false);
            if (messageBoxMode == 1) {
                messageBoxMode = 0;
                saveConfig();
                mainMenu->setState(new MenuStateRoot(program, mainMenu));
            }
        }
        return true;
    }
    if (luaMessageBox.getEnabled()) {
        if (luaMessageBox.mouseClick(x, y, button)) {
            playClick();
            checkBoxLuaDisableSecuritySandbox.setValue(button == 0 && luaMessageBoxMode == 1);
            luaMessageBox.setEnabled(false);
        }
        return true;
    }
    return false;
}

void MenuStateOptions::handleClick(int x, int y) {
    if (handleMessageBoxes(x, y)) return;
    if (checkBoxLuaDisableSecuritySandbox.mouseClick(x, y)) {
        if (checkBoxLuaDisableSecuritySandbox.getValue()) {
            // Turning the sandbox off is asked first; the box is ticked only
            // by the question's "Yes".
            checkBoxLuaDisableSecuritySandbox.setValue(false);
            luaMessageBoxMode = 1;
            showMessageBox(luaMessageBox, text("LuaDisableSecuritySandboxWarning"), text("Question"), false);
        }
        return;
    }
    if (buttonOk.mouseClick(x, y)) {
        playClick();
        if (Config::getInstance().getString("FontSizeAdjustment") != listFontSizeAdjustment.getSelectedItem()) {
            messageBoxMode = 1;
            showMainMessageBox(text("RestartNeeded"), text("FontSizeAdjustmentChanged"));
            return;
        }
        saveConfig();
        reloadUI();
        return;
    }
    if (buttonReturn.mouseClick(x, y)) {
        returnToTopMenu();
        return;
    }
    const Tab tab = tabAt(x, y);
    if (tab != tabCount) {
        openTab(tab, parentStateSlot);
        return;
    }
    if (labelPlayerName.getEnabled() && labelPlayerName.getVisible() && labelPlayerName.mouseClick(x, y)) {
        if (activeInputLabel != &labelPlayerName) setActiveInputLabel(&labelPlayerName);
        return;
    }
    clickSettings(x, y);
}

void MenuStateOptions::clickSettings(int x, int y) {
    for (GraphicListBox *list : {&listBoxLang, &listFontSizeAdjustment, &listBoxScreenShotType}) {
        if (list->mouseClick(x, y, "")) return;
    }
    for (GraphicCheckBox *box : {&checkBoxDisableScreenshotConsoleText, &checkBoxMouseMoveScrollsWorld}) {
        if (box->mouseClick(x, y)) return;
    }
    if (listCameraMoveSpeed.mouseClick(x, y, "")) return;
    if (checkBoxVisibleHud.mouseClick(x, y)) return;
    if (listBoxHealthBars.mouseClick(x, y, "")) return;
    for (GraphicCheckBox *box : {&checkBoxChatStaysActive, &checkBoxTimeDisplay}) {
        if (box->mouseClick(x, y)) return;
    }
}

void MenuStateOptions::setActiveInputLabel(GraphicLabel *label) { switchActiveInputLabel(label, &activeInputLabel); }

void MenuStateOptions::saveConfig() {
    Config &config = Config::getInstance();
    setActiveInputLabel(nullptr);
    if (!labelPlayerName.getText().empty()) config.setString("NetPlayerName", labelPlayerName.getText());
    const int languageIndex = listBoxLang.getSelectedItemIndex();
    auto language = discoveredLanguages.begin();
    for (int i = 0; i < languageIndex && language != discoveredLanguages.end(); ++i) ++language;
    if (language != discoveredLanguages.end()) config.setString("Lang", language->first);
    Lang::getInstance().loadLanguage(config.getString("Lang"), true, false);
    config.setString("FontSizeAdjustment", listFontSizeAdjustment.getSelectedItem());
    config.setString("ScreenShotFileType", listBoxScreenShotType.getSelectedItem());
    config.setBool("DisableScreenshotConsoleText", !checkBoxDisableScreenshotConsoleText.getValue());
    config.setBool("MouseMoveScrollsWorld", checkBoxMouseMoveScrollsWorld.getValue());
    config.setString("CameraMoveSpeed", listCameraMoveSpeed.getSelectedItem());
    config.setInt("HealthBarMode", OptionValues::healthBarModeAt(listBoxHealthBars.getSelectedItemIndex()));
    config.setBool("VisibleHud", checkBoxVisibleHud.getValue());
    config.setBool("ChatStaysActive", checkBoxChatStaysActive.getValue());
    config.setBool("TimeDisplay", checkBoxTimeDisplay.getValue());
    // Only stored: the sandbox switch of this run stays the one start-up
    // took from the stored value, with its warning in the log.
    config.setBool("DisableLuaSandbox", checkBoxLuaDisableSecuritySandbox.getValue());
    config.save();
    Renderer::getInstance().loadConfig();
    reportSaved();
}

bool MenuStateOptions::textInput(const std::string &typed) {
    if (activeInputLabel != &labelPlayerName) return false;
    return editLabelTextInput(typed, &activeInputLabel);
}

void MenuStateOptions::keyDown(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) editLabelKeyDown(key, &activeInputLabel);
}

void MenuStateOptions::keyPress(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        editLabelKeyPress(key, &activeInputLabel);
        return;
    }
    handleLayoutSaveKey(key);
}

void MenuStateOptions::mouseMove(int x, int y, const void *) {
    if (luaMessageBox.getEnabled()) luaMessageBox.mouseMove(x, y);
    moveOverFrame(x, y);
    for (GraphicListBox *list :
         {&listBoxLang, &listFontSizeAdjustment, &listBoxScreenShotType, &listCameraMoveSpeed, &listBoxHealthBars}) {
        list->mouseMove(x, y);
    }
    for (GraphicCheckBox *box : {&checkBoxDisableScreenshotConsoleText, &checkBoxMouseMoveScrollsWorld,
                                 &checkBoxVisibleHud, &checkBoxChatStaysActive, &checkBoxTimeDisplay,
                                 &checkBoxLuaDisableSecuritySandbox}) {
        box->mouseMove(x, y);
    }
}

void MenuStateOptions::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else if (luaMessageBox.getEnabled()) {
        renderer.renderMessageBox(&luaMessageBox);
    } else {
        renderSaveAndReturn();
        renderTabs();
        for (const GraphicLabel *label :
             {&labelLang, &labelPlayerNameLabel, &labelPlayerName, &labelFontSizeAdjustment, &labelScreenShotType,
              &labelDisableScreenshotConsoleText, &labelMouseMoveScrollsWorld, &labelCameraMoveSpeed,
              &labelVisibleHud, &labelHealthBars, &labelChatStaysActive, &labelTimeDisplay,
              &labelLuaDisableSecuritySandbox}) {
            renderer.renderLabelWithBackground(label);
        }
        for (const GraphicListBox *list : {&listBoxLang, &listFontSizeAdjustment, &listBoxScreenShotType,
                                           &listCameraMoveSpeed, &listBoxHealthBars}) {
            renderer.renderListBox(list);
        }
        for (const GraphicCheckBox *box : {&checkBoxDisableScreenshotConsoleText, &checkBoxMouseMoveScrollsWorld,
                                           &checkBoxVisibleHud, &checkBoxChatStaysActive, &checkBoxTimeDisplay,
                                           &checkBoxLuaDisableSecuritySandbox}) {
            renderer.renderCheckBox(box);
        }
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateOptions::reloadUI() {
    setFrameTexts();
    const bool luaShown = luaMessageBox.getEnabled();
    luaMessageBox.init2(text("Yes"), text("No"));
    luaMessageBox.setEnabled(luaShown);
    const int healthBar = listBoxHealthBars.getSelectedItemIndex();
    listBoxHealthBars.clearItems();
    fillList(listBoxHealthBars, healthBarTexts());
    listBoxHealthBars.setSelectedItemIndex(healthBar, true);
    setRowTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
