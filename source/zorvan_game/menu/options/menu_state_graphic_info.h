#pragma once

#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "menu/menu_state.h"

namespace Zorvan { namespace Game {

// What the OpenGL driver reports and the process-wide graphics and font
// settings, for support; Return leads back to the graphics options.
class MenuStateGraphicInfo : public MenuState {
public:
    MenuStateGraphicInfo(Program *program, MainMenu *mainMenu);

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    void keyDown(SDL_KeyboardEvent key) override { handleLayoutSaveKey(key); }
    void reloadUI() override;

    // The lines of the settings dump, "VBOSupported: 1" first.
    static std::string settingsDump();

    const GraphicLabel &getLabelInfo() const { return labelInfo; }
    const GraphicLabel &getLabelMoreInfo() const { return labelMoreInfo; }
    const GraphicLabel &getLabelInternalInfo() const { return labelInternalInfo; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }

private:
    void setTexts();

    GraphicButton buttonReturn;
    GraphicLabel labelInfo;
    GraphicLabel labelMoreInfo;
    GraphicLabel labelInternalInfo;
};

}}  // namespace Zorvan::Game
