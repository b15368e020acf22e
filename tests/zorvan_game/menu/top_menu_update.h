#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../main/program_window_start.h"
#include "../../shared_lib/graphics/image_test_tools.h"
#include "update/served_update.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"

namespace ZorvanTest {

// The program's window at the first top menu of the process, which asks an
// update server of the test's own (see ServedUpdate) and shows its offer.
class TopMenuUpdate {
public:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    // Why the run cannot be made here (the test skips), or "" once the
    // settings are begun.
    std::string unavailable() {
        if (!toolAvailable("7z") || !toolAvailable("openssl")) {
            return "7z or openssl is not installed (scripts/install-deps installs them)";
        }
        return start.beginSettings(screenW, screenH) ? "" : "no display";
    }

    // Serves the update (archiveMode as ServedUpdate takes it), opens the
    // window at the top menu and waits for the offer's box; false, with
    // why in failure, when one of the steps fails.
    bool openAtTheOffer(const std::string &archiveMode) {
        update = std::make_unique<ServedUpdate>(start.folder->path(), archiveMode);
        if (!update->ready()) return fail(update->transcript());
        update->offer(shippedGameConfig());
        start.open();
        start.program->setState(new Zorvan::Game::MainMenu(start.program));
        menu = dynamic_cast<Zorvan::Game::MainMenu *>(start.program->getState());
        top = menu != nullptr ? dynamic_cast<Zorvan::Game::MenuStateRoot *>(menu->getCurrentScreen()) : nullptr;
        if (top == nullptr) return fail("the program shows no top menu");
        if (!stepUntil([&] { return top->getFtpMessageBox().getEnabled(); })) return fail("no update box");
        // Its fade ends, and a frame lays it and its buttons out.
        for (int step = 0; step < 100; ++step) Zorvan::Game::GraphicComponent::update();
        menu->render();
        return true;
    }

    // Steps the menu, as the program's loop does, until done holds or 30
    // seconds have passed; whether it holds.
    bool stepUntil(const std::function<bool()> &done) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Zorvan::Game::GraphicComponent::update();
            menu->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    static void click(const Zorvan::Game::GraphicButton &button) {
        pushLeftClick(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2, screenH);
    }

    ProgramWindowStart start;
    std::unique_ptr<ServedUpdate> update;
    Zorvan::Game::MainMenu *menu = nullptr;
    Zorvan::Game::MenuStateRoot *top = nullptr;
    std::string failure;

private:
    bool fail(const std::string &why) {
        failure = why;
        return false;
    }
};

}  // namespace ZorvanTest
