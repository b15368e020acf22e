// The internet game browser in the program's window at 1000 x 750 (run under
// a display, e.g. xvfb-run): turning a game list of 500 rows, each with a
// flag picture, into rows (rebuildServerLines), and one frame of the browser
// over such a list. No master server or IRC server is reached: both point at
// a loopback port where nobody listens. Recorded, never a pass mark.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "menu_program.h"
#include "facilities/game_util.h"
#include "graphics/pixmap2d.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/main_menu.h"
#include "platform/common/file_utils.h"
#include "platform/posix/irc_thread.h"
#include "platform/sdl/window_gl.h"

namespace {

using namespace Zorvan::Game;

const int rowCount = 500;
const int flagCount = 20;

// The flags of the list's countries, written once into the user folder.
void writeFlags(Config &config, const std::string &userFolder) {
    const std::string folder = userFolder + "/flags/";
    Shared::PlatformCommon::createDirectoryPaths(folder);
    for (int i = 0; i < flagCount; ++i) {
        Shared::Graphics::Pixmap2D flag;
        flag.init(16, 11, 3);
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 11; ++y) {
                const Shared::Graphics::Vec3f colour(static_cast<float>(i) / flagCount, y < 5 ? 1.0f : 0.0f, 0.5f);
                flag.setPixel(x, y, colour);
            }
        }
        flag.save(folder + "c" + std::to_string(i) + ".png");
    }
    config.setString("CountryTexturePath", folder, true);
    config.setString("Masterserver", "", true);
    config.setString("AnnouncementURL", "http://127.0.0.1:1/", true);
    config.setString("VersionURL", "http://127.0.0.1:1/", true);
    config.setString("IRCServer", "127.0.0.1", true);
    Shared::Platform::IRCThread::serverPort = 1;
}

std::string gameList() {
    std::string reply;
    for (int i = 0; i < rowCount; ++i) {
        reply += getGameVersion() + "|Linux-X64-Rev: 1|Dec 1|game " + std::to_string(i) +
                 "|127.0.0.1|emberfield|twin_fords|fenland|2|4|" + std::to_string(i % 5) + "|61357|C" +
                 std::to_string(i % flagCount) + "|0\n";
    }
    return reply;
}

ZorvanBench::MenuProgram &window() {
    static ZorvanBench::MenuProgram program(writeFlags);
    return program;
}

MenuStateMasterserver *openBrowser(Program *program) {
    auto *menu = new MainMenu(program);
    program->setState(menu);
    auto *browser = new MenuStateMasterserver(program, menu);
    menu->setState(browser);
    return browser;
}

void BM_RebuildServerLinesWith500FlaggedRows(benchmark::State &state) {
    Program *program = window().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MenuStateMasterserver *browser = openBrowser(program);
    const std::string reply = gameList();
    for (auto _ : state) {
        browser->rebuildServerLines(reply);
    }
    state.counters["rows"] = static_cast<double>(browser->getGameRows().size());
}
BENCHMARK(BM_RebuildServerLinesWith500FlaggedRows)->Unit(benchmark::kMillisecond);

void BM_BrowserFrameWith500Rows(benchmark::State &state) {
    Program *program = window().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MenuStateMasterserver *browser = openBrowser(program);
    browser->rebuildServerLines(gameList());
    MainMenu *menu = dynamic_cast<MainMenu *>(program->getState());
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        browser->update();
        menu->render();
        program->getWindow()->swapBuffersGl();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
}
BENCHMARK(BM_BrowserFrameWith500Rows)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
