/*
 * Builds the general settings screen, copies stored settings into its widgets and writes them back
 * on Ok. The constructor places the rows, fills the lists and sets the texts; from then on the
 * widgets hold the player's choices, and the settings rows reach Config only through saveConfig. A
 * click passes through a fixed chain, open message boxes first, and the first taker ends it.
 * messageBoxMode decides what closing the main box does, activeInputLabel decides which field gets
 * the keys. The translation controls at the bottom act at once instead of waiting for Ok.
 */
#include "menu/options/menu_state_options.h"

#include <vector>

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "menu/options/custom_translations.h"
#include "menu/options/option_values.h"
#include "platform/posix/socket.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "network/player_name.h"

using Shared::Platform::Socket;

namespace Zorvan { namespace Game {

namespace {

// Every widget of the screen is built with this same container name, and the custom properties and
// font reloads are asked for by container name, so a new widget needs it too.
const char *const container = "Options";
// The order is the order of the rows in the list, so it has to agree with the indexes that
// OptionValues::healthBarIndexFor and healthBarModeAt work with.
const char *const healthBarKeys[] = {"HealthbarsFactionDefault", "HealthbarsOff", "HealthbarsAlways",
                                     "HealthbarsIfNeeded", "HealthbarsSelected", "HealthbarsSelectedOrNeeded"};

// Looks the texts up on each call instead of keeping them, so reloadUI gets them in the language
// loaded by then.
std::vector<std::string> healthBarTexts() {
    std::vector<std::string> items;
    for (const char *key : healthBarKeys) items.push_back(Lang::getInstance().getString(key));
    return items;
}

// Appends without clearing, so a list that is filled again must be emptied first, as reloadUI
// does; otherwise its entries would appear twice.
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
      luaMessageBox(container, "luaMessageBox"),
      labelCustomTranslation(container, "labelCustomTranslation"),
      checkBoxCustomTranslation(container, "checkBoxCustomTranslation"),
      buttonGetNewLanguageFiles(container, "buttonGetNewLanguageFiles"),
      buttonDeleteNewLanguageFiles(container, "buttonDeleteNewLanguageFiles"),
      labelTransifexUserLabel(container, "labelTransifexUserLabel"),
      labelTransifexUser(container, "labelTransifexUser"),
      labelTransifexPwdLabel(container, "labelTransifexPwdLabel"),
      labelTransifexPwd(container, "labelTransifexPwd"),
      labelTransifexI18NLabel(container, "labelTransifexI18NLabel"),
      labelTransifexI18N(container, "labelTransifexI18N") {
    // The widgets already exist here, as the initialiser list has run. A std::exception from build
    // goes to failLoading and does not leave the constructor; any other thrown type would.
    try {
        build();
    } catch (const std::exception &error) {
        failLoading(error, __FUNCTION__);
    }
}

// The order matters: widgets are placed before they get values and texts, and the custom
// properties come last so that no later init or setText here overwrites them.
void MenuStateOptions::build() {
    initFrame();
    placeRows();
    fillLists();
    luaMessageBox.init2(text("Yes"), text("No"));
    // The question must start hidden, because an enabled box takes every click and is drawn in
    // place of the settings.
    luaMessageBox.setEnabled(false);
    initTranslationControls();
    setRowTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

void MenuStateOptions::initTranslationControls() {
    const Config &config = Config::getInstance();
    labelCustomTranslation.init(100, 185);
    checkBoxCustomTranslation.init(400, 185, 22, 22);
    // The tick is not read from Config: each time the screen is built the translation controls
    // start out switched off.
    checkBoxCustomTranslation.setValue(false);
    struct Field {
        GraphicLabel *caption;
        GraphicLabel *field;
        int x;
        int maxWidth;
        int boxWidth;
        std::string value;
    };
    // Each entry ties a caption to its edit field below it, at the same x. The first number after
    // x is the limit on typed characters, the second the drawn width: the language code takes 5
    // characters in a box 70 wide.
    const Field fields[] = {
        {&labelTransifexUserLabel, &labelTransifexUser, 100, 27, 250,
         config.getString("TranslationGetURLUser", "<none>")},
        {&labelTransifexPwdLabel, &labelTransifexPwd, 360, 27, 250, config.getString("TranslationGetURLPassword", "")},
        {&labelTransifexI18NLabel, &labelTransifexI18N, 620, 5, 70, config.getString("TranslationGetURLLanguage", "en")},
    };
    for (const Field &field : fields) {
        field.caption->init(field.x, 155);
        field.field->init(field.x, 125);
        field.field->setEditable(true);
        field.field->setMaxEditWidth(field.maxWidth);
        field.field->setMaxEditRenderWidth(field.boxWidth);
        field.field->setRenderBackground(true);
        field.field->setText(field.value);
    }
    labelTransifexPwd.setIsPassword(true);
    buttonGetNewLanguageFiles.init(100, 95, 250, 22);
    buttonDeleteNewLanguageFiles.init(360, 95, 250, 22);
    // Needs the unticked box from above and the placed controls: it disables all of them, so no
    // hidden field can take a click.
    updateTranslationControls();
}

void MenuStateOptions::setTranslationTexts() {
    labelCustomTranslation.setText(text("CustomTranslation"));
    buttonGetNewLanguageFiles.setText(text("TransifexGetLanguageFiles"));
    buttonDeleteNewLanguageFiles.setText(text("TransifexDeleteLanguageFiles"));
    labelTransifexUserLabel.setText(text("TransifexUserName"));
    labelTransifexPwdLabel.setText(text("TransifexPwd"));
    labelTransifexI18NLabel.setText(text("TransifexI18N"));
}

// Makes the enabled state of the two buttons, three captions and three fields follow the tick. It
// has to run after each change of the box, since handleClick asks the fields for getEnabled, while
// render and clickTranslationControls look at the tick itself.
void MenuStateOptions::updateTranslationControls() {
    const bool shown = checkBoxCustomTranslation.getValue();
    // The casts give all entries one pointer type; a braced list that mixes button and label
    // pointers would not compile in a range for.
    for (GraphicComponent *widget : {static_cast<GraphicComponent *>(&buttonGetNewLanguageFiles),
                                     static_cast<GraphicComponent *>(&buttonDeleteNewLanguageFiles),
                                     static_cast<GraphicComponent *>(&labelTransifexUserLabel),
                                     static_cast<GraphicComponent *>(&labelTransifexPwdLabel),
                                     static_cast<GraphicComponent *>(&labelTransifexI18NLabel),
                                     static_cast<GraphicComponent *>(&labelTransifexUser),
                                     static_cast<GraphicComponent *>(&labelTransifexPwd),
                                     static_cast<GraphicComponent *>(&labelTransifexI18N)}) {
        widget->setEnabled(shown);
    }
}

// Compares addresses, not contents: true just for the four editable labels, and false for null,
// which stands for no active field.
bool MenuStateOptions::isTextField(const GraphicLabel *label) const {
    return label != nullptr && (label == &labelPlayerName || label == &labelTransifexUser ||
                                label == &labelTransifexPwd || label == &labelTransifexI18N);
}

// Returns true when the click was used up. While the box is unticked the buttons are not even
// asked, so a click on their empty place goes on to the other widgets.
bool MenuStateOptions::clickTranslationControls(int x, int y) {
    if (checkBoxCustomTranslation.mouseClick(x, y)) {
        updateTranslationControls();
        return true;
    }
    if (!checkBoxCustomTranslation.getValue()) return false;
    if (buttonDeleteNewLanguageFiles.mouseClick(x, y)) {
        playClick();
        // Ends the editing first, so the code is read from a field that is no longer being typed
        // in; the download branch does the same.
        setActiveInputLabel(nullptr);
        deleteTranslations();
        return true;
    }
    if (buttonGetNewLanguageFiles.mouseClick(x, y)) {
        playClick();
        setActiveInputLabel(nullptr);
        downloadTranslations();
        return true;
    }
    return false;
}

void MenuStateOptions::downloadTranslations() {
    Config &config = Config::getInstance();
    // Must be worked out before the setString calls below, after which fields and Config would
    // always be equal. A changed password alone does not count, as it is not written to disk.
    const bool saveChanges = labelTransifexUser.getText() != config.getString("TranslationGetURLUser") ||
                             labelTransifexI18N.getText() != config.getString("TranslationGetURLLanguage");
    config.setString("TranslationGetURLUser", labelTransifexUser.getText());
    config.setString("TranslationGetURLLanguage", labelTransifexI18N.getText());
    // The password lives in this run's values only: no save writes it.
    config.setString("TranslationGetURLPassword", labelTransifexPwd.getText(), true);
    const CustomTranslations::Account account{config.getString("TranslationGetURLUser"),
                                              config.getString("TranslationGetURLPassword"),
                                              config.getString("TranslationGetURLLanguage")};
    const CustomTranslations::Outcome outcome = CustomTranslations::download(account);
    // A failed download ends here without a notice from this screen and without a save; the values
    // set above remain in Config's memory.
    if (!outcome.downloaded) return;
    if (saveChanges) config.save();
    Lang &lang = Lang::getInstance();
    // Language names are looked up in lower case, so a downloaded "German" is checked as "german".
    // An empty or unknown name skips the reload, but the success notice still appears.
    const std::string language = Shared::Util::toLowerCase(outcome.languageName);
    if (!language.empty() && lang.isLanguage(language)) lang.loadLanguage(language, true, false);
    // With mode 0, closing the notice only hides it. A leftover 1 would make that click save the
    // settings and leave for the root menu.
    messageBoxMode = 0;
    showMainMessageBox(text("TransifexDownloadSuccess") + "\n" + outcome.languageName, text("Notice"));
}

// Works on the code typed in the field, not on the stored one. The language is loaded again
// whether or not files were removed; only the notice depends on the removal.
void MenuStateOptions::deleteTranslations() {
    const std::string code = labelTransifexI18N.getText();
    if (code.empty()) return;
    const bool deleted = CustomTranslations::remove(code);
    Lang &lang = Lang::getInstance();
    const std::string language = Shared::Util::toLowerCase(lang.getLanguageFileForCode(code));
    if (lang.isLanguage(language)) lang.loadLanguage(language, true, false);
    if (deleted) {
        messageBoxMode = 0;
        showMainMessageBox(text("TransifexDeleteSuccess"), text("Notice"));
    }
}

// Lays out one row per entry, captions at x 100 and controls at x 400, from y 650 downwards in
// steps of 30. The twelve rows thus end at 650 - 11 * 30 = 320, above the translation controls
// that start at 185.
void MenuStateOptions::placeRows() {
    struct Place {
        GraphicLabel *caption;
        GraphicComponent *control;
        int width;
    };
    // The width counts for list boxes only; a check box gets 22 by 22 whatever is written here.
    // The player name has no control in the table because its field is an editable label that
    // needs more setup below.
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
        // A dynamic_cast of a null pointer gives null, so the player name row falls through both
        // branches and still uses up its y.
        if (GraphicListBox *list = dynamic_cast<GraphicListBox *>(place.control)) {
            list->init(400, y, place.width, 22);
        } else if (place.control != nullptr) {
            place.control->init(400, y, 22, 22);
        }
        y -= 30;
    }
    // 620 is the second row, 650 - 30. It is not derived from the table, so moving the player name
    // row means changing this number as well.
    labelPlayerName.init(400, 620);
    labelPlayerName.setEditable(true);
    // Two limits hold together, one in characters and one in bytes, because a character outside
    // ASCII takes several bytes in UTF-8.
    labelPlayerName.setMaxEditWidth(maxPlayerNameCharacters);
    labelPlayerName.setMaxEditBytes(static_cast<int>(maxPlayerNameBytes));
    labelPlayerName.setMaxEditRenderWidth(200);
    labelPlayerName.setRenderBackground(true);
    labelPlayerName.setFont(CoreData::getInstance().getMenuFontBig());
    labelPlayerName.setFont3D(CoreData::getInstance().getMenuFontBig3D());
}

void MenuStateOptions::fillLists() {
    Config &config = Config::getInstance();
    Lang &lang = Lang::getInstance();
    // Kept as a member because saveConfig turns the selected index back into a language by walking
    // this same container; the list items must stay in its order.
    discoveredLanguages = lang.getDiscoveredLanguageList();
    std::vector<std::string> languageItems;
    for (const auto &language : discoveredLanguages) languageItems.push_back(language.first + "-" + language.second);
    listBoxLang.setItems(languageItems);
    std::pair<std::string, std::string> shown = lang.getNativeNameOfLanguage(config.getString("Lang"));
    // Both parts empty means that the stored language has no known name; the default language is
    // then shown as selected.
    if (shown.first.empty() && shown.second.empty()) {
        shown = lang.getNativeNameOfLanguage(Lang::getDefaultLanguage());
    }
    // The name pair comes the other way round than the discovered entries: an entry ("german",
    // "Deutsch") is listed as "german-Deutsch", so the pair ("Deutsch", "german") has to be joined
    // second part first to match it.
    listBoxLang.setSelectedItem(shown.second + "-" + shown.first, true);

    // Without a stored name the host name of the machine is offered.
    labelPlayerName.setText(config.getString("NetPlayerName", Socket::getHostName().c_str()));

    fillList(listFontSizeAdjustment, OptionValues::fontSizeItems());
    listFontSizeAdjustment.setSelectedItem(std::to_string(config.getInt("FontSizeAdjustment")), true);
    fillList(listBoxScreenShotType, {"bmp", "jpg", "png", "tga"});
    listBoxScreenShotType.setSelectedItem(config.getString("ScreenShotFileType", "jpg"), true);
    // The row asks whether the console text is wanted, while the setting disables it, hence the
    // negation: a stored false shows as ticked. saveConfig negates again, and the two must change
    // together.
    checkBoxDisableScreenshotConsoleText.setValue(!config.getBool("DisableScreenshotConsoleText", "false"));
    checkBoxMouseMoveScrollsWorld.setValue(config.getBool("MouseMoveScrollsWorld", "true"));
    fillList(listCameraMoveSpeed, OptionValues::cameraSpeedItems());
    // The stored speed is a float but is looked up as whole-number text: 15.0 becomes "15", and a
    // fraction is cut off, so 17.9 would look for "17".
    listCameraMoveSpeed.setSelectedItem(std::to_string(static_cast<int>(config.getFloat("CameraMoveSpeed", "15"))),
                                        true);
    checkBoxVisibleHud.setValue(config.getBool("VisibleHud", "true"));
    fillList(listBoxHealthBars, healthBarTexts());
    // The stored mode is not the list position; it is translated here and translated back with
    // healthBarModeAt when saving.
    listBoxHealthBars.setSelectedItemIndex(OptionValues::healthBarIndexFor(config.getInt("HealthBarMode", "4")), true);
    checkBoxChatStaysActive.setValue(config.getBool("ChatStaysActive", "false"));
    checkBoxTimeDisplay.setValue(config.getBool("TimeDisplay", "true"));
    checkBoxLuaDisableSecuritySandbox.setValue(config.getBool("DisableLuaSandbox", "false"));
}

void MenuStateOptions::setRowTexts() {
    // For the player name the caption is labelPlayerNameLabel; labelPlayerName holds the name
    // itself and must not get a text here, or a language change would overwrite what was typed.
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
    setTranslationTexts();
}

// Forgets a pending restart confirmation, so that closing a main box later does not save and
// leave.
void MenuStateOptions::abandonClick() { messageBoxMode = 0; }

// Returns true as long as a box is open, even if the click missed its buttons, so nothing behind
// the box reacts. The main box goes first, as it does in render.
bool MenuStateOptions::handleMessageBoxes(int x, int y) {
    int button = -1;
    if (mainMessageBox.getEnabled()) {
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClick();
            mainMessageBox.setEnabled(false);
            // Mode 1 is set only by Ok with a changed font size. The settings are saved at this
            // point, not when Ok was clicked, and the button number is not looked at.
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
            // Button 0 is the first text given to init2, "Yes": 0 with mode 1 ticks the box, any
            // other button leaves it unticked.
            checkBoxLuaDisableSecuritySandbox.setValue(button == 0 && luaMessageBoxMode == 1);
            luaMessageBox.setEnabled(false);
        }
        return true;
    }
    return false;
}

// The chain stops at the first widget that takes the click, so the order is part of the behaviour.
// The settings come last because they need nothing beyond their own change of value.
void MenuStateOptions::handleClick(int x, int y) {
    if (handleMessageBoxes(x, y)) return;
    if (checkBoxLuaDisableSecuritySandbox.mouseClick(x, y)) {
        // The click has already flipped the box, so a true value means it was just ticked.
        // Unticking needs no question and simply stands.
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
        // Compares as text, for example stored "0" with selected "2". On a difference nothing is
        // saved yet; handleMessageBoxes goes on once the notice is closed.
        if (Config::getInstance().getString("FontSizeAdjustment") != listFontSizeAdjustment.getSelectedItem()) {
            messageBoxMode = 1;
            showMainMessageBox(text("RestartNeeded"), text("FontSizeAdjustmentChanged"));
            return;
        }
        saveConfig();
        // Comes after saveConfig because that loads the chosen language; only then do the
        // looked-up texts come out in it.
        reloadUI();
        return;
    }
    if (clickReturnOrTab(x, y, parentStateSlot)) return;
    if (labelPlayerName.getEnabled() && labelPlayerName.getVisible() && labelPlayerName.mouseClick(x, y)) {
        // A click into the field already being edited leaves the edit as it is instead of starting
        // it over.
        if (activeInputLabel != &labelPlayerName) setActiveInputLabel(&labelPlayerName);
        return;
    }
    if (clickTranslationControls(x, y)) return;
    for (GraphicLabel *field : {&labelTransifexUser, &labelTransifexPwd, &labelTransifexI18N}) {
        if (field->getEnabled() && field->mouseClick(x, y)) {
            if (activeInputLabel != field) setActiveInputLabel(field);
            return;
        }
    }
    clickSettings(x, y);
}

// Changes only the widgets; nothing is stored until saveConfig runs. The sandbox box and the
// custom translation box are not here because their clicks have consequences, which handleClick
// deals with earlier.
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

// Null ends the editing. The helper gets the address of activeInputLabel so that it can replace
// the pointer itself.
void MenuStateOptions::setActiveInputLabel(GraphicLabel *label) { switchActiveInputLabel(label, &activeInputLabel); }

void MenuStateOptions::saveConfig() {
    Config &config = Config::getInstance();
    // Editing ends before any field is read, so the name stored below is the finished text.
    setActiveInputLabel(nullptr);
    // An emptied field keeps the name stored before.
    if (!labelPlayerName.getText().empty()) config.setString("NetPlayerName", labelPlayerName.getText());
    const int languageIndex = listBoxLang.getSelectedItemIndex();
    auto language = discoveredLanguages.begin();
    // Steps from the start to the selected entry: index 2 advances twice. The check against end
    // keeps the walk inside the container, and with no languages found the stored one is kept.
    for (int i = 0; i < languageIndex && language != discoveredLanguages.end(); ++i) ++language;
    // The language is stored only once it has loaded: a file that cannot be
    // read must not become the language of every later start.
    const std::string chosen = language != discoveredLanguages.end() ? language->first : config.getString("Lang");
    Lang::getInstance().loadLanguage(chosen, true, false);
    config.setString("Lang", chosen);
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
    // The renderer reads its settings from Config again, so this has to follow the setters above.
    Renderer::getInstance().loadConfig();
    reportSaved();
}

// False tells the caller that the text was not used, which is the case when no field of this
// screen is active.
bool MenuStateOptions::textInput(const std::string &typed) {
    if (!isTextField(activeInputLabel)) return false;
    return editLabelTextInput(typed, &activeInputLabel);
}

void MenuStateOptions::keyDown(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) editLabelKeyDown(key, &activeInputLabel);
}

// While a field is being edited it gets every key, so typing cannot trigger the layout save key.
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
                                 &checkBoxLuaDisableSecuritySandbox, &checkBoxCustomTranslation}) {
        box->mouseMove(x, y);
    }
    buttonGetNewLanguageFiles.mouseMove(x, y);
    buttonDeleteNewLanguageFiles.mouseMove(x, y);
}

// An open message box is drawn instead of the settings, not over them, and the main box wins if
// both are open. The console and the program's own message box come last and so lie on top in
// every case.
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
        renderer.renderLabelWithBackground(&labelCustomTranslation);
        renderer.renderCheckBox(&checkBoxCustomTranslation);
        // Asks the tick, not the enabled state; updateTranslationControls keeps the two in step.
        if (checkBoxCustomTranslation.getValue()) {
            renderer.renderButton(&buttonGetNewLanguageFiles);
            renderer.renderButton(&buttonDeleteNewLanguageFiles);
            for (const GraphicLabel *label : {&labelTransifexUserLabel, &labelTransifexUser, &labelTransifexPwdLabel,
                                              &labelTransifexPwd, &labelTransifexI18NLabel, &labelTransifexI18N}) {
                renderer.renderLabelWithBackground(label);
            }
        }
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

// Renews the texts after a language change while keeping the player's unsaved choices in the
// widgets. Texts come before the font reload.
void MenuStateOptions::reloadUI() {
    setFrameTexts();
    // init2 is run again for the new button texts; the state is remembered around it so that an
    // open question stays open and a closed one stays closed.
    const bool luaShown = luaMessageBox.getEnabled();
    luaMessageBox.init2(text("Yes"), text("No"));
    luaMessageBox.setEnabled(luaShown);
    // The selection is carried over by index because the item texts change with the language: the
    // third entry stays the third, whatever it is called now.
    const int healthBar = listBoxHealthBars.getSelectedItemIndex();
    listBoxHealthBars.clearItems();
    fillList(listBoxHealthBars, healthBarTexts());
    listBoxHealthBars.setSelectedItemIndex(healthBar, true);
    setRowTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
