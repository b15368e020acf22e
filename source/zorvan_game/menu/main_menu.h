#pragma once

#include <string>

#include "main/program_state.h"

namespace Zorvan { namespace Game {

// A stand-in for the main menu until the menus exist: the screen the intro
// and the battle-end screen lead to. It says on screen what it is.
class MainMenu : public ProgramState {
public:
    explicit MainMenu(Program *program);

    void render() override;
    void update() override;
    // The line it shows.
    static const std::string &standInText();
};

}}  // namespace Zorvan::Game
