// Network matches of real game processes on 127.0.0.1 as players meet them:
// each process with its own X server, home, settings and ports, driven
// through its screens with synthetic input by a python3 script that checks
// what the processes wrote (their per-frame world checksums, their saved
// set-ups, their output). Each test runs one flow of the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_paths.h"
#include "private_network.h"
#include "temp_dir.h"

#ifndef PLACEMENT_CUTTER
#define PLACEMENT_CUTTER ""
#endif

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

// Runs the script's flow; the script prints each check it made.
void runFlow(const std::string &flow) {
    const std::string here = ZorvanTest::testSourceDir() + "/zorvan_game/main/";
    const std::string command = "ZORVAN_PLACEMENT_CUTTER=" + quoted(PLACEMENT_CUTTER) + " python3 " +
                                quoted(here + "network_match_check.py") + " " + quoted(flow) + " " +
                                quoted(TALVOR_PROGRAM) + " " + quoted(TALVOR_TEST_BUILD) + " " +
                                quoted(ZorvanTest::sourceRootDir());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The windows run on X servers of the script's own (Xvfb), driven by xdotool.
bool toolsAvailable() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0; }

}  // namespace

#define ZORVAN_SKIP_WITHOUT_X_TOOLS()                                   \
    do {                                                                \
        if (!toolsAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool"; \
    } while (0)

// A joiner whose server stops answering leaves its lobby after 30 s; one
// whose server is killed leaves at once; both back on the join screen.
TEST(NetworkMatchProcess, AJoinerLeavesTheLobbyOfAStoppedOrKilledServerForTheJoinScreen) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("silent-host");
}

TEST(NetworkMatchProcess, ThreePlayersFromTheMenusPlayInStepAndOneLeaves) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("milestone");
}

// The joiners start at the top menu and type the host's address on the join
// screen; each step waits for its screen's widgets in read-back frames.
TEST(NetworkMatchProcess, TwoPlayersJoinFromTheJoinScreenByAddressAndPlayInStep) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("milestone-join-screen");
}

// Players named in three scripts with the rule's 16 characters, one named
// "???", one named with spaces and one whose name holds stray bytes: the
// host's settings and status name each whole, cleaned, and as a player.
TEST(NetworkMatchProcess, EveryJoinersNameReachesTheHostAndTheOthersWholeAndAsAPlayersName) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("whole-names");
}

// Players of our own named with an invisible character, like a seat, like
// the host with a space behind, and "José" in both of Unicode's forms; one
// of them chats 500 bytes of CJK without a zero and a line with a newline,
// BEL and ESC; a real joiner types 16 letters, then "???", into its own row.
// The host's settings name each as a reader tells them apart, the lines
// reach the others whole and on one line, and the row's name stands whole.
TEST(NetworkMatchProcess, NamesAndChatFromOutsideReadAsTheyLook) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("readable-texts");
}

// A local scenario of a player whose name setting is "???" names the local
// player by the machine's name, on its end rows and in its chat's header.
TEST(NetworkMatchProcess, ALocalScenarioNamesAPlayerWhoseSettingNamesNobodyByTheMachine) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("scenario-player-name");
}

TEST(NetworkMatchProcess, TheHeadlessServersFirstClientAdministersItAndNoOtherMayChangeIt) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("headless-admin");
}

// The joiner sees its base and moves its camera; its minimap, read back at
// the join and after play, is lit only where its team explored by its own
// save of that moment; its lobby shows no status list while it waits.
TEST(NetworkMatchProcess, APlayerJoinsARunningMatchFromItsLobbyInStepAndSeesAndMovesItsView) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("join-in-progress");
}

// Two players click Play now in the lobbies of one running match within a
// second, and a third asks while they load: each takes a computer's seat,
// sees its base lit, and all agree with the host on every shared frame.
TEST(NetworkMatchProcess, PlayersJoiningARunningMatchTogetherOrWhileOthersLoadAllGetInAndPlayInStep) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("joiners-together");
}

// A match of a host and a joined player from the menus, saved by the host's
// save key and loaded by the host's program twice: the pause key resumes it
// from its saved frame, the joined player's faction goes to the computer,
// and both loads play the same frames. The joined player's own save, loaded
// alone by its program, leaves it its own faction and gives the host's to
// the computer.
TEST(NetworkMatchProcess, AHostsSavedNetworkMatchLoadedAgainPlaysOnWithTheAbsentPlayerAtTheComputer) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("saved-network-match");
}

TEST(NetworkMatchProcess, TheLastLaunchedSetupStartsAgainWithAutostartLastgame) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("autostart-lastgame");
}

TEST(NetworkMatchProcess, AJoinerFetchesTheHostsNewMapAndTechTreeInItsLobbyAndPlaysInStep) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v 7z >/dev/null") != 0) GTEST_SKIP() << "needs 7z";
    runFlow("lobby-downloads");
}

// A host killed inside the placement of a new copy of its tech tree, before
// the archive came beside it: after its next start its joiner fetches the
// tech tree from it, its check accepts it, and both play on it in step.
TEST(NetworkMatchProcess, AHostKilledInsideAPlacementServesTheCopyItKeptToAJoinerWhoPlaysOnIt) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v 7z >/dev/null") != 0) GTEST_SKIP() << "needs 7z";
    runFlow("cut-placement-served");
}

TEST(NetworkMatchProcess, TheHeadlessServersAdministratorSetsItUpFromItsLobbyScreenAndTheOtherPlayerCannot) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("headless-admin-player");
}

// Players of our own that send half a record at a hosting lobby, one after
// another, while two others chat: the lobby draws and relays at its normal
// rate (its drawn frames read through the X server), closes each of them
// within the record's bound and blocks no address.
TEST(NetworkMatchProcess, HalfRecordsAtAHostingLobbyNeitherStopItsFramesNorTheChatNorBlockAnAddress) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("half-records");
}

// A player of our own that sends part of a record once the match runs and
// goes silent: the headless server closes its slot within the record's bound,
// the computer takes its faction over, and the server and its administrator
// play on in step until quit ends the match.
TEST(NetworkMatchProcess, APlayerThatStallsInTheMiddleOfARecordIsDroppedWithinItsBoundAndTheOthersPlayOnInStep) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("stalled-record");
}

// A key name the program does not know in the player's key file ends
// nothing: the shipped key stands in at the top menu and in a match.
TEST(NetworkMatchProcess, AnUnknownKeyNameInThePlayersKeyFileIsToldOnceAndTheGamePlaysOn) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("unknown-key-name");
}

// Joiners of our own that go silent after their request and halfway through
// the saved match's fetch: the host drops each within its stage's bound, the
// match resumes, and the host and its player stay in step. A player of the
// game who asked with the second is in while the match waits, its view and
// minimap lit (frames read back), and plays on in step.
TEST(NetworkMatchProcess, ASilentJoinerHoldsTheRunningMatchOnlyWithinTheBoundOfItsStage) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("silent-joiners");
}

// A real joiner stopped once it asked to join, until the host dropped it at
// its join bound: going on, it reads the lists the host sent meanwhile, then
// the host's last word, and leaves its lobby for the join screen saying that
// the host dropped it and why, not that the host closed the connection.
TEST(NetworkMatchProcess, AJoinerTheHostDropsAtAJoinBoundIsToldWhy) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("dropped-joiner");
}

// The host killed mid-match: its joiners say the connection was lost, stop
// their worlds and claim no result; a joiner dropped for lag says so.
TEST(NetworkMatchProcess, AJoinerWhoseHostIsLostOrWhoWasDroppedForLagIsToldWhyAndItsWorldStops) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("lost-host");
}

// A proxy of ours passes three bytes of the host's next record to its joiner
// and then nothing, the connections kept open: the joiner's lobby and its
// running match draw on as without the cut (frames read through the X
// server) until the record's bound, then say which record did not arrive.
TEST(NetworkMatchProcess, AJoinersWindowDrawsOnWhileItsHostsRecordIsCutAndThenSaysWhichRecord) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("cut-record");
}

// A host that leaves with Exit game and a host stopped for 20 s: each
// joiner's box and end screen say which, and the host's row is the one
// marked as having left. Players who joined the running match, one of them
// after it left and came back from a new program twice, a computer's seat
// free, are named on every end screen by their own names and controls, and
// the one who came back holds its own seat, in one column; connections that
// drop while it is away go to the free computer's seat, never to its own.
TEST(NetworkMatchProcess, AJoinersBoxAndEndScreenSayWhetherItsHostLeftOrStoppedAnswering) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("host-ends");
}

// A published hosting lobby, its network still up, ended by SIGTERM and by
// the top menu's exit: the program ends with 0, never aborts.
TEST(NetworkMatchProcess, APublishedHostingLobbyEndsWithZeroBySignalAndByTheMenusExit) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("published-lobby-exit");
}

// A joiner asks from its in-game menu to join the host's team and the host
// answers Yes: two game minutes later the joiner's army stands unharmed, no
// unit of the new team hit by one of it, and both end screens count only
// enemy kills; the host's save of the switch plays on at peace when loaded.
TEST(NetworkMatchProcess, AJoinerLetIntoTheHostsTeamKeepsItsArmyUnharmedAndKillsOnlyEnemies) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("team-switch");
}

// The same when the joiner asks to join the computer's team and the computer,
// set to accept every switch, lets it in.
TEST(NetworkMatchProcess, AJoinerLetIntoAComputersTeamKeepsItsArmyUnharmedAndKillsOnlyEnemies) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    if (std::system("command -v import >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's import";
    runFlow("team-switch-by-computer");
}

// A host and its joiner, and a lone player's scenario match at 1920 x 1080,
// whose X servers end in the middle of the match: each process says that it
// lost its display and ends through its shutdown within seconds, with 1,
// without a sanitizer's report, a heap check's abort or a hang.
TEST(NetworkMatchProcess, GamesWhoseXServersEndSayItAndEndThroughTheirShutdown) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    ZORVAN_SKIP_WITHOUT_X_TOOLS();
    runFlow("lost-displays");
}
