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
#include "facilities/game_util.h"
#include "global/control_type.h"
#include "network/network_command.h"
#include "private_network.h"
#include "temp_dir.h"

using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

bool ciRun() { return std::getenv("CI") != nullptr; }

// The version text the host's greeting must be answered with.
std::string networkVersion() { return Zorvan::Game::getNetworkVersionString(); }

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

// An order a peer gave from its selection ("selection build 0 for 1 unit 12
// command 7"): its first unit and command type.
struct GivenOrder {
    int unitId = -1;
    int commandTypeId = -1;
};

GivenOrder givenOrder(const std::string &transcript, const std::string &order) {
    GivenOrder given;
    const std::size_t line = transcript.find("selection " + order + " ");
    const std::size_t unit = line == std::string::npos ? line : transcript.find(" unit ", line);
    const std::size_t command = unit == std::string::npos ? unit : transcript.find(" command ", unit);
    if (command != std::string::npos) {
        given.unitId = std::atoi(transcript.c_str() + unit + 6);
        given.commandTypeId = std::atoi(transcript.c_str() + command + 9);
    }
    return given;
}

bool hostApplied(const std::vector<std::pair<int, Zorvan::Game::NetworkCommand>> &records, int faction,
                 const GivenOrder &given) {
    for (const auto &entry : records) {
        const Zorvan::Game::NetworkCommand &record = entry.second;
        if (record.getNetworkCommandType() == Zorvan::Game::nctGiveCommand && record.getFromFactionIndex() == faction &&
            record.getUnitId() == given.unitId && record.getCommandTypeId() == given.commandTypeId) {
            return true;
        }
    }
    return false;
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
    // A player of our own (python3, the raw wire form) that takes a seat,
    // answers the launch with its Ready, waits for the host's and then acts.
    std::unique_ptr<ChildProcess> rawPlayer(const std::string &uuid, const std::vector<std::string> &actions) {
        std::vector<std::string> argv = {"python3",
                                         ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                         "127.0.0.1",
                                         std::to_string(port),
                                         "--version",
                                         networkVersion(),
                                         "--uuid",
                                         uuid,
                                         "--factions",
                                         "4",
                                         "--life",
                                         "120",
                                         "awaitmsg:4",
                                         "ready",
                                         "awaitmsg:3"};
        argv.insert(argv.end(), actions.begin(), actions.end());
        return std::unique_ptr<ChildProcess>(new ChildProcess(argv, true));
    }
    // A host and three clients, the third of which is killed at frame 200.
    struct ThreePlayers {
        std::unique_ptr<ChildProcess> host;
        std::unique_ptr<ChildProcess> first;
        std::unique_ptr<ChildProcess> second;
        // Empty when the killed client never launched.
        std::string killedFaction;
    };
    ThreePlayers threePlayersOneKilled(int frames, const std::vector<std::string> &hostOptions) {
        ThreePlayers players;
        players.host = host(3, frames, hostOptions);
        players.first = client(1, frames);
        players.second = client(2, frames);
        std::unique_ptr<ChildProcess> killed = client(3, frames, {"--die-at-frame", "200"});
        std::string rest;
        if (killed->waitForLine("launched as faction ", rest, 60000)) {
            players.killedFaction = rest.substr(0, rest.find_first_of("\r\n"));
        }
        finish(*killed, 60000);
        return players;
    }
    // The host's checksums of every frame are both clients' and, from the
    // frame after it joined, the joiner's.
    void expectInStepWithTheJoiner(int frames, int joinedAt) {
        const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
        ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
        EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
        EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client2.txt"))));
        const std::map<int, std::string> hostFrames = readFrames(folder.file("host.txt"));
        const std::map<int, std::string> joinerFrames = readFrames(folder.file("joiner.txt"));
        ASSERT_EQ(static_cast<std::size_t>(frames - joinedAt), joinerFrames.size());
        EXPECT_EQ(joinedAt + 1, joinerFrames.begin()->first);
        for (const auto &frame : joinerFrames) {
            ASSERT_EQ(hostFrames.at(frame.first), frame.second) << "the first frame that differs";
        }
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
    const std::vector<std::pair<int, Zorvan::Game::NetworkCommand>> records = readRecords(folder.file("records.bin"));
    for (const auto &entry : records) {
        EXPECT_EQ(0, entry.first % 10) << "an order applied off the key frames";
        senders.insert(entry.second.getFromFactionIndex());
    }
    EXPECT_EQ((std::set<int>{0, 1, 2}), std::set<int>(senders.begin(), senders.lower_bound(3)));
    // Each client's move, build and attack passed its slot and the host's
    // match applied them (every peer did: the checksums agree).
    for (const ChildProcess *peer : {first.get(), second.get()}) {
        const std::string transcript = peer->transcript();
        const std::size_t launched = transcript.find("launched as faction ");
        ASSERT_NE(std::string::npos, launched) << transcript;
        const int faction = std::atoi(transcript.c_str() + launched + 20);
        for (const char *order : {"move", "build", "attack"}) {
            const GivenOrder given = givenOrder(transcript, order);
            ASSERT_GE(given.unitId, 0) << order << "\n" << transcript;
            EXPECT_TRUE(hostApplied(records, faction, given)) << order << " of faction " << faction;
        }
    }

    EXPECT_EQ(-1, firstDifference(hostCRCs, replay(folder.file("records.bin"), frames, folder.file("replay.txt"))));
    // The orders are what moves the world: without them the replay parts.
    std::ofstream(folder.file("none.bin"), std::ios::binary).close();
    EXPECT_NE(-1, firstDifference(hostCRCs, replay(folder.file("none.bin"), frames, folder.file("bare.txt"))));
}

// A hostile player of our own (python3, the raw wire form) takes a seat and,
// once the match runs, sends one command list of records that every peer's
// commander would refuse as out of sync, ending the match for all: orders of
// its own worker (the second unit of each faction, whose fourth command is
// its build) with command types its type lacks or building facings outside
// the four, and orders forged for other factions. The host drops each with
// one line; it and the honest client play on in step.
TEST_F(LockstepMatchTest, AHostileClientsRefusedRecordsAreDroppedOneLineEachAndTheMatchPlaysOnInStep) {
    const int frames = 400;
    const std::string hostileRecords =
        "cmds:0,WF,0,9999,20,20,-1,0,F,0,F,0,0,0;"  // command types the worker's type lacks
        "0,WF,0,77,20,20,-1,0,F,0,F,0,0,0;"
        "0,WF,0,-1,20,20,-1,0,F,0,F,0,0,0;"
        "0,WF,0,32767,20,20,-1,0,F,0,F,0,0,0;"
        "0,WF,0,3,20,20,4,0,F,0,F,0,0,0;"  // build orders facing outside 0..3
        "0,WF,0,3,20,20,7,0,F,0,F,0,0,0;"
        "0,WF,0,3,20,20,-2,0,F,0,F,0,0,0;"
        "0,WF,0,3,20,20,100000,0,F,0,F,0,0,0;"
        "0,WO,0,1,20,20,-1,0,F,0,O,0,0,0;"  // another faction's worker
        "1,WO,0,0,0,0,-1,0,F,0,O,0,0,0;"    // its cancel
        "2,WO,0,0,9,9,-1,0,F,0,O,0,0,0;"    // its meeting point
        "0,WF,0,1,20,20,-1,0,F,0,O,0,0,0;"  // its own worker named for another faction
        "0,WO,0,1,20,20,-1,0,O,0,O,0,0,0";  // sent as another faction
    std::unique_ptr<ChildProcess> hostPeer = host(2, frames, {"--max-ahead", "0", "--linger-seconds", "20"});
    std::unique_ptr<ChildProcess> honest = client(1, frames);
    std::unique_ptr<ChildProcess> hostile = rawPlayer("hostile", {hostileRecords});
    std::string rest;
    ASSERT_TRUE(hostile->waitForLine("greeted ", rest, 30000)) << hostile->transcript();
    const int hostileSlot = std::atoi(rest.substr(rest.find(' ') + 1).c_str());
    ASSERT_TRUE(hostile->waitForLine("sent cmds", rest, 60000)) << hostile->transcript() << hostPeer->transcript();
    EXPECT_EQ(0, finish(*honest, 120000)) << honest->transcript();
    hostile->terminate();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();

    const std::string dropped = "Dropped a network command of kind ";
    const std::string onSlot = " on slot " + std::to_string(hostileSlot) + ": ";
    int lines = 0;
    for (std::size_t at = hostPeer->transcript().find(dropped); at != std::string::npos;
         at = hostPeer->transcript().find(dropped, at + 1)) {
        const std::size_t end = hostPeer->transcript().find('\n', at);
        EXPECT_NE(std::string::npos, hostPeer->transcript().substr(at, end - at).find(onSlot));
        ++lines;
    }
    EXPECT_EQ(13, lines) << hostPeer->transcript();
    for (const char *reason : {"the unit's type lacks", "facing 100000 of a build order", "of faction "}) {
        EXPECT_NE(std::string::npos, hostPeer->transcript().find(reason)) << reason;
    }
    EXPECT_EQ(std::string::npos, honest->transcript().find("out of sync")) << honest->transcript();
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
}

// A hostile player floods the match: bursts of three lists of 65,535 team
// votes (each of which passes the sender checks) some key frames apart. The
// host takes at most the slot's room of each key frame, drops the rest with
// one line for each list, and plays on in step with the honest client.
TEST_F(LockstepMatchTest, AFloodOfRecordsIsBoundedPerKeyFrameAndLoggedOnceForEachList) {
    const int frames = 600;
    const std::string vote = "repeat:65535:4,F,0,F,0,0,-1,0,F,0,F,0,0,0";
    std::vector<std::string> actions;
    const int bursts = 4;
    for (int burst = 0; burst < bursts; ++burst) {
        actions.insert(actions.end(), {vote, vote, vote, "sleep:0.3"});
    }
    std::unique_ptr<ChildProcess> hostPeer =
        host(2, frames, {"--max-ahead", "0", "--pace-ms", "10", "--linger-seconds", "20"});
    std::unique_ptr<ChildProcess> honest = client(1, frames);
    std::unique_ptr<ChildProcess> flood = rawPlayer("flood", actions);
    std::string rest;
    ASSERT_TRUE(flood->waitForLine("greeted ", rest, 30000)) << flood->transcript();
    const int floodSlot = std::atoi(rest.substr(rest.find(' ') + 1).c_str());
    EXPECT_EQ(0, finish(*honest, 120000)) << honest->transcript();
    flood->terminate();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();

    const std::string overflow = " network commands of a list on slot " + std::to_string(floodSlot) + ": more than ";
    int lines = 0;
    for (std::size_t at = hostPeer->transcript().find(overflow); at != std::string::npos;
         at = hostPeer->transcript().find(overflow, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(3 * bursts, lines) << hostPeer->transcript().substr(0, 4000);
    EXPECT_EQ(std::string::npos, hostPeer->transcript().find("Dropped a network command of kind 4"));
    std::map<int, int> votesPerKeyFrame;
    for (const auto &entry : readRecords(folder.file("records.bin"))) {
        if (entry.second.getFromFactionIndex() == floodSlot &&
            entry.second.getNetworkCommandType() == Zorvan::Game::nctSwitchTeamVote) {
            ++votesPerKeyFrame[entry.first];
        }
    }
    ASSERT_FALSE(votesPerKeyFrame.empty());
    for (const auto &keyFrame : votesPerKeyFrame) {
        EXPECT_LE(keyFrame.second, 1024) << "frame " << keyFrame.first;
    }
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
}

// A chatty player sends three bursts of 300 lines during the match: every
// line reaches the host and the other player, whatever the pace of the host's
// update against its slot's worker.
TEST_F(LockstepMatchTest, EveryLineOfAPlayersChatBurstsReachesTheOtherPeers) {
    const int frames = 600;
    std::vector<std::string> actions;
    for (int burst = 1; burst <= 3; ++burst) {
        actions.insert(actions.end(), {"chat:300:burst" + std::to_string(burst), "sleep:0.2"});
    }
    std::unique_ptr<ChildProcess> hostPeer =
        host(2, frames, {"--max-ahead", "0", "--pace-ms", "5", "--linger-seconds", "20"});
    std::unique_ptr<ChildProcess> listener = client(1, frames);
    std::unique_ptr<ChildProcess> chatty = rawPlayer("chatty", actions);
    std::string rest;
    ASSERT_TRUE(chatty->waitForLine("sent chat", rest, 60000)) << chatty->transcript();
    EXPECT_EQ(0, finish(*listener, 120000)) << listener->transcript();
    chatty->terminate();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    for (const ChildProcess *peer : {hostPeer.get(), listener.get()}) {
        std::set<std::string> heard;
        std::size_t at = 0;
        while ((at = peer->transcript().find("chat: burst", at)) != std::string::npos) {
            const std::size_t end = peer->transcript().find('\n', at);
            heard.insert(peer->transcript().substr(at + 6, end - at - 6));
            at = end;
        }
        EXPECT_EQ(900u, heard.size());
        for (const char *line : {"burst1 1", "burst2 150", "burst3 300"}) {
            EXPECT_EQ(1u, heard.count(line)) << line;
        }
    }
}

// The host's day lasts 1000 s, the client's 100 s: their content is the same,
// but their worlds would part at the first frame. The start tells both and the
// client does not start.
TEST_F(LockstepMatchTest, PeersWithDifferentDayLengthsAreToldAtTheStartAndTheClientDoesNotStart) {
    // Paced, the host's 200 frames last 5 s: long past the moment its reads
    // find the refusing client gone, which an unpaced host could outrun.
    std::unique_ptr<ChildProcess> hostPeer =
        host(1, 200, {"--max-ahead", "0", "--pace-ms", "25", "--linger-seconds", "20"});
    std::unique_ptr<ChildProcess> shortDay = client(1, 200, {"--day-time", "100"});
    EXPECT_EQ(3, finish(*shortDay, 60000)) << shortDay->transcript();
    EXPECT_NE(std::string::npos,
              shortDay->transcript().find("error: Checksum error, you don't have the same data as the server"))
        << shortDay->transcript();
    EXPECT_EQ(std::string::npos, shortDay->transcript().find("started")) << shortDay->transcript();
    // The client's texts tell the host why; they may be lost with the
    // connection the client drops at once, but the host sees the player go.
    bool told = false;
    std::string line;
    while (!told && hostPeer->readLine(line, 30000)) {
        told = line.rfind("chat: Checksum error", 0) == 0 || line.rfind("slot 1 closed at frame ", 0) == 0;
    }
    EXPECT_TRUE(told) << hostPeer->transcript();
    hostPeer->terminate();
}

// A player of our own sends the first 20 bytes of a command list once the
// match runs and then goes silent, its connection open. Its slot's worker waits
// for the rest without holding what the host's match needs: the host and the
// honest client step on in step, the slot is closed once the record stayed
// incomplete for its bound (the setting's default, 5 s), the computer takes
// the faction over and the match ends normally.
TEST_F(LockstepMatchTest, APlayerThatStallsInTheMiddleOfARecordIsDroppedWithinItsBoundAndTheOthersPlayOn) {
    const int frames = 1500;
    // The host does not wait for the stalled player's frames (the test
    // peer's own pacing would hold it back otherwise).
    std::unique_ptr<ChildProcess> hostPeer =
        host(2, frames, {"--pace-ms", "10", "--max-ahead", "0", "--replace-dropped"});
    std::unique_ptr<ChildProcess> honest = client(1, frames);
    const std::string partialList = "05" + std::string(38, '0');
    std::unique_ptr<ChildProcess> stalled = rawPlayer("stalled", {"sleep:1", "raw:" + partialList, "stall"});
    std::string rest;
    ASSERT_TRUE(stalled->waitForLine("greeted ", rest, 30000)) << stalled->transcript();
    const std::string slot = std::to_string(std::atoi(rest.substr(rest.find(' ') + 1).c_str()));
    ASSERT_TRUE(stalled->waitForLine("sent raw", rest, 60000)) << stalled->transcript() << hostPeer->transcript();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(hostPeer->waitForLine("slot " + slot + " closed at frame ", rest, 30000)) << hostPeer->transcript();
    const auto closed = std::chrono::steady_clock::now();
    const int closedAt = std::atoi(rest.c_str());
    EXPECT_GE(closed - sent, std::chrono::seconds(4)) << "closed before its bound";
    // A slot that waited for the record's end would never close; a loaded
    // machine closes it a few seconds late at most.
    EXPECT_LT(closed - sent, std::chrono::seconds(20)) << "closed long after its bound";
    ASSERT_TRUE(hostPeer->waitForLine("faction " + slot + " replaced as ", rest, 10000)) << hostPeer->transcript();
    EXPECT_EQ(0, finish(*honest, 120000)) << honest->transcript();
    stalled->terminate();
    ASSERT_EQ(0, finish(*hostPeer, 120000)) << hostPeer->transcript();
    // The host stepped on while the slot waited: at the pace of 10 ms a frame
    // it was well past the frame it had when the record began.
    EXPECT_GT(closedAt, 300) << hostPeer->transcript();
    const std::vector<std::string> hostCRCs = readLines(folder.file("host.txt"));
    ASSERT_EQ(static_cast<std::size_t>(frames), hostCRCs.size());
    EXPECT_EQ(-1, firstDifference(hostCRCs, readLines(folder.file("client1.txt"))));
}

// Each peer keeps its settings and logs in a folder of its own, inside the
// test's folder, and removes it when it ends.
TEST_F(LockstepMatchTest, APeersOwnFolderIsInsideTheTestsFolderAndGoneWhenItEnds) {
    std::ofstream(folder.file("none.bin"), std::ios::binary).close();
    std::unique_ptr<ChildProcess> child =
        start("replay", {"--records", folder.file("none.bin"), "--frames", "5", "--out", folder.file("replay.txt")});
    std::string rest;
    ASSERT_TRUE(child->waitForLine("folder ", rest, 30000)) << child->transcript();
    const std::string own = rest.substr(0, rest.find_first_of("\r\n"));
    EXPECT_EQ(0, own.rfind(folder.file("lockstep_peer_"), 0)) << own;
    EXPECT_EQ(0, finish(*child, 60000)) << child->transcript();
    EXPECT_NE(0, access(own.c_str(), F_OK)) << own << " is left";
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
    ThreePlayers match = threePlayersOneKilled(frames, {"--pace-ms", "10", "--replace-dropped"});
    ASSERT_FALSE(match.killedFaction.empty());
    std::unique_ptr<ChildProcess> &hostPeer = match.host;
    std::unique_ptr<ChildProcess> &first = match.first;
    std::unique_ptr<ChildProcess> &second = match.second;
    const std::string faction = match.killedFaction;
    std::string rest;
    ASSERT_TRUE(hostPeer->waitForLine("slot " + faction + " closed at frame ", rest, 60000)) << hostPeer->transcript();
    const auto closed = std::chrono::steady_clock::now();
    const std::string replaced = "faction " + faction + " replaced as *AI* seat" + faction + " at frame ";
    ASSERT_TRUE(hostPeer->waitForLine(replaced, rest, 10000)) << hostPeer->transcript();
    // The next check, five seconds on at most, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(15));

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

    ASSERT_GT(joinedAt, 230);
    expectInStepWithTheJoiner(frames, joinedAt);
    // The joiner's own orders were taken and applied by every peer alike.
    int joinerOrders = 0;
    for (const auto &entry : readRecords(folder.file("records.bin"))) {
        joinerOrders += entry.second.getFromFactionIndex() == 3 && entry.first > joinedAt ? 1 : 0;
    }
    EXPECT_GT(joinerOrders, 0);
}

// A player is killed; its faction goes to a computer player on every peer.
// A new player then joins at that seat and takes the faction back: every peer
// hands it over on the same frame (control changes what path finding does),
// and all of them, the joiner too, stay in step for 500 frames and more.
TEST_F(LockstepMatchTest, APlayerWhoTakesBackAFactionTheComputerTookOverDoesSoOnEveryPeer) {
    const int frames = 2400;
    ThreePlayers match = threePlayersOneKilled(frames, {"--pace-ms", "10", "--replace-dropped", "--allow-join"});
    ASSERT_FALSE(match.killedFaction.empty());
    const std::string &faction = match.killedFaction;
    std::string rest;
    ASSERT_TRUE(match.host->waitForLine("faction " + faction + " replaced as ", rest, 30000))
        << match.host->transcript();
    std::unique_ptr<ChildProcess> joining = joiner(frames);
    ASSERT_TRUE(joining->waitForLine("joined at frame ", rest, 120000)) << joining->transcript()
                                                                         << match.host->transcript();
    const int joinedAt = std::atoi(rest.c_str());
    EXPECT_NE(std::string::npos, rest.find(" as faction " + faction)) << rest;
    EXPECT_EQ(0, finish(*joining, 180000)) << joining->transcript();
    EXPECT_EQ(0, finish(*match.first, 180000)) << match.first->transcript();
    EXPECT_EQ(0, finish(*match.second, 180000)) << match.second->transcript();
    ASSERT_EQ(0, finish(*match.host, 180000)) << match.host->transcript();
    ASSERT_LE(joinedAt + 500, frames);

    const std::string network =
        "faction " + faction + " control " + std::to_string(static_cast<int>(Zorvan::Game::ctNetwork)) + "\n";
    for (const ChildProcess *peer : {match.host.get(), match.first.get(), match.second.get(), joining.get()}) {
        EXPECT_NE(std::string::npos, peer->transcript().find(network)) << peer->transcript();
    }
    expectInStepWithTheJoiner(frames, joinedAt);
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
