// How long an order takes from the player who gives it to being due on every
// peer of a network match: one host and 1 to 7 clients on 127.0.0.1 in this
// process, with real sockets, the host's slot workers and the clients'
// receiver threads. Each client runs its own loop on a thread of its own, as
// its main loop would: it takes each key frame's list and sends its orders.
// The host runs key frames back to back (a network frame period of 1), so the
// time measured is the network's and the threads', not the frame clock's.
//
// Measured per order: from the client's request (addRequestedCommand and the
// update that sends it) until the host and every client hold it among the
// orders to execute. Counter "host_cpu_us_per_client_frame": the host's main
// thread CPU time per key frame, divided by the number of clients (the slot
// workers' time is not in it).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "facilities/game_util.h"
#include "global/config.h"
#include "network/client_interface.h"
#include "network/server_interface.h"
#include "platform/posix/ip_address.h"
#include "private_network.h"
#include "util/checksum.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

typedef std::chrono::steady_clock Clock;

const int maxFramesAhead = 2;

void quietErrors(const char *, bool) {}

double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// A TCP port of 127.0.0.1 that was free a moment ago.
int freePort() {
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(handle, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

void setUpSettings(int port) {
    static bool done = false;
    if (!done) {
        done = true;
        char pattern[] = "/tmp/lockstep_bench_XXXXXX";
        const std::string folder = std::string(mkdtemp(pattern)) + "/";
        std::ofstream(folder + "game.ini") << "Windowed=true\nNetworkConsistencyChecks=true\n";
        Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                            Config::FileNamePair(folder + "game.ini", folder + "gameuser.ini"),
                            Config::FlagPair(true, false), "");
        NetworkInterface::setErrorDisplayCallback(quietErrors);
    }
    Config &config = Config::getInstance();
    config.setBool("EnableFTPServer", false, true);
    config.setString("PlayerId", "lockstep-bench", true);
    config.setString("PortServer", std::to_string(port), true);
    config.setString("ServerAdminPort", std::to_string(freePort()), true);
    // No lag control: the host runs far ahead of the frame clock on purpose.
    for (const char *key : {"MaxFrameCountLagAllowed", "MaxClientLagTimeAllowed", "MaxFrameCountLagAllowedEver",
                            "MaxClientLagTimeAllowedEver"}) {
        config.setInt(key, 0, true);
    }
}

GameSettings settingsFor(int clients) {
    GameSettings settings;
    settings.setFactionCount(clients + 1);
    settings.setNetworkFramePeriod(1);
    for (int faction = 0; faction <= clients; ++faction) {
        settings.setFactionControl(faction, faction == 0 ? ctHuman : ctNetwork);
        settings.setStartLocationIndex(faction, faction);
        settings.setNetworkPlayerName(faction, "player" + std::to_string(faction));
    }
    return settings;
}

// One client and the thread that plays its main loop.
struct BenchClient {
    ClientInterface interface;
    std::thread loop;
    std::atomic<int> lastSeenOrder{-1};
    std::atomic<int> frame{0};
    // The order the loop is to give next (client 0 only).
    std::atomic<int> requested{-1};
};

class LockstepBench {
public:
    explicit LockstepBench(int clientCount) : clientCount(clientCount) {
        const int port = freePort();
        setUpSettings(port);
        server.reset(new ServerInterface(false));
        server->setUnitLookup([](int unitId) {
            NetworkCommandSenderCheck::UnitFacts facts;
            facts.faction = unitId % 100;
            return facts;
        });
        for (int slot = 1; slot <= clientCount; ++slot) {
            server->addSlot(slot);
        }
        for (int i = 0; i < clientCount; ++i) {
            clients.emplace_back(new BenchClient());
            clients.back()->interface.connect(Shared::Platform::IpAddress("127.0.0.1"), port);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (server->getConnectedSlotCount(true) < clientCount && Clock::now() < deadline) {
            server->update();
            for (auto &client : clients) {
                client->interface.updateLobby();
            }
        }
        GameSettings settings = settingsFor(clientCount);
        server->launchGame(&settings);
        for (auto &client : clients) {
            while (!client->interface.getLaunchGame() && Clock::now() < deadline) {
                client->interface.updateLobby();
            }
        }
        Shared::Util::Checksum content;
        std::vector<std::thread> starts;
        for (auto &client : clients) {
            starts.emplace_back([&client, &content] { client->interface.waitUntilReady(&content); });
        }
        server->waitUntilReady(&content);
        for (std::thread &start : starts) {
            start.join();
        }
        for (auto &client : clients) {
            BenchClient *own = client.get();
            own->loop = std::thread([this, own] { runClient(*own); });
        }
    }
    ~LockstepBench() {
        stopping = true;
        // The key frames go on until every client's loop has left.
        for (int frames = 0; frames < 2000 && runningClients > 0; ++frames) {
            hostKeyFrame();
        }
        for (auto &client : clients) {
            client->interface.setQuitRequested(true);
            client->loop.join();
        }
        clients.clear();
        server.reset();
    }

    // One order of client 0, until every peer holds it; the host's CPU time
    // of its key frames is added to hostCpuMicros.
    double orderDelaySeconds(int order, double &hostCpuMicros, int &keyFrames) {
        const auto start = Clock::now();
        clients[0]->requested = order;
        hostWorkMicros = 0;
        bool hostHas = false;
        while (!hostHas || !everyClientSaw(order)) {
            hostHas = hostKeyFrame(order) || hostHas;
            ++keyFrames;
        }
        hostCpuMicros += hostWorkMicros;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    bool everyClientSaw(int order) const {
        for (const auto &client : clients) {
            if (client->lastSeenOrder.load() < order) {
                return false;
            }
        }
        return true;
    }

    // Whether the host's list held the order. The host keeps within a few
    // key frames of its slowest client, as a host paced by the frame clock
    // does: a client many lists behind would measure its backlog.
    bool hostKeyFrame(int order = -1) {
        for (const auto &client : clients) {
            while (client->frame.load() < frame.load() - maxFramesAhead && runningClients > 0) {
                std::this_thread::yield();
            }
        }
        const double cpuStart = threadCpuMicros();
        server->update();
        server->updateKeyframe(++frame);
        hostWorkMicros += threadCpuMicros() - cpuStart;
        bool found = false;
        for (const NetworkCommand &command : server->getPendingCommands()) {
            found = found || command.getUnitId() / 100 == order;
        }
        server->getPendingCommands().clear();
        return found;
    }

    void runClient(BenchClient &client) {
        ++runningClients;
        ClientInterface &interface = client.interface;
        int clientFrame = 0;
        int sentOrder = -1;
        // The records carry the sender's faction, which the host checks.
        World world;
        world.setThisFactionIndex(interface.getPlayerIndex());
        while (!interface.getQuitRequested() && !(stopping && clientFrame >= frame.load())) {
            interface.updateKeyframe(++clientFrame);
            client.frame = clientFrame;
            for (const NetworkCommand &command : interface.getPendingCommands()) {
                client.lastSeenOrder = std::max(client.lastSeenOrder.load(), command.getUnitId() / 100);
            }
            interface.getPendingCommands().clear();
            const int wanted = client.requested.load();
            if (wanted > sentOrder) {
                sentOrder = wanted;
                // Unit wanted * 100 + the player's faction: one of its own.
                const NetworkCommand command(&world, nctCancelCommand, wanted * 100 + interface.getPlayerIndex(), 0,
                                             Vec2i(0, 0), -1, -1, 0, false, 0, 0, -1);
                interface.addRequestedCommand(&command);
            }
            interface.setCurrentFrameCount(clientFrame);
            interface.update();
        }
        --runningClients;
    }

public:
    const int clientCount;

private:
    std::unique_ptr<ServerInterface> server;
    std::vector<std::unique_ptr<BenchClient>> clients;
    std::atomic<int> frame{0};
    std::atomic<bool> stopping{false};
    std::atomic<int> runningClients{0};
    // The host's CPU time in its update and key frames (not in its waits).
    double hostWorkMicros = 0;
};

void BM_OrderDelayToEveryPeer(benchmark::State &state) {
    const std::string networkMissing = ZorvanTest::privateNetworkMissing();
    if (!networkMissing.empty()) {
        state.SkipWithError(networkMissing.c_str());
        return;
    }
    const int clientCount = static_cast<int>(state.range(0));
    LockstepBench bench(clientCount);
    int order = 0;
    double hostCpuMicros = 0;
    int keyFrames = 0;
    for (auto _ : state) {
        state.SetIterationTime(bench.orderDelaySeconds(++order, hostCpuMicros, keyFrames));
    }
    state.counters["host_cpu_us_per_client_frame"] =
        keyFrames > 0 ? hostCpuMicros / keyFrames / clientCount : 0.0;
    state.counters["key_frames_per_order"] = order > 0 ? static_cast<double>(keyFrames) / order : 0.0;
}

}  // namespace

BENCHMARK(BM_OrderDelayToEveryPeer)->Arg(1)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond);
