#pragma once

#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "menu/options/option_screen.h"

namespace Zorvan { namespace Game {

// The "Audio" tab: the sound system and the volumes of effects, ambient
// sounds and music in steps of 5. Save writes them into the user settings
// file and restarts the sound with them at once. Its tabs open the other
// screens without the opener's slot.
class MenuStateOptionsSound : public OptionScreen {
public:
    // Raises talvor_runtime_error ("Error loading options msg: ...") when a
    // setting is missing or matches no item.
    MenuStateOptionsSound(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);

    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override { console.update(); }
    void keyPress(SDL_KeyboardEvent key) override { handleLayoutSaveKey(key); }
    void reloadUI() override;

    void saveSettings();

    const GraphicListBox &getListBoxSoundFactory() const { return listBoxSoundFactory; }
    const GraphicListBox &getListBoxVolumeFx() const { return listBoxVolumeFx; }
    const GraphicListBox &getListBoxVolumeMusic() const { return listBoxVolumeMusic; }

private:
    void build();
    void setTexts();
    void fillFactoryList();
    void selectStoredFactory();
    void handleClick(int x, int y) override;
    void restartSound();

    GraphicLabel labelSoundFactory;
    GraphicListBox listBoxSoundFactory;
    GraphicLabel labelVolumeFx;
    GraphicListBox listBoxVolumeFx;
    GraphicLabel labelVolumeAmbient;
    GraphicListBox listBoxVolumeAmbient;
    GraphicLabel labelVolumeMusic;
    GraphicListBox listBoxVolumeMusic;
};

}}  // namespace Zorvan::Game
