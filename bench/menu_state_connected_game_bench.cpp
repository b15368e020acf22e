// The joining player's lobby in the program's window at 1000 x 750 (run
// under a display, e.g. xvfb-run), joined to a host of our own on 127.0.0.1
// that sent eight filled slots over the shipped content. Measured: the
// lobby's frame update, and a drawing frame of the whole menu (also with
// two downloads in progress), each reported as median and 99th percentile
// against the 25 ms of one update step, with the program's own allocations
// of each (of the frames once the first hundred are drawn). Recorded, never
// a pass mark.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include "allocation_count/allocation_count.h"
#include "child_process.h"
#include "menu_program.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "platform/posix/socket.h"

namespace {

using namespace Zorvan::Game;

// The host's end: a listener, the one player it accepted, and what it sent.
class BenchHost {
public:
    BenchHost() : listener(ZorvanTest::listenOnLoopback(1, port)) {}
    ~BenchHost() { ::close(listener); }

    void greet(int fileServerPort = 61358) {
        const int handle = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) return;
        connection = std::make_unique<Shared::Platform::Socket>(handle);
        NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, fileServerPort, "english",
                                  0, "host-uuid", getPlatformNameString());
        intro.send(connection.get());
    }
    // With a map and a tech tree this player lacks when asked.
    void sendEightSlots(bool missingContent = false) {
        GameSettings settings;
        settings.setMap(missingContent ? "far_hollows" : "eight_hollows");
        settings.setTileset("fenland");
        settings.setTech(missingContent ? "far_tree" : "emberfield");
        settings.setFactionCount(GameSettings::slotCount);
        for (int faction = 0; faction < GameSettings::slotCount; ++faction) {
            settings.setStartLocationIndex(faction, faction);
            settings.setFactionControl(faction, faction < 2 ? ctNetwork : ctCpu);
            settings.setFactionTypeName(faction, faction % 2 == 0 ? "highguard" : "marshfolk");
            settings.setTeam(faction, faction % 4);
            settings.setResourceMultiplierIndex(faction, 5);
            settings.setNetworkPlayerName(faction, "player " + std::to_string(faction));
        }
        NetworkMessageLaunch launch(settings, nmtBroadCastSetup);
        launch.send(connection.get());
    }

    int port = 0;

private:
    int listener = -1;
    std::unique_ptr<Shared::Platform::Socket> connection;
};

ZorvanBench::MenuProgram &window() {
    static ZorvanBench::MenuProgram instance;
    return instance;
}

// The lobby joined to the host, showing its eight slots; null (with the
// benchmark skipped) when that fails.
MenuStateConnectedGame *joinedLobby(benchmark::State &state, BenchHost &host, int fileServerPort = 61358) {
    Program *program = window().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return nullptr;
    }
    auto *menu = new MainMenu(program);
    program->setState(menu);
    auto *joinScreen = new MenuStateJoinGame(program, menu, true, "127.0.0.1", host.port);
    menu->setState(joinScreen);
    std::thread greeter([&host, fileServerPort] { host.greet(fileServerPort); });
    // The greeting is awaited over the updates that follow the connect.
    const auto greetedBy = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (menu->getCurrentScreen() == joinScreen && std::chrono::steady_clock::now() < greetedBy) {
        joinScreen->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    greeter.join();
    auto *lobby = dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen());
    if (lobby == nullptr) {
        state.SkipWithError("the lobby did not open");
        return nullptr;
    }
    host.sendEightSlots();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!lobby->getShownSettingsValid() && std::chrono::steady_clock::now() < until) lobby->update();
    return lobby;
}

void reportAgainstStep(benchmark::State &state, std::vector<double> &samples) {
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        state.counters["step_ms"] = 25;
    }
}

void BM_ClientLobbyUpdateWithEightSlots(benchmark::State &state) {
    BenchHost host;
    MenuStateConnectedGame *lobby = joinedLobby(state, host);
    if (lobby == nullptr) return;
    std::vector<double> samples;
    double allocations = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            ZorvanTest::AllocationCount count;
            lobby->update();
            allocations += static_cast<double>(count.getCount());
        }
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportAgainstStep(state, samples);
    state.counters["allocs_per_update"] = allocations / static_cast<double>(samples.size());
    lobby->returnToJoinMenu();
}
BENCHMARK(BM_ClientLobbyUpdateWithEightSlots)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The milliseconds of each drawing frame of the whole menu, ended by glFinish.
std::vector<double> drawingFrameTimes(benchmark::State &state) {
    Program *program = window().get();
    std::vector<double> samples;
    // The first frames compile the driver's draw states (its compiler
    // allocates on this thread): allocations are counted once they are done.
    const size_t settlingFrames = 100;
    double allocations = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            ZorvanTest::AllocationCount count;
            program->getState()->render();
            if (samples.size() >= settlingFrames) allocations += static_cast<double>(count.getCount());
        }
        glFinish();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (samples.size() > settlingFrames) {
        state.counters["allocs_per_settled_frame"] = allocations / static_cast<double>(samples.size() - settlingFrames);
    }
    return samples;
}

// One drawing frame of the whole menu with the lobby of eight slots, ended by
// glFinish.
void BM_ClientLobbyDrawingFrameWithEightSlots(benchmark::State &state) {
    BenchHost host;
    MenuStateConnectedGame *lobby = joinedLobby(state, host);
    if (lobby == nullptr) return;
    std::vector<double> samples = drawingFrameTimes(state);
    reportAgainstStep(state, samples);
    lobby->returnToJoinMenu();
}
BENCHMARK(BM_ClientLobbyDrawingFrameWithEightSlots)->Iterations(300)->Unit(benchmark::kMicrosecond);

// A file server that takes connections and never greets: the downloads from
// it stay in progress, each drawn as a bar.
class SilentFileServer {
public:
    SilentFileServer() : listener(ZorvanTest::listenOnLoopback(8, port)) {}
    ~SilentFileServer() { ::close(listener); }
    int port = 0;

private:
    int listener = -1;
};

// Answers Yes to the lobby's download question about the name.
bool acceptDownload(MenuStateConnectedGame &lobby, BenchHost &host, const std::string &name) {
    const GraphicMessageBox &question = lobby.getDownloadQuestion();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        lobby.update();
        if (question.getEnabled() && question.getText().find(name) != std::string::npos) {
            const GraphicButton *yes = question.getButton(0);
            lobby.mouseClick(yes->getX() + yes->getW() / 2, yes->getY() + yes->getH() / 2, Shared::Platform::mbLeft);
            return true;
        }
        if (!question.getEnabled()) host.sendEightSlots(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void BM_ClientLobbyDrawingFrameWithTwoDownloads(benchmark::State &state) {
    // The program of the window sets the settings up: it comes first also
    // when this benchmark runs alone.
    if (window().get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    Config::getInstance().setBool("EnableFTPXfer", true, true);
    SilentFileServer files;
    BenchHost host;
    MenuStateConnectedGame *lobby = joinedLobby(state, host, files.port);
    if (lobby == nullptr) return;
    if (!acceptDownload(*lobby, host, "far_tree") || !acceptDownload(*lobby, host, "far_hollows") ||
        !lobby->hasRunningDownloads()) {
        state.SkipWithError("the two downloads did not start");
        lobby->returnToJoinMenu();
        return;
    }
    std::vector<double> samples = drawingFrameTimes(state);
    reportAgainstStep(state, samples);
    lobby->returnToJoinMenu();
    Config::getInstance().setBool("EnableFTPXfer", false, true);
}
BENCHMARK(BM_ClientLobbyDrawingFrameWithTwoDownloads)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
