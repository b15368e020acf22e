#pragma once

#include <chrono>
#include <vector>

#include "facilities/graphic_check_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "menu/options/option_screen.h"
#include "platform/common/video_mode_info.h"

namespace Zorvan { namespace Game {

// The "Video" tab: the video and window mode and the rendering settings.
// Save writes them into the user settings file; a changed mode is applied
// at once and kept only when the player confirms it within ten seconds,
// else the stored mode comes back.
class MenuStateOptionsGraphics : public OptionScreen {
public:
    static const int confirmSeconds = 10;

    // Raises talvor_runtime_error ("Error loading options msg: ...") when a
    // setting read without a default is missing or "Filter" or
    // "FilterMaxAnisotropy" is none of the choices.
    MenuStateOptionsGraphics(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);

    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override;
    void keyPress(SDL_KeyboardEvent key) override { handleLayoutSaveKey(key); }
    void reloadUI() override;

    void saveConfig();
    void revertScreenMode();

    // The stored mode as the list writes modes: "1024x768-32".
    static std::string storedModeText();

    int getMessageBoxMode() const { return messageBoxMode; }
    const GraphicListBox &getListBoxScreenModes() const { return listBoxScreenModes; }
    const GraphicCheckBox &getCheckBoxFullscreenWindowed() const { return checkBoxFullscreenWindowed; }
    const GraphicListBox &getListBoxGammaCorrection() const { return listBoxGammaCorrection; }
    const GraphicListBox &getListBoxShadows() const { return listBoxShadows; }
    const GraphicListBox &getListBoxFilter() const { return listBoxFilter; }
    const GraphicButton &getButtonVideoInfo() const { return buttonVideoInfo; }

private:
    struct Row {
        GraphicLabel *label;
        const char *textKey;
        GraphicComponent *control;
        int width;
    };

    void build();
    void initRows();
    void fillLists();
    void fillRebuiltLists();
    void setTexts();
    void handleClick(int x, int y) override;
    void clickMessageBox(int x, int y);
    void clickControls(int x, int y);
    void changeVideoMode();
    // Applies a mode to the window; false when the window refused it.
    bool applyMode(int width, int height, bool windowed, int colorBits, float gamma);
    void endConfirmation();
    const Shared::PlatformCommon::VideoModeInfo *findMode(const std::string &text) const;

    GraphicButton buttonAutoConfig;
    GraphicButton buttonVideoInfo;
    GraphicLabel labelShadows;
    GraphicListBox listBoxShadows;
    GraphicLabel labelFilter;
    GraphicListBox listBoxFilter;
    GraphicLabel labelFilterMaxAnisotropy;
    GraphicListBox listBoxFilterMaxAnisotropy;
    GraphicLabel labelTextures3D;
    GraphicCheckBox checkBoxTextures3D;
    GraphicLabel labelLights;
    GraphicListBox listBoxLights;
    GraphicLabel labelUnitParticles;
    GraphicCheckBox checkBoxUnitParticles;
    GraphicLabel labelTilesetParticles;
    GraphicCheckBox checkBoxTilesetParticles;
    GraphicLabel labelAnimatedTilesetObjects;
    GraphicListBox listBoxAnimatedTilesetObjects;
    GraphicLabel labelScreenModes;
    GraphicListBox listBoxScreenModes;
    std::vector<Shared::PlatformCommon::VideoModeInfo> videoModes;
    GraphicLabel labelFullscreenWindowed;
    GraphicCheckBox checkBoxFullscreenWindowed;
    GraphicLabel labelMapPreview;
    GraphicCheckBox checkBoxMapPreview;
    // 1 while a changed mode waits for its confirmation.
    int messageBoxMode = 0;
    GraphicLabel labelEnableTextureCompression;
    GraphicCheckBox checkBoxEnableTextureCompression;
    GraphicLabel labelRainEffect;
    GraphicLabel labelRainEffectSeparator;
    GraphicCheckBox checkBoxRainEffect;
    GraphicCheckBox checkBoxRainEffectMenu;
    GraphicLabel labelGammaCorrection;
    GraphicListBox listBoxGammaCorrection;
    GraphicLabel labelShadowIntensity;
    GraphicListBox listBoxShadowIntensity;
    GraphicLabel labelShadowTextureSize;
    GraphicListBox listBoxShadowTextureSize;
    GraphicLabel labelVideos;
    GraphicCheckBox checkBoxVideos;
    GraphicLabel labelSelectionType;
    GraphicListBox listBoxSelectionType;
    // A clock set back must not keep a broken mode for ever, nor one set
    // forward end the question early.
    std::chrono::steady_clock::time_point videoModeChangedTime;
    static const int rowCount = 18;
    Row rows[rowCount];
};

}}  // namespace Zorvan::Game
