/*
 * Shows three text blocks on one screen: the renderer's two OpenGL reports and a dump of
 * process-wide settings. The constructor places the components and setTexts() fills them;
 * reloadUI() runs setTexts() again, so the values are read at those two moments and not while the
 * screen is drawn. A click on the button leads to the graphics options.
 */
#include "menu/options/menu_state_graphic_info.h"

#include <cstdlib>

#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/gl/opengl.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/options/menu_state_options_graphics.h"
#include "platform/sdl/window.h"
#include "sound/sound_renderer.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Graphics::FontSettings;
using Shared::Util::boolToText;

namespace Zorvan { namespace Game {

namespace {

const char *const container = "GraphicInfo";

void useSmallDisplayFont(GraphicLabel &label) {
    label.setFont(CoreData::getInstance().getDisplayFontSmall());
    label.setFont3D(CoreData::getInstance().getDisplayFontSmall3D());
}

}  // namespace

MenuStateGraphicInfo::MenuStateGraphicInfo(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "info"),
      buttonReturn(container, "buttonReturn"),
      labelInfo(container, "labelInfo"),
      labelMoreInfo(container, "labelMoreInfo"),
      labelInternalInfo(container, "labelInternalInfo") {
    containerName = container;
    buttonReturn.init(650, 575, 125, 22);
    labelInfo.init(0, 730, 70, 20, false, menuTextColor);
    labelMoreInfo.init(0, 555, 70, 20, false, menuTextColor);
    labelInternalInfo.init(300, 730, 70, 20, false, menuTextColor);
    // The custom properties follow the init() calls, since a later init() would put the default
    // places back.
    GraphicComponent::applyAllCustomProperties(containerName);
    setTexts();
}

// Each line after the first brings its own leading line break, so the text ends without one. No
// instance of the screen is needed.
std::string MenuStateGraphicInfo::settingsDump() {
    std::string dump = "VBOSupported: " + boolToText(Shared::Graphics::Gl::isVBOSupported());
    // getenv() returns null for an unset variable, and then the line is left out, so the number of
    // lines can differ between runs.
    if (const char *font = std::getenv("TALVOR_FONT")) dump += "\nTALVOR_FONT: " + std::string(font);
    dump += "\nforceLegacyFonts: " + boolToText(FontSettings::forceLegacyFonts);
    // The 3D state is read from whether a 3D menu font exists, not from a setting.
    dump += "\nrenderText3DEnabled: " + boolToText(CoreData::getInstance().getMenuFontBig3D() != nullptr);
    dump += "\nuseTextureCompression: " + boolToText(Shared::Graphics::Texture::useTextureCompression);
    dump += "\nfontIsRightToLeft: " + boolToText(FontSettings::fontIsRightToLeft);
    dump += "\nscaleFontValue: " + Shared::Util::formatFloat(FontSettings::scaleFontValue, 2);
    dump += "\nscaleFontValueCenterHFactor: " + Shared::Util::formatFloat(FontSettings::scaleFontValueCenterHFactor, 2);
    dump += "\nlangHeightText: " + FontSettings::langHeightText;
    dump += "\nAllowAltEnterFullscreenToggle: " +
            boolToText(Shared::Platform::Window::getAllowAltEnterFullscreenToggle());
    dump += "\nTryVSynch: " + boolToText(Shared::Platform::Window::getVsyncRequested());
    dump += "\nVERBOSE_MODE_ENABLED: " + boolToText(Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED);
    return dump;
}

void MenuStateGraphicInfo::setTexts() {
    buttonReturn.setText(text("Return"));
    // The fonts are fetched anew on each call, so that after a reload the labels do not keep
    // pointers to earlier ones.
    useSmallDisplayFont(labelMoreInfo);
    useSmallDisplayFont(labelInternalInfo);
    const Renderer &renderer = Renderer::getInstance();
    labelInfo.setText(renderer.getGlInfo());
    labelMoreInfo.setText(renderer.getGlMoreInfo());
    labelInternalInfo.setText(settingsDump());
}

void MenuStateGraphicInfo::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (!buttonReturn.mouseClick(x, y)) return;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
    // setState() replaces this screen, so it comes last, after the sound and the use of the
    // members.
    mainMenu->setState(new MenuStateOptionsGraphics(program, mainMenu, nullptr));
}

void MenuStateGraphicInfo::mouseMove(int x, int y, const void *) { buttonReturn.mouseMove(x, y); }

void MenuStateGraphicInfo::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderer.renderButton(&buttonReturn);
    renderer.renderLabelWithBackground(&labelInfo);
    renderer.renderLabelWithBackground(&labelInternalInfo);
    renderer.renderLabelWithBackground(&labelMoreInfo);
    // The console and the program's message box are drawn after the labels and so lie on top of
    // them.
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateGraphicInfo::reloadUI() {
    console.resetFonts();
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
