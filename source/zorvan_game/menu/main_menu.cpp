#include "menu/main_menu.h"

#include <GL/glew.h>

#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "main/program.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

MainMenu::MainMenu(Program *program) : ProgramState(program) {}

const std::string &MainMenu::standInText() {
    static const std::string text = "Main menu (stand-in: the menus are not built yet)";
    return text;
}

void MainMenu::update() { ProgramState::update(); }

void MainMenu::render() {
    Renderer *renderer = Renderer::getInitialised();
    if (Shared::Util::headlessMode || renderer == nullptr || program == nullptr || program->getWindow() == nullptr) {
        return;
    }
    checkFrameCap(true);
    countFrame();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    renderer->clearBuffers();
    renderer->reset2d();
    const Shared::Graphics::Vec3f white(1.0f, 1.0f, 1.0f);
    CoreData &coreData = CoreData::getInstance();
    if (font3DRenderingEnabled) {
        if (auto *font = dynamic_cast<Shared::Graphics::Font3D *>(coreData.getMenuFontBig3D())) {
            renderer->renderText3D(standInText(), font, white, 500, 375, true);
        }
    } else if (auto *font = dynamic_cast<Shared::Graphics::Font2D *>(coreData.getMenuFontBig())) {
        renderer->renderText(standInText(), font, white, 500, 375, true);
    }
    program->renderProgramMessageBox();
    renderer->renderMouse2d(mouseX, mouseY, mouse2dAnim, 0.0f);
    renderer->swapBuffers();
}

}}  // namespace Zorvan::Game
