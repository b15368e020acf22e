// The time from starting the game's program to its first drawn menu frame,
// as a player or a start script meets it (run under a display, e.g.
// xvfb-run): each iteration spawns the built program with the shipped data
// and settings plus "FirstMenuFrameFile", and the clock stops when the game
// has written that file after its first menu frame. The normal start goes
// through the intro (its 3 seconds included); "--starthost" opens the menus
// at once. The game's own counts, from its main body, are the counters
// window_ms (its window open, "WindowOpenFile"), first_frame_ms (the first
// frame of any kind on the window, "FirstFrameFile") and game_ms (the menu
// frame); first_frame_seen_ms is the time from the spawn until the first
// frame's file was seen. ZORVAN_BENCH_TALVOR names another build of the
// program to start instead (an older one, run side by side with this one).
// Recorded, never a pass mark.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include "bench_paths.h"
#include "private_network.h"

extern char **environ;

namespace {

const std::string sourceRoot = std::string(ZorvanBench::sourceRootDir()) + "/";

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A home and a settings folder of the run's own: the shipped settings with the
// report file set, the shipped key bindings.
struct StartFolder {
    std::string home;
    std::string settings;
    std::string report;
    std::string windowReport;
    std::string frameReport;

    bool make() {
        char pattern[] = "/tmp/zorvan_start_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        home = pattern;
        settings = home + "/settings/";
        report = home + "/first-menu-frame";
        windowReport = home + "/window-open";
        frameReport = home + "/first-frame";
        if (mkdir(settings.c_str(), 0700) != 0) return false;
        std::ofstream(settings + "zorvan.ini") << readFile(sourceRoot + "data/zorvan.ini")
                                               << "\nFirstMenuFrameFile=" << report << "\nWindowOpenFile="
                                               << windowReport << "\nFirstFrameFile=" << frameReport << "\n";
        std::ofstream(settings + "zorvankeys.ini") << readFile(sourceRoot + "data/zorvankeys.ini");
        return true;
    }
    ~StartFolder() {
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
};

std::string gameProgram() {
    const char *other = std::getenv("ZORVAN_BENCH_TALVOR");
    return other != nullptr && other[0] != '\0' ? std::string(other) : std::string(TALVOR_PROGRAM);
}

pid_t spawnGame(const StartFolder &folder, const std::vector<std::string> &options) {
    std::vector<std::string> arguments = {gameProgram(), "--ini-path=" + folder.settings,
                                          "--data-path=" + sourceRoot, "--resolution=800x600"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"HOME=" + folder.home, "ALSOFT_DRIVERS=null"};
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("HOME=", 0) != 0) variables.push_back(variable);
    }
    std::vector<char *> envp;
    for (std::string &variable : variables) envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.home.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void endGame(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 300; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

void BM_ProcessStartToFirstMenuFrame(benchmark::State &state, std::vector<std::string> options) {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        state.SkipWithError("no display");
        return;
    }
    const std::string networkMissing = ZorvanTest::privateNetworkMissing();
    if (std::find(options.begin(), options.end(), "--starthost") != options.end() && !networkMissing.empty()) {
        state.SkipWithError(networkMissing.c_str());
        return;
    }
    double gameMs = 0.0;
    double windowMs = 0.0;
    double frameMs = 0.0;
    double frameSeenMs = 0.0;
    for (auto _ : state) {
        StartFolder folder;
        if (!folder.make()) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawnGame(folder, options);
        if (pid < 0) {
            state.SkipWithError("the game's program could not be started");
            return;
        }
        const auto deadline = start + std::chrono::seconds(120);
        int status = 0;
        bool ended = false;
        auto frameSeen = start;
        while (!exists(folder.report) && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if (frameSeen == start && exists(folder.frameReport)) frameSeen = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto drawn = std::chrono::steady_clock::now();
        if (ended || !exists(folder.report)) {
            if (!ended) endGame(pid);
            state.SkipWithError("the game drew no menu frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
        if (frameSeen == start) frameSeen = drawn;
        gameMs += std::atof(readFile(folder.report).c_str());
        windowMs += std::atof(readFile(folder.windowReport).c_str());
        frameMs += std::atof(readFile(folder.frameReport).c_str());
        frameSeenMs += std::chrono::duration<double, std::milli>(frameSeen - start).count();
        endGame(pid);
    }
    state.counters["game_ms"] = benchmark::Counter(gameMs, benchmark::Counter::kAvgIterations);
    state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_ms"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_seen_ms"] = benchmark::Counter(frameSeenMs, benchmark::Counter::kAvgIterations);
}

// "--starthost" opens the host lobby over the menus; its own ports in case the
// lobby listens.
const std::vector<std::string> hostLobby = {"--starthost", "--use-ports=45731,45731,45733"};

BENCHMARK_CAPTURE(BM_ProcessStartToFirstMenuFrame, through_intro, std::vector<std::string>{})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstMenuFrame, host_lobby, hostLobby)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
