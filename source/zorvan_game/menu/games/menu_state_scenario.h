#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_message_box.h"
#include "menu/menu_state.h"
#include "world/scenario_info.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class GameSettings;

// The scenario and tutorial list: a drop-down of the scenarios found in the
// given content folders, the selected one's name and description, its
// preview picture ("loading_screen*.*" in its folder, loaded once the
// selection has stayed 2 seconds), Return to the new-game chooser and Play
// now. Opening it makes the process a host without publishing, so that a
// started scenario runs through the host side with no clients. Given a
// scenario name it starts that one on its first update.
class MenuStateScenario : public MenuState {
public:
    // The preview waits this long after the last summary read.
    static constexpr int previewDelaySeconds = 2;

    MenuStateScenario(Program *program, MainMenu *mainMenu, bool isTutorialMode, std::vector<std::string> dirList,
                      std::string autoloadScenarioName = "");
    ~MenuStateScenario() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void reloadUI() override;

    // Starts the selected scenario as a match (the program then deletes the
    // menus with this screen), or shows why it cannot.
    void launchGame();
    // The match settings of the summary for the selected entry; raises
    // talvor_runtime_error for an invalid selection.
    void fillGameSettings(const ScenarioInfo &info, GameSettings *settings) const;
    // Selects list entry index and reads its summary (the labels stay);
    // raises the list's error for an index outside it.
    void selectScenario(int index);

    int getScenarioCount() const { return static_cast<int>(scenarioFiles.size()); }
    bool isTutorialMode() const { return tutorialMode; }
    const std::vector<std::string> &getDirList() const { return scenarioFolders; }
    const std::vector<std::string> &getScenarioFiles() const { return scenarioFiles; }
    const std::string &getAutoloadScenarioName() const { return autoloadScenarioName; }
    const ScenarioInfo &getScenarioInfo() const { return scenarioInfo; }
    const Shared::Graphics::Texture2D *getPreviewTexture() const { return scenarioLogoTexture; }
    bool isPreviewPending() const { return previewPending; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicButton &getButtonPlayNow() const { return buttonPlayNow; }
    const GraphicComboBox &getListBoxScenario() const { return listBoxScenario; }
    const GraphicLabel &getLabelInfo() const { return labelInfo; }
    const GraphicLabel &getLabelScenarioName() const { return labelScenarioName; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }

    // Where the preview is drawn, in menu coordinates.
    static constexpr int previewX = 450;
    static constexpr int previewY = 200;
    static constexpr int previewW = 533;
    static constexpr int previewH = 400;
    // The description's lines end this far from the screen's right edge.
    static constexpr int infoRightMargin = 20;

private:
    bool isSelectionValid() const;
    std::string selectedScenarioPath() const;
    // Reads the summary of path; a found one restarts the preview delay.
    void loadScenarioInfo(const std::string &path, ScenarioInfo *info);
    // The summary of the selected entry, and the labels showing it.
    void readSelectedScenario();
    void showScenarioLabels(const std::string &listText);
    void loadScenarioPreviewTexture();
    void cleanupPreviewTexture();
    void showMessageBox(const std::string &text, const std::string &header, bool toggle);
    void showError(const char *function, int line, const std::exception &error);
    void returnToNewGame();
    // The start by name; true when it started the match.
    bool startNamedScenario();
    void setTexts();

    GraphicButton buttonReturn;
    GraphicButton buttonPlayNow;
    GraphicLabel labelInfo;
    GraphicLabel labelScenario;
    GraphicComboBox listBoxScenario;
    GraphicLabel labelScenarioName;
    std::vector<std::string> scenarioFiles;
    ScenarioInfo scenarioInfo;
    std::vector<std::string> scenarioFolders;
    GraphicMessageBox mainMessageBox;
    int mainMessageBoxState = 0;
    std::string autoloadScenarioName;
    std::time_t previewDelayStart = 0;
    bool previewPending = true;
    bool previewEnabled = true;
    Shared::Graphics::Texture2D *scenarioLogoTexture = nullptr;
    bool tutorialMode;
};

}}  // namespace Zorvan::Game
