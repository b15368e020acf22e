#include "menu/main_menu.h"

#include <GL/glew.h>

#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/renderer.h"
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
    if (auto *font = dynamic_cast<Shared::Graphics::Font2D *>(CoreData::getInstance().getMenuFontBig())) {
        renderer->renderText(standInText(), font, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), 500, 375, true);
    }
    program->renderProgramMessageBox();
    renderer->renderMouse2d(mouseX, mouseY, mouse2dAnim, 0.0f);
    renderer->swapBuffers();
}

}}  // namespace Zorvan::Game
