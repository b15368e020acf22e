#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_message_box.h"
#include "facilities/graphic_scroll_bar.h"
#include "menu/games/saved_game_preview.h"
#include "menu/menu_state.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The saved-game list: the saved games of the user's "saved/" folder, newest
// first within each kind of name, with the selected one's screenshot and a
// summary read in the background (and a warning when another version wrote
// it). Load resumes the selected game; Delete removes it with its screenshot
// and replay; Abort returns to the top menu.
class MenuStateLoadGame : public MenuState {
public:
    static constexpr int slotListTopY = 650;
    static constexpr int slotRowHeight = 30;
    static constexpr int visibleRows = 20;

    MenuStateLoadGame(Program *program, MainMenu *mainMenu);
    ~MenuStateLoadGame() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseUp(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    // The wheel over the list or its scroll bar scrolls the list.
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void reloadUI() override;

    // The saved games of a folder: its "*.xml" names without the extension,
    // sorted; only regular files (a pipe or a device of that name is left out).
    static std::vector<std::string> listSavedGameNames(const std::string &folder);
    // The menus opened anew on this screen: where a load whose match failed
    // to start leads back to once its error is closed.
    static void reopen(Program *program);

    const std::string &getSavedGamesFolder() const { return savedGamesFolder; }
    const std::vector<std::string> &getSavedGameNames() const { return savedGameNames; }
    // The list's rows, top first.
    const std::vector<GraphicButton *> &getSlotButtons() const { return slotButtons; }
    const GraphicButton *getSelectedSlot() const { return selectedSlot; }
    const GraphicButton &getLoadButton() const { return loadButton; }
    const GraphicButton &getDeleteButton() const { return deleteButton; }
    const GraphicButton &getAbortButton() const { return abortButton; }
    const GraphicLabel &getInfoTextLabel() const { return infoTextLabel; }
    const GraphicLabel &getVersionWarningLabel() const { return versionWarningLabel; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }
    const Shared::Graphics::Texture2D *getPreviewTexture() const { return previewTexture; }

private:
    void setTexts();
    void listSavedGames();
    void deleteSlotButtons();
    void select(GraphicButton *slot);
    void deleteSelected();
    void loadSelected();
    // Delete and Load: the action on the selected game, or the notice that
    // nothing is selected.
    void actOnSelection(void (MenuStateLoadGame::*action)());
    void showSummary(const SavedGamePreview::Summary &summary);
    void enableSlots(bool enabled);
    void endPreviewTexture();
    void openMessageBox(const std::string &text, const std::string &header, bool toggle);
    std::string pathOf(const std::string &name) const { return savedGamesFolder + name + ".xml"; }

    // Read once: the automatic test's setting does not change while the
    // screen is shown.
    const bool autoTest;
    GraphicLabel headerLabel;
    GraphicLabel noSavedGamesLabel;
    GraphicLabel savedGamesLabel;
    GraphicLabel infoHeaderLabel;
    GraphicLabel versionWarningLabel;
    GraphicLabel infoTextLabel;
    GraphicButton abortButton;
    GraphicButton loadButton;
    GraphicButton deleteButton;
    GraphicMessageBox mainMessageBox;
    GraphicScrollBar slotsScrollBar;
    GraphicLine lines[2];

    std::string savedGamesFolder;
    std::vector<std::string> savedGameNames;
    std::vector<GraphicButton *> slotButtons;
    std::vector<GraphicComponent *> slotComponents;
    GraphicButton *selectedSlot = nullptr;
    Shared::Graphics::Texture2D *previewTexture = nullptr;
    SavedGamePreview preview;
};

}}  // namespace Zorvan::Game
