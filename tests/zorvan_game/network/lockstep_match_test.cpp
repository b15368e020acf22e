// A host process and its client processes play the game's own four-player map
// in lockstep on 127.0.0.1 (the peers are lockstep_peer, beside this program):
// each human seat is played by a computer player of the test's own through
// its peer's commander, the host's free seat by the host's computer player.
// Every peer must reach the same world checksum on every frame, and so must a
// one-process replay of the orders the host applied. A client that dies or
// falls behind is dropped by the host while the others go on; a player who
// joins the running match is in step with them from its first frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "build_paths.h"
#include "child_process.h"
#include "global/control_type.h"
#include "network/network_command.h"
#include "private_network.h"
#include "temp_dir.h"

using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

bool ciRun() { return std::getenv("CI") != nullptr; }

std::string peerProgram() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + "lockstep_peer";
}

// Frame number to its checksum line.
std::map<int, std::string> readFrames(const std::string &path) {
    std::ifstream in(path);
    std::map<int, std::string> frames;
    for (std::string line; std::getline(in, line);) {
        frames[std::atoi(line.c_str())] = line;
    }
    return frames;
}

std::vector<std::string> readLines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The frame and the faction that sent each record the host applied.
std::vector<std::pair<int, Zorvan::Game::NetworkCommand>> readRecords(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, Zorvan::Game::NetworkCommand>> records;
    int32_t frame = 0;
    Zorvan::Game::NetworkCommand record;
    while (in.read(reinterpret_cast<char *>(&frame), sizeof frame) &&
           in.read(reinterpret_cast<char *>(&record), sizeof record)) {
        records.emplace_back(frame, record);
    }
    return records;
}

// The first line where two checksum lists part, or -1.
int firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

class LockstepMatchTest : public testing::Test {
protected:
    void SetUp() override { ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK(); }
    std::unique_ptr<ChildProcess> start(const std::string &mode, std::vector<std::string> arguments) {
        std::vector<std::string> argv = {peerProgram(), mode, "--data-root", std::string(ZorvanTest::sourceRootDir()) + "/"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::unique_ptr<ChildProcess>(new ChildProcess(argv, true));
    }
    std::unique_ptr<ChildProcess> host(int clients, int frames, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--port",    std::to_string(port), "--clients",
                                              std::to_string(clients), "--frames", std::to_string(frames),
                                              "--out",     folder.file("host.txt"), "--records",
                                              folder.file("records.bin")};
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::unique_ptr<ChildProcess> child = start("host", arguments);
        std::string rest;
        EXPECT_TRUE(child->waitForLine("listening", rest, 30000)) << child->transcript();
        return child;
    }
    std::unique_ptr<ChildProcess> client(int index, int frames, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--port", std::to_string(port), "--frames", std::to_string(frames),
                                              "--out", folder.file("client" + std::to_string(index) + ".txt")};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return start("client", arguments);
    }
    // A player who joins the running match.
    std::unique_ptr<ChildProcess> joiner(int frames) {
        return start("join", {"--port", std::to_string(port), "--frames", std::to_string(frames), "--out",
                              folder.file("joiner.txt")});
    }
    // Reads the peer's lines until it ends; its exit code.
    static int finish(ChildProcess &child, int timeoutMillis) {
        std::string line;
        while (child.readLine(line, timeoutMillis)) {
        }
        int code = -1;
        child.waitForExit(5000, &code);
        return code;
    }
    std::vector<std::string> replay(const std::string &records, int frames, const std::string &out) {
        std::unique_ptr<ChildProcess> child =
            start("replay", {"--records", records, "--frames", std::to_string(frames), "--out", out});
        EXPECT_EQ(0, finish(*child, 120000)) << child->transcript();
        return readLines(out);
    }

    TempDir folder;
    // The host's game port, the admin port after it, then the file server
    // and its data ports.
    int port = ZorvanTest::freeLoopbackPortBlock(12);
};

TEST_F(LockstepMatchTest, AHostAndTwoClientsStayInStepAndAReplayOfTheHostsOrdersReachesTheSameWorld) {
    const int frames = ciRun() ? 400 : 4000;
    std::unique_ptr<ChildProcess> hostPeer = host(2, frames);
    std::unique_ptr<ChildProcess> first = client(1, frames);
    std::unique_ptr<ChildProcess> second = client(2, frames);
    const int timeout = ciRun() ? 60000 : 300000;
    EXPECT_EQ(0, finish(*first, timeout)) << first->transcript();
    EXPECT_EQ(0, finish(*second, timeout)) << second->transcript();
    ASSERT_EQ(0, finish(*hostPeer, timeout)) << hostPeer->transcript();

    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client2.txt"))));
    // Each player's orders from its selection passed the local checks.
    for (const ChildProcess *peer : {hostPeer.get(), first.get(), second.get()}) {
        EXPECT_NE(std::string::npos, peer->transcript().find("selection move 0 for ")) << peer->transcript();
        EXPECT_NE(std::string::npos, peer->transcript().find("selection stop 0 for ")) << peer->transcript();
    }

    // Every seat gave orders, each applied on a key frame.
    std::set<int> senders;
    for (const auto &entry : readRecords(folder.file("records.bin"))) {
        EXPECT_EQ(0, entry.first % 10) << "an order applied off the key frames";
        senders.insert(entry.second.getFromFactionIndex());
    }
    EXPECT_EQ((std::set<int>{0, 1, 2}), std::set<int>(senders.begin(), senders.lower_bound(3)));

    EXPECT_EQ(-1, firstDifference(hostCRCs, replay(folder.file("records.bin"), frames, folder.file("replay.txt"))));
    // The orders are what moves the world: without them the replay parts.
    std::ofstream(folder.file("none.bin"), std::ios::binary).close();
    EXPECT_NE(-1, firstDifference(hostCRCs, replay(folder.file("none.bin"), frames, folder.file("bare.txt"))));
}

TEST_F(LockstepMatchTest, AKilledClientsSlotIsClosedAndRemovedAndTheOthersGoOnInStep) {
    const int frames = 400;
    std::unique_ptr<ChildProcess> hostPeer = host(2, frames, {"--pace-ms", "5"});
    std::unique_ptr<ChildProcess> first = client(1, frames);
    std::unique_ptr<ChildProcess> second = client(2, frames, {"--die-at-frame", "200"});
    EXPECT_EQ(0, finish(*first, 60000)) << first->transcript();
    finish(*second, 60000);
    ASSERT_EQ(0, finish(*hostPeer, 60000)) << hostPeer->transcript();
    EXPECT_NE(std::string::npos, hostPeer->transcript().find(" closed at frame ")) << hostPeer->transcript();
    // The dead client's slot is gone; the other's stays.
    EXPECT_NE(std::string::npos, hostPeer->transcript().find("slots 1\n")) << hostPeer->transcript();
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
}

// Of a host and three clients one is killed: the host's next connection
// check (every five seconds) hands its faction to a computer player, every
// peer marks the player's name, and the others go on in step.
TEST_F(LockstepMatchTest, AKilledClientsFactionGoesToAComputerPlayerAndTheOthersGoOnInStep) {
    const int frames = 1000;
    std::unique_ptr<ChildProcess> hostPeer = host(3, frames, {"--pace-ms", "10", "--replace-dropped"});
    std::unique_ptr<ChildProcess> first = client(1, frames);
    std::unique_ptr<ChildProcess> second = client(2, frames);
    std::unique_ptr<ChildProcess> killed = client(3, frames, {"--die-at-frame", "200"});
    std::string rest;
    ASSERT_TRUE(killed->waitForLine("launched as faction ", rest, 60000)) << killed->transcript();
    const std::string faction = rest.substr(0, rest.find_first_of("\r\n"));
    finish(*killed, 60000);
    ASSERT_TRUE(hostPeer->waitForLine("slot " + faction + " closed at frame ", rest, 60000)) << hostPeer->transcript();
    const auto closed = std::chrono::steady_clock::now();
    const std::string replaced = "faction " + faction + " replaced as *AI* seat" + faction + " at frame ";
    ASSERT_TRUE(hostPeer->waitForLine(replaced, rest, 10000)) << hostPeer->transcript();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(7));

    EXPECT_EQ(0, finish(*first, 120000)) << first->transcript();
    EXPECT_EQ(0, finish(*second, 120000)) << second->transcript();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    // Told once, in the players' language; applied on every peer alike.
    const std::string notice = "chat: Player #" + std::to_string(std::stoi(faction) + 1) + " [seat" + faction +
                               "] has disconnected, switching player to AI mode!";
    EXPECT_NE(std::string::npos, hostPeer->transcript().find(notice)) << hostPeer->transcript();
    for (const ChildProcess *peer : {first.get(), second.get()}) {
        EXPECT_NE(std::string::npos, peer->transcript().find(replaced)) << peer->transcript();
        EXPECT_NE(std::string::npos, peer->transcript().find(notice.substr(6))) << peer->transcript();
    }
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client2.txt"))));
}

// The same with the killed player an observer: its slot closes and it is
// told, but nobody takes over what it watched.
TEST_F(LockstepMatchTest, AKilledObserverGetsNoComputerPlayerAndTheOthersGoOnInStep) {
    const int frames = 800;
    std::unique_ptr<ChildProcess> hostPeer =
        host(3, frames, {"--pace-ms", "10", "--replace-dropped", "--observer-seat", "3"});
    std::vector<std::unique_ptr<ChildProcess>> clients;
    for (int index = 1; index <= 3; ++index) {
        clients.push_back(client(index, frames, {"--die-as-observer-at", "200"}));
    }
    std::string rest;
    ASSERT_TRUE(hostPeer->waitForLine("slot 3 closed at frame ", rest, 60000)) << hostPeer->transcript();
    const std::string notice = "chat: Player #4 [seat3] has disconnected, but player was only an observer!";
    ASSERT_TRUE(hostPeer->waitForLine(notice, rest, 10000)) << hostPeer->transcript();
    int finished = 0;
    for (const std::unique_ptr<ChildProcess> &peer : clients) {
        finished += finish(*peer, 120000) == 0 ? 1 : 0;
    }
    EXPECT_EQ(2, finished) << "the observer was killed, the players finished";
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    EXPECT_EQ(std::string::npos, hostPeer->transcript().find("faction 3 replaced")) << hostPeer->transcript();
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    for (int index = 1; index <= 3; ++index) {
        const std::vector<std::string> own = readLines(folder.file("client" + std::to_string(index) + ".txt"));
        if (!own.empty()) {
            EXPECT_EQ(-1, firstDifference(hostCRCs, own)) << "client " << index;
        }
    }
}

// The client's receiver sleeps through its first minute, so it sends no
// command list after the start: with a time limit of 18 s it is warned at the
// first check (15 s after the start, more than 9 s behind), the match is asked
// to pause for it, and it is dropped at the next check (19 s, beyond 18 s).
TEST_F(LockstepMatchTest, ASlowClientIsWarnedPausedForAndDroppedAtTheLimits) {
    std::unique_ptr<ChildProcess> hostPeer =
        host(1, 900, {"--pace-ms", "25", "--max-ahead", "0", "--lag-limits", "0,18,0,18", "--pause-for-lag",
                       "--linger-seconds", "1"});
    std::unique_ptr<ChildProcess> slow = client(1, 900, {"--simulate-lag", "60000"});
    std::string rest;
    ASSERT_TRUE(hostPeer->waitForLine("started", rest, 60000)) << hostPeer->transcript();
    // The pause is asked for during the check, its texts shown after it.
    ASSERT_TRUE(hostPeer->waitForLine("lag pause slot 1", rest, 20000)) << hostPeer->transcript();
    EXPECT_TRUE(hostPeer->waitForLine("chat: LAG WARNING for ", rest, 2000)) << hostPeer->transcript();
    ASSERT_TRUE(hostPeer->waitForLine("chat: DROPPING ", rest, 8000)) << hostPeer->transcript();
    EXPECT_TRUE(hostPeer->waitForLine("slot 1 closed at frame ", rest, 2000)) << hostPeer->transcript();
    slow->terminate();
    EXPECT_EQ(0, finish(*hostPeer, 60000)) << hostPeer->transcript();
}

// The client's receiver sleeps 22 s once, so at the first lag check (15 s
// after the start) it is more than half the 20 s limit behind: the match
// answers the server's report with a pause on every peer, and resumes when
// the server says the pause is over; the client caught up meanwhile and all
// peers are in step.
TEST_F(LockstepMatchTest, TheHostsMatchPausesForALaggingClientAndResumesWhenItCaughtUp) {
    // At least 10 ms a frame: the host still runs when the check comes.
    const int frames = ciRun() ? 2000 : 3000;
    std::unique_ptr<ChildProcess> hostPeer =
        host(1, frames, {"--pace-ms", "10", "--max-ahead", "0", "--lag-limits", "0,20,0,0", "--pause-for-lag",
                         "--match-lag"});
    std::unique_ptr<ChildProcess> slow = client(1, frames, {"--simulate-lag", "22000", "--lag-seconds", "1"});
    std::string rest;
    ASSERT_TRUE(hostPeer->waitForLine("started", rest, 60000)) << hostPeer->transcript();
    ASSERT_TRUE(hostPeer->waitForLine("match paused at frame ", rest, 40000)) << hostPeer->transcript();
    ASSERT_TRUE(hostPeer->waitForLine("match resumed at frame ", rest, 40000)) << hostPeer->transcript();
    EXPECT_EQ(0, finish(*slow, 120000)) << slow->transcript();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    EXPECT_EQ(std::string::npos, hostPeer->transcript().find(" closed at frame ")) << hostPeer->transcript();
    // Whether the slow client is seen standing paused depends on how far
    // behind it still is when the pause comes (a slower build applies the
    // pause and the resume in one catch-up); that it applied both alike shows
    // in the checksums below.
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))))
        << hostPeer->transcript() << slow->transcript();
}


// A host and two clients play; a new player joins the running match at the
// computer's seat. The host hands the player that faction, pauses, saves the
// match and serves the save; the joiner fetches it from the host's file
// server, loads it and tells the host, which resumes the match on every peer.
// From the first frame the joiner plays, its world is the others'.
TEST_F(LockstepMatchTest, APlayerJoiningTheRunningMatchTakesTheComputersSeatAndIsInStepFromItsFirstFrame) {
    const int frames = 1200;
    std::unique_ptr<ChildProcess> hostPeer = host(2, frames, {"--pace-ms", "10", "--allow-join"});
    std::unique_ptr<ChildProcess> first = client(1, frames);
    std::unique_ptr<ChildProcess> second = client(2, frames);
    std::string rest;
    // Once the players' units have been moved and stopped and the computer
    // has played a while.
    ASSERT_TRUE(hostPeer->waitForLine("selection stop ", rest, 60000)) << hostPeer->transcript();
    std::unique_ptr<ChildProcess> joining = joiner(frames);
    ASSERT_TRUE(joining->waitForLine("joined at frame ", rest, 120000)) << joining->transcript()
                                                                         << hostPeer->transcript();
    const int joinedAt = std::atoi(rest.c_str());
    EXPECT_NE(std::string::npos, rest.find(" as faction 3")) << rest;
    EXPECT_EQ(0, finish(*joining, 120000)) << joining->transcript();
    EXPECT_EQ(0, finish(*first, 120000)) << first->transcript();
    EXPECT_EQ(0, finish(*second, 120000)) << second->transcript();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    // The whole match stood at the frame of the save until the joiner had it,
    // and every peer handed the computer's faction to the player.
    const std::string pausedAt = "match paused at frame " + std::to_string(joinedAt) + "\n";
    const std::string network = "faction 3 control " + std::to_string(static_cast<int>(Zorvan::Game::ctNetwork)) + "\n";
    for (const ChildProcess *peer : {hostPeer.get(), first.get(), second.get()}) {
        EXPECT_NE(std::string::npos, peer->transcript().find(pausedAt)) << peer->transcript();
        EXPECT_NE(std::string::npos, peer->transcript().find(network)) << peer->transcript();
    }
    EXPECT_NE(std::string::npos, joining->transcript().find(network)) << joining->transcript();

    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client2.txt"))));
    const std::map<int, std::string> hostFrames = readFrames(folder.file("host.txt"));
    const std::map<int, std::string> joinerFrames = readFrames(folder.file("joiner.txt"));
    ASSERT_GT(joinedAt, 230);
    ASSERT_EQ(static_cast<std::size_t>(frames - joinedAt), joinerFrames.size());
    EXPECT_EQ(joinedAt + 1, joinerFrames.begin()->first);
    for (const auto &frame : joinerFrames) {
        ASSERT_EQ(hostFrames.at(frame.first), frame.second) << "the first frame that differs\n"
                                                      << joining->transcript() << hostPeer->transcript();
    }
    // The joiner's own orders were taken and applied by every peer alike.
    int joinerOrders = 0;
    for (const auto &entry : readRecords(folder.file("records.bin"))) {
        joinerOrders += entry.second.getFromFactionIndex() == 3 && entry.first > joinedAt ? 1 : 0;
    }
    EXPECT_GT(joinerOrders, 0);
}

// A host without a file server: the joiner cannot fetch the save and says
// why; once it has gone, the match it was paused for resumes and the others
// go on in step.
TEST_F(LockstepMatchTest, AJoinerThatCannotFetchTheSaveSaysWhyAndTheOthersGoOn) {
    const int frames = 800;
    std::unique_ptr<ChildProcess> hostPeer =
        host(2, frames, {"--pace-ms", "10", "--allow-join", "--no-file-server"});
    std::unique_ptr<ChildProcess> first = client(1, frames);
    std::unique_ptr<ChildProcess> second = client(2, frames);
    std::string rest;
    ASSERT_TRUE(hostPeer->waitForLine("started", rest, 60000)) << hostPeer->transcript();
    std::unique_ptr<ChildProcess> joining = joiner(frames);
    EXPECT_EQ(2, finish(*joining, 120000)) << joining->transcript();
    EXPECT_NE(std::string::npos,
              joining->transcript().find("error: no save to join: The host's saved game could not be fetched: "))
        << joining->transcript();
    ASSERT_TRUE(hostPeer->waitForLine("match paused at frame ", rest, 60000)) << hostPeer->transcript();
    ASSERT_TRUE(hostPeer->waitForLine("match resumed at frame ", rest, 60000)) << hostPeer->transcript();
    EXPECT_EQ(0, finish(*first, 120000)) << first->transcript();
    EXPECT_EQ(0, finish(*second, 120000)) << second->transcript();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client2.txt"))));
}

}  // namespace
