#pragma once

#include <memory>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "global/config_change_watch.h"
#include "menu/menu_state.h"

namespace Zorvan { namespace Game {

class UpdateCheck;

// The top menu, the first screen of every MainMenu: the logos, the version
// and a greeting over six buttons to the new-game chooser, the saved games,
// the mod center, the options, the about screen and the end of the program.
// The exit key asks before quitting; errors of its own click handling show in
// a message box. The first top menu of a run starts the update check when
// "UpdateCheckURL" names a server, and asks in its update box whether to
// install a newer version the server offers.
class MenuStateRoot : public MenuState {
public:
    MenuStateRoot(Program *program, MainMenu *mainMenu);
    // Ends the update check and its download before the widgets go.
    ~MenuStateRoot() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    bool isHeadlessServerMode() const override;
    void reloadUI() override;

    // With toggle a second error while the box shows closes it.
    void showErrorMessageBox(const std::string &text, const std::string &header, bool toggle);
    // The screen's box that is shown and takes the clicks, or null: the
    // exit question, then an error, then the update box, and none while the
    // program's own box is shown.
    GraphicMessageBox *frontBox();
    // The update box: the question with Yes and No, or with okOnly a notice.
    void showFTPMessageBox(const std::string &text, const std::string &header, bool toggle, bool okOnly);
    // Whether this run has started its update check (once per process).
    static bool hasStartedUpdateCheck();

    const GraphicButton &getButtonNewGame() const { return buttonNewGame; }
    const GraphicButton &getButtonLoadGame() const { return buttonLoadGame; }
    const GraphicButton &getButtonMods() const { return buttonMods; }
    const GraphicButton &getButtonOptions() const { return buttonOptions; }
    const GraphicButton &getButtonAbout() const { return buttonAbout; }
    const GraphicButton &getButtonExit() const { return buttonExit; }
    const GraphicLabel &getLabelVersion() const { return labelVersion; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }
    const GraphicMessageBox &getErrorMessageBox() const { return errorMessageBox; }
    const GraphicMessageBox &getFtpMessageBox() const { return ftpMessageBox; }

private:
    void handleClick(int x, int y);
    void setTexts();
    // Where a logo goes, from the settings and the logo's size.
    struct LogoPlacement {
        const Shared::Graphics::Texture2D *texture;
        int x, y, w, h;
    };
    void renderLogos();
    void placeLogos();
    std::string versionText() const;
    void startUpdateCheckOnce();
    void takeUpdateEvents();
    // The update box took the click: its first button of the question starts the download.
    void answerUpdateBox(int button);

    GraphicButton buttonNewGame;
    GraphicButton buttonLoadGame;
    GraphicButton buttonMods;
    GraphicButton buttonOptions;
    GraphicButton buttonAbout;
    GraphicButton buttonExit;
    GraphicLabel labelVersion;
    GraphicLabel labelGreeting;
    GraphicMessageBox mainMessageBox;
    GraphicMessageBox errorMessageBox;
    GraphicMessageBox ftpMessageBox;
    PopupMenu popupMenu;
    std::unique_ptr<UpdateCheck> updateCheck;
    bool updateBoxAsks = false;
    // Placed again after a change of the settings or of the screen's width.
    std::vector<LogoPlacement> logoPlacements;
    ConfigChangeWatch logoSettingsWatch;
    int logosPlacedForWidth = -1;
};

}}  // namespace Zorvan::Game
