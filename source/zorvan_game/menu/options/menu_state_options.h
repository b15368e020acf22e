#pragma once

#include <map>
#include <string>

#include "facilities/graphic_check_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "menu/options/option_screen.h"

namespace Zorvan { namespace Game {

// The "Misc" tab: language, player name, font size, screenshots, camera,
// heads-up display, health bars, chat, clock and the stored switch that
// turns the scenario scripts' sandbox off at the next start. Choices are
// held by the widgets until Save writes them into the user settings file;
// the language then applies at once.
class MenuStateOptions : public OptionScreen {
public:
    // Raises talvor_runtime_error ("Error loading options msg: ...") when
    // the settings cannot be shown.
    MenuStateOptions(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);

    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    bool textInput(const std::string &text) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    bool isCapturingKeys() override { return activeInputLabel != nullptr; }
    void reloadUI() override;

    void saveConfig();

    const GraphicListBox &getListBoxLang() const { return listBoxLang; }
    const GraphicLabel &getLabelPlayerName() const { return labelPlayerName; }
    const GraphicLabel &getLabelLang() const { return labelLang; }
    const GraphicListBox &getListFontSizeAdjustment() const { return listFontSizeAdjustment; }
    const GraphicCheckBox &getCheckBoxLuaDisableSecuritySandbox() const { return checkBoxLuaDisableSecuritySandbox; }
    const GraphicMessageBox &getLuaMessageBox() const { return luaMessageBox; }
    int getMessageBoxMode() const { return messageBoxMode; }
    const GraphicCheckBox &getCheckBoxCustomTranslation() const { return checkBoxCustomTranslation; }
    const GraphicButton &getButtonGetNewLanguageFiles() const { return buttonGetNewLanguageFiles; }
    const GraphicButton &getButtonDeleteNewLanguageFiles() const { return buttonDeleteNewLanguageFiles; }
    const GraphicLabel &getLabelTransifexUser() const { return labelTransifexUser; }
    const GraphicLabel &getLabelTransifexPwd() const { return labelTransifexPwd; }
    const GraphicLabel &getLabelTransifexI18N() const { return labelTransifexI18N; }

private:
    struct Row {
        GraphicLabel *caption;
        const char *textKey;
    };

    void build();
    void placeRows();
    void fillLists();
    void setRowTexts();
    void handleClick(int x, int y) override;
    void abandonClick() override;
    bool handleMessageBoxes(int x, int y);
    void clickSettings(int x, int y);
    void setActiveInputLabel(GraphicLabel *label);
    // The custom-translation group: shown only while its box is ticked.
    void initTranslationControls();
    void setTranslationTexts();
    void updateTranslationControls();
    bool clickTranslationControls(int x, int y);
    void downloadTranslations();
    void deleteTranslations();
    bool isTextField(const GraphicLabel *label) const;

    GraphicLabel labelLang;
    GraphicListBox listBoxLang;
    GraphicLabel labelPlayerName;
    GraphicLabel labelPlayerNameLabel;
    GraphicLabel *activeInputLabel = nullptr;
    GraphicLabel labelFontSizeAdjustment;
    GraphicListBox listFontSizeAdjustment;
    // 1 while the box says that a changed font size needs a restart and
    // its button saves.
    int messageBoxMode = 0;
    GraphicLabel labelScreenShotType;
    GraphicListBox listBoxScreenShotType;
    GraphicLabel labelDisableScreenshotConsoleText;
    GraphicCheckBox checkBoxDisableScreenshotConsoleText;
    GraphicLabel labelMouseMoveScrollsWorld;
    GraphicCheckBox checkBoxMouseMoveScrollsWorld;
    GraphicLabel labelCameraMoveSpeed;
    GraphicListBox listCameraMoveSpeed;
    GraphicLabel labelVisibleHud;
    GraphicCheckBox checkBoxVisibleHud;
    GraphicLabel labelHealthBars;
    GraphicListBox listBoxHealthBars;
    GraphicLabel labelTimeDisplay;
    GraphicCheckBox checkBoxTimeDisplay;
    GraphicLabel labelChatStaysActive;
    GraphicCheckBox checkBoxChatStaysActive;
    GraphicLabel labelLuaDisableSecuritySandbox;
    GraphicCheckBox checkBoxLuaDisableSecuritySandbox;
    GraphicMessageBox luaMessageBox;
    // 1 once the sandbox warning has been shown.
    int luaMessageBoxMode = 0;
    std::map<std::string, std::string> discoveredLanguages;
    GraphicLabel labelCustomTranslation;
    GraphicCheckBox checkBoxCustomTranslation;
    GraphicButton buttonGetNewLanguageFiles;
    GraphicButton buttonDeleteNewLanguageFiles;
    GraphicLabel labelTransifexUserLabel;
    GraphicLabel labelTransifexUser;
    GraphicLabel labelTransifexPwdLabel;
    GraphicLabel labelTransifexPwd;
    GraphicLabel labelTransifexI18NLabel;
    GraphicLabel labelTransifexI18N;
};

}}  // namespace Zorvan::Game
