#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "menu/menu_state.h"

namespace ZorvanTest {

// Runs the screen's updates, as the program's loop does, until done holds or
// the time is up; whether done held.
inline bool pumpUntil(Zorvan::Game::MenuState &screen, const std::function<bool()> &done, int millis) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < until) {
        screen.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace ZorvanTest
