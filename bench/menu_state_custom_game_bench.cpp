// The host's lobby over a large content set, in the program's window at
// 1000 x 750 (run under a display, e.g. xvfb-run): 100 maps and 50 network
// scenarios of the user's folder beside the shipped content. Measured: the
// lobby's construction (lists, scenario summaries, server, threads),
// setupMapList over those maps, the frame update with 7 connected players
// of our own (python3), a drawn frame with eight slots in play, the settings
// snapshot the broadcast sends, and pointer moves over the open map list (a
// map read per change of the hovered entry), reported as median and 99th
// percentile against the 25 ms of one update step, and the update's own
// allocations. Recorded, never a pass mark.

#include <GL/glew.h>
#include <SDL.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <signal.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "allocation_count/allocation_count.h"
#include "child_process.h"
#include "menu_program.h"
#include "facilities/game_util.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_list_box.h"
#include "global/game_settings.h"
#include "global/config.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/program.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"

namespace {

using namespace Zorvan::Game;
namespace fs = std::filesystem;

// The value ends in a slash, so relative paths are appended to it directly.
const std::string contentRoot = ZorvanBench::contentRoot();
const int mapCount = 100;
const int scenarioCount = 50;
const int clientCount = 7;

// A file that cannot be opened yields an empty string, not an error.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 100 copies of the shipped maps and 50 scenarios whose second player is a
// network slot, in the user's folder.
void makeContent(const std::string &userFolder) {
    const char *const maps[] = {"twin_fords", "four_meres", "eight_hollows"};
    fs::create_directories(userFolder + "/maps");
    for (int i = 0; i < mapCount; ++i) {
        // The three maps take turns: copy 0 is twin_fords, copy 1 four_meres, copy 2
        // eight_hollows, copy 3 twin_fords again. copy_file throws when the target exists, so this
        // must run once per user folder.
        fs::copy_file(contentRoot + "maps/" + maps[i % 3] + ".qvm",
                      userFolder + "/maps/bench_map_" + std::to_string(i) + ".qvm");
    }
    std::string xml = readFile(contentRoot + "scenarios/first_watch/first_watch.xml");
    const std::string cpu = "control=\"cpu\"";
    // Only the first match is replaced; further computer players of the scenario stay as they are.
    // Text without a match is written unchanged.
    if (xml.find(cpu) != std::string::npos) xml.replace(xml.find(cpu), cpu.size(), "control=\"network\"");
    for (int i = 0; i < scenarioCount; ++i) {
        const std::string name = "bench_scenario_" + std::to_string(i);
        fs::create_directories(userFolder + "/scenarios/" + name);
        // The stream is a temporary, so each file is flushed and closed at the end of this
        // statement, before the window's program starts and can look for it.
        std::ofstream(userFolder + "/scenarios/" + name + "/" + name + ".xml") << xml;
    }
}

// The one program and main menu that all benchmarks here share. Each benchmark opens its own lobby
// on the menu and leaves it again. Without a display get() returns null and the benchmark has to
// skip before it calls openLobby.
class LobbyProgram {
public:
    LobbyProgram()
        : window([](Config &config, const std::string &userFolder) {
              // This callback runs inside MenuProgram's constructor, after the settings are loaded
              // and before the program is created, so content and ports are in place by then.
              // Without a display it is not called and no content is made. Picking free ports
              // keeps the run from colliding with another host on the machine.
              makeContent(userFolder);
              config.setBool("EnableFTPServer", false, true);
              config.setInt("PortServer", ZorvanTest::freeLoopbackPort(), true);
              config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
          }) {
        if (window.get() == nullptr) return;
        registerGameServerInterface();
        program = window.get();
        menu = new MainMenu(program);
        program->setState(menu);
    }
    Program *get() const { return program; }

    // The lobby is handed to the menu. Callers do not delete it but leave it through
    // returnToParentMenu().
    MenuStateCustomGame *openLobby(bool openNetworkSlots) {
        auto *lobby = new MenuStateCustomGame(program, menu, openNetworkSlots);
        menu->setState(lobby);
        return lobby;
    }

private:
    // Declared first, so it is built before the constructor's body asks it for the program, and
    // destroyed last.
    ZorvanBench::MenuProgram window;
    Program *program = nullptr;
    MainMenu *menu = nullptr;
};

LobbyProgram &lobbyProgram() {
    // Built on first use, not before main: by then contentRoot above is initialised, and the
    // content is made only once however many benchmarks run.
    static LobbyProgram instance;
    return instance;
}

double millisSince(std::chrono::steady_clock::time_point start) {
    // This is elapsed time on a clock that never steps back, so waits for the disk or the graphics
    // driver count too, unlike in a measure of thread CPU time.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy to sort, so the caller's samples keep their order. Of 300 samples the median
// is element 150 and the 99th percentile element 297. With 20 or 50 samples the latter is simply
// the longest one (20 * 99 / 100 = 19). No samples, no counters.
void reportPercentiles(benchmark::State &state, std::vector<double> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_LobbyConstruction(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The sample covers the constructor and the handover to the menu.
        MenuStateCustomGame *lobby = host.openLobby(false);
        const double took = millisSince(start);
        samples.push_back(took);
        // With UseManualTime the library reports what is set here, in seconds, hence the division
        // of the milliseconds.
        state.SetIterationTime(took / 1000.0);
        state.PauseTiming();
        state.counters["maps"] = static_cast<double>(lobby->getMapFiles().size());
        state.counters["scenarios"] = static_cast<double>(lobby->getScenarioFiles().size());
        // The sample is already taken, so leaving the lobby costs it nothing. It has to happen in
        // every round, so that the next one builds its lobby from the menu again.
        lobby->returnToParentMenu();
        state.ResumeTiming();
    }
    reportPercentiles(state, samples);
}
BENCHMARK(BM_LobbyConstruction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LobbySetupMapList(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    // One lobby serves all rounds, which keeps its construction out of the samples.
    MenuStateCustomGame *lobby = host.openLobby(false);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lobby->setupMapList(""));
        const double took = millisSince(start);
        samples.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    reportPercentiles(state, samples);
    lobby->returnToParentMenu();
}
BENCHMARK(BM_LobbySetupMapList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Sets up an eight-player map with seven network slots, starts seven python3 processes that join
// over the loopback address, waits for their handshakes and then times the lobby's update alone.
// The peers are stopped before the lobby closes.
void BM_LobbyUpdateWithSevenClients(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    // An installed game has its player id, which the update and the
    // announcement copy.
    Config::getInstance().setString("PlayerId", "3f2b8c1e-9d4a-4e7b-a6c5-1d2e3f4a5b6c", true);
    MenuStateCustomGame *lobby = host.openLobby(true);
    // Eight slots: the host and seven network players.
    auto find = [](const std::string &name) { return GraphicComponent::findRegisteredComponent("CustomGame", name); };
    // Filter entry 0 goes with the list fetched for 0 below. The widgets are set directly instead
    // of by clicks, so the steps that follow a click are made by hand: refill the map list, select
    // the map, then changeMap().
    dynamic_cast<GraphicListBox *>(find("listBoxMapFilter"))->setSelectedItemIndex(0);
    auto *maps = dynamic_cast<GraphicComboBox *>(find("comboBoxMap"));
    maps->setItems(lobby->getFormattedPlayerSortedMaps(0));
    maps->setSelectedItem("Eight Hollows");
    lobby->changeMap();
    for (int slot = 1; slot < 8; ++slot) {
        // The enumerator itself serves as the index, so the entries of the control list must stand
        // in ControlType's order. Slot 0 is the host and stays untouched.
        dynamic_cast<GraphicListBox *>(find("listBoxControls" + std::to_string(slot)))->setSelectedItemIndex(ctNetwork);
    }
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    // The port is asked of the running server, so the peers connect to where it really listens.
    const std::string port = std::to_string(server->getGamePort());
    const std::string script = contentRoot + "tests/zorvan_game/network/server_peer.py";
    std::vector<pid_t> peers;
    // The peers write the messages they keep (the launch) into a folder of
    // the run's own.
    char peerFolder[] = "/tmp/zorvan_lobby_bench_peers_XXXXXX";
    if (mkdtemp(peerFolder) == nullptr) {
        state.SkipWithError("no folder for the peers");
        return;
    }
    for (int i = 0; i < clientCount; ++i) {
        const pid_t pid = fork();
        // execlp returns only when it fails. The child then leaves with _exit, because a normal
        // exit would run the parent's static destructors, window included, in the copied process.
        // A peer that could not start shows up as a lower "clients" counter.
        if (pid == 0) {
            const std::string uuid = "bench" + std::to_string(i);
            const std::string version = getNetworkVersionString();
            execlp("python3", "python3", script.c_str(), "127.0.0.1", port.c_str(), "--version", version.c_str(),
                   "--uuid", uuid.c_str(), "--name", uuid.c_str(), "--life", "120", "--out", peerFolder,
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        peers.push_back(pid);
    }
    auto connectedCount = [&] {
        int count = 0;
        for (int slot = 0; slot < 8; ++slot) {
            ConnectionSlot *connection = server->getSlot(slot, true);
            // An open connection is not enough: a peer counts once its handshake is done, so the
            // measurement does not begin amid the joining.
            if (connection != nullptr && connection->isConnected() && connection->isHandshakeComplete()) ++count;
        }
        return count;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // No program loop runs here, so the benchmark steps the network and the lobby itself until all
    // seven are in. After 30 seconds it goes on with those that made it; a "clients" value below 7
    // marks such a run.
    while (connectedCount() < clientCount && std::chrono::steady_clock::now() < until) {
        NetworkManager::getInstance().update();
        lobby->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.counters["clients"] = connectedCount();
    std::vector<double> samples;
    double allocations = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The network's own work is done before the clock starts, so the sample holds only the
        // lobby's update.
        NetworkManager::getInstance().update();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            // The scope ends before the sample is stored, so the vector's growth is not counted as
            // an allocation of the update.
            ZorvanTest::AllocationCount count;
            lobby->update();
            allocations += static_cast<double>(count.getCount());
        }
        const double took = millisSince(start);
        samples.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    reportPercentiles(state, samples);
    state.counters["allocs_per_update"] = allocations / static_cast<double>(samples.size());
    for (pid_t pid : peers) {
        kill(pid, SIGTERM);
        // Waiting reaps the child and makes sure it has ended before its output folder is removed
        // below.
        waitpid(pid, nullptr, 0);
    }
    lobby->returnToParentMenu();
    std::error_code ignored;
    // The error code overload reports a failed removal without throwing; a leftover folder does
    // not spoil the results.
    std::filesystem::remove_all(peerFolder, ignored);
}
BENCHMARK(BM_LobbyUpdateWithSevenClients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

GraphicComponent *lobbyWidget(const std::string &name) {
    return GraphicComponent::findRegisteredComponent("CustomGame", name);
}

// Eight Hollows with the host and seven computer players of every level.
MenuStateCustomGame *openEightSlotLobby(LobbyProgram &host) {
    // No network slots are asked for, so the lobby needs no peers. The map is chosen in the same
    // order as in the benchmark above.
    MenuStateCustomGame *lobby = host.openLobby(false);
    dynamic_cast<GraphicListBox *>(lobbyWidget("listBoxMapFilter"))->setSelectedItemIndex(0);
    auto *maps = dynamic_cast<GraphicComboBox *>(lobbyWidget("comboBoxMap"));
    maps->setItems(lobby->getFormattedPlayerSortedMaps(0));
    maps->setSelectedItem("Eight Hollows");
    lobby->changeMap();
    const ControlType levels[] = {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega};
    for (int slot = 1; slot < 8; ++slot) {
        // Slots 1 to 7 get normal, ultra, mega, easy, normal, ultra, mega: every level occurs,
        // easy just once. The multiplier is applied after the level of its slot is set.
        dynamic_cast<GraphicListBox *>(lobbyWidget("listBoxControls" + std::to_string(slot)))
            ->setSelectedItemIndex(levels[slot % 4]);
        lobby->applyDefaultResourceMultiplier(slot);
    }
    lobby->updateControlers();
    // One update runs before the lobby is handed out, so the first pass after all these changes is
    // not part of a sample.
    lobby->update();
    return lobby;
}

// The menu's frame (backdrop and lobby) with every slot row drawn.
void BM_LobbyDrawingFrameEightSlots(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MenuStateCustomGame *lobby = openEightSlotLobby(host);
    // The first frames make the map preview's texture.
    for (int frame = 0; frame < 3; ++frame) host.get()->getState()->render();
    // Waits until the warm-up frames are really drawn; otherwise their queued work would land in
    // the first sample.
    glFinish();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        host.get()->getState()->render();
        // OpenGL may only queue the commands of render(). glFinish blocks until they are carried
        // out, so the sample covers the drawing and not just its submission.
        glFinish();
        const double took = millisSince(start);
        samples.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    reportPercentiles(state, samples);
    lobby->returnToParentMenu();
}
BENCHMARK(BM_LobbyDrawingFrameEightSlots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The record the main thread builds for the broadcast task, eight slots.
void BM_LobbyBroadcastSnapshot(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MenuStateCustomGame *lobby = openEightSlotLobby(host);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new record is built within the timed part in every round, so its construction counts
        // as well. Its destruction comes after the time is taken.
        GameSettings snapshot;
        lobby->copyToGameSettings(&snapshot, false);
        benchmark::DoNotOptimize(snapshot.getFactionCount());
        const double took = millisSince(start);
        samples.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    reportPercentiles(state, samples);
    lobby->returnToParentMenu();
}
BENCHMARK(BM_LobbyBroadcastSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

// The pointer going back and forth between two entries of the open map
// list: each move reads the newly hovered map.
void BM_LobbyMapListHover(benchmark::State &state) {
    LobbyProgram &host = lobbyProgram();
    if (host.get() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    MenuStateCustomGame *lobby = host.openLobby(false);
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    auto *maps = dynamic_cast<GraphicComboBox *>(lobbyWidget("comboBoxMap"));
    const GraphicButton &open = maps->getButton();
    // The click goes to the middle of the button through the lobby's own handler, the path a
    // player's click takes.
    lobby->mouseClick(open.getX() + open.getW() / 2, open.getY() + open.getH() / 2, Shared::Platform::mbLeft);
    // Two entries are the minimum, since the loop needs a second one to move to.
    if (!maps->getDropDownOpen() || maps->getPopupButtonCount() < 2) {
        state.SkipWithError("the map list did not open");
        lobby->returnToParentMenu();
        return;
    }
    // The list may be scrolled, so the two entries are taken from the first visible one on. The
    // pointers rely on the list staying open with the same entries during the loop.
    const int first = maps->getScrollBar().getVisibleStart();
    const GraphicButton *entries[] = {&maps->getPopupButton(first), &maps->getPopupButton(first + 1)};
    std::vector<double> samples;
    int turn = 0;
    for (auto _ : state) {
        // The turns alternate 0, 1, 0, 1, so every move changes the hovered entry. Staying on one
        // entry would time moves that read no map.
        const GraphicButton &entry = *entries[turn++ % 2];
        const auto start = std::chrono::steady_clock::now();
        lobby->mouseMove(entry.getX() + entry.getW() / 2, entry.getY() + entry.getH() / 2, nullptr);
        const double took = millisSince(start);
        samples.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    // This is the length of the whole list, not just of its visible part.
    state.counters["maps"] = maps->getItemCount();
    reportPercentiles(state, samples);
    lobby->returnToParentMenu();
}
BENCHMARK(BM_LobbyMapListHover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
