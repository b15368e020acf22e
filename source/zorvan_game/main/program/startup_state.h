#pragma once

#include "main/program/program_state.h"

namespace Zorvan { namespace Game {

// The first state until the intro exists: a plain screen in the start-up
// colour with the frame rate of the debug overlay, the program's message box
// and the pointer.
class StartupState : public ProgramState {
public:
    // The colour the screen is cleared to, 0..255 per channel.
    static constexpr unsigned char clearRed = 24;
    static constexpr unsigned char clearGreen = 40;
    static constexpr unsigned char clearBlue = 72;

    explicit StartupState(Program *program) : ProgramState(program) {}
    void render() override;
    // The automatic test goes on into the menus from here, where the intro
    // and the battle-end screen will hand it over.
    void update() override;
};

}}  // namespace Zorvan::Game
