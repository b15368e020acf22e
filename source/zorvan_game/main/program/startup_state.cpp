#include "main/program/startup_state.h"

#include "global/auto_test.h"
#include "global/config.h"
#include "main/program/frame_drawing.h"

namespace Zorvan { namespace Game {

void StartupState::render() {
    checkFrameCap(true);
    countFrame();
    drawBaseFrame(program, *this, clearRed, clearGreen, clearBlue, true);
}

void StartupState::update() {
    ProgramState::update();
    // Before start-up has read the settings there is no automatic test.
    const Config *config = Config::findInstance();
    if (program != nullptr && config != nullptr && config->getBool("AutoTest", "false")) {
        AutoTest::getInstance().enterMainMenu(program);
    }
}

}}  // namespace Zorvan::Game
