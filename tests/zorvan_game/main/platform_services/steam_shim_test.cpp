// The game's end of the Steam shim link against a python3 parent that holds
// the other ends of the pipe pair: the bytes of every command, the decoding
// of every event, damaged frames, and a parent that goes away.

#include "main/platform_services/steam_shim.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "steam_shim_parent.h"

using namespace Zorvan::Game;
using ZorvanTest::hexOf;

namespace {

// The next event, pumping for up to two seconds; false when none came.
bool pumpEvent(SteamShimEvent &event) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (const SteamShimEvent *next = steamShimPump()) {
            event = *next;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class SteamShimLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A write to a pipe without reader must not end the process even
        // where SIGPIPE keeps its default action.
        std::signal(SIGPIPE, SIG_DFL);
        ASSERT_TRUE(steamShimInit());
    }
    void TearDown() override { steamShimDeinit(); }

    ZorvanTest::SteamShimParent parent;
};

TEST(SteamShimInitTest, NeedsTwoNonZeroDecimalHandles) {
    struct Case {
        const char *readHandle;
        const char *writeHandle;
    };
    const std::string tooLong(64, '7');
    const Case cases[] = {{nullptr, "5"}, {"5", nullptr}, {"", "5"}, {"0", "5"}, {"5", "abc"}, {tooLong.c_str(), "5"}};
    for (const Case &entry : cases) {
        for (const auto &variable : {std::make_pair("STEAMSHIM_READHANDLE", entry.readHandle),
                                     std::make_pair("STEAMSHIM_WRITEHANDLE", entry.writeHandle)}) {
            if (variable.second == nullptr) {
                ::unsetenv(variable.first);
            } else {
                ::setenv(variable.first, variable.second, 1);
            }
        }
        EXPECT_FALSE(steamShimInit()) << (entry.readHandle ? entry.readHandle : "(none)") << " / "
                                      << (entry.writeHandle ? entry.writeHandle : "(none)");
        EXPECT_FALSE(steamShimIsOpen());
    }
    // A closed link sends nothing and hands out nothing.
    steamShimRequestStats();
    EXPECT_EQ(steamShimPump(), nullptr);
}

TEST_F(SteamShimLinkTest, EveryCommandGoesOutAsOneFrame) {
    struct Case {
        std::function<void()> send;
        std::string frame;
    };
    const Case cases[] = {
        {[] { steamShimPump(); }, "0101"},
        {[] { steamShimRequestStats(); }, "0102"},
        {[] { steamShimStoreStats(); }, "0103"},
        {[] { steamShimSetAchievement("ACH_WIN_ONE_GAME", true); }, "130401" + hexOf("ACH_WIN_ONE_GAME") + "00"},
        {[] { steamShimSetAchievement("x", false); }, "0404007800"},
        {[] { steamShimGetAchievement("ACH_PLAY_FIFTY_GAMES"); }, "1605" + hexOf("ACH_PLAY_FIFTY_GAMES") + "00"},
        {[] { steamShimResetStats(true); }, "020601"},
        {[] { steamShimSetStatI("x", 42); }, "07072a0000007800"},
        {[] { steamShimSetStatI("x", -2); }, "0707feffffff7800"},
        {[] { steamShimGetStatI("stat_online_kills"); }, "1308" + hexOf("stat_online_kills") + "00"},
        {[] { steamShimSetStatF("x", 12.75f); }, "070900004c417800"},
        {[] { steamShimGetStatF("x"); }, "030a7800"},
        {[] { steamShimGetPersonaName(); }, "010b"},
        {[] { steamShimGetCurrentGameLanguage(); }, "010c"},
        // A name that would make the frame longer than 256 bytes is not sent.
        {[] {
             steamShimSetStatI(std::string(250, 'n'), 1);
             steamShimGetStatI(std::string(253, 'n'));
             steamShimGetStatI(std::string(254, 'n'));
         },
         "ff08" + hexOf(std::string(253, 'n')) + "00"},
        {[] { steamShimDeinit(); }, "0100"},
    };
    for (const Case &entry : cases) {
        entry.send();
        EXPECT_EQ(parent.nextCommand(false), entry.frame);
    }
    std::string rest;
    EXPECT_TRUE(parent.child().waitForLine("EOF", rest, 5000)) << "the game's end is closed after the good-bye";
}

TEST_F(SteamShimLinkTest, EveryEventDecodes) {
    struct Case {
        std::string frame;
        int type;
        int okay;
        int ivalue;
        float fvalue;
        uint64_t epochsecs;
        std::string name;
    };
    const Case cases[] = {
        {"0100", SHIMEVENT_BYE, 1, 0, 0, 0, ""},
        {"020101", SHIMEVENT_STATSRECEIVED, 1, 0, 0, 0, ""},
        {"020100", SHIMEVENT_STATSRECEIVED, 0, 0, 0, 0, ""},
        {"020207", SHIMEVENT_STATSSTORED, 1, 0, 0, 0, ""},
        {"050305017800", SHIMEVENT_SETACHIEVEMENT, 1, 1, 0, 0, "x"},
        {"050300007800", SHIMEVENT_SETACHIEVEMENT, 0, 0, 0, 0, "x"},
        {"0c040100f15365000000007800", SHIMEVENT_GETACHIEVEMENT, 1, 1, 0, 1700000000, "x"},
        {"0c040000000000000000007800", SHIMEVENT_GETACHIEVEMENT, 1, 0, 0, 0, "x"},
        // 2: the shim could not tell, whatever the rest holds.
        {"0c0402ffffffffffffffff7800", SHIMEVENT_GETACHIEVEMENT, 0, 0, 0, UINT64_MAX, "x"},
        {"03050101", SHIMEVENT_RESETSTATS, 1, 1, 0, 0, ""},
        {"08060100010000" "7800", SHIMEVENT_SETSTATI, 1, 256, 0, 0, "x"},
        {"0807012a0000007800", SHIMEVENT_GETSTATI, 1, 42, 0, 0, "x"},
        {"080700feffffff7800", SHIMEVENT_GETSTATI, 0, -2, 0, 0, "x"},
        // Floats keep their fraction.
        {"08080100004c417800", SHIMEVENT_SETSTATF, 1, 0, 12.75f, 0, "x"},
        {"0809010000a0c17800", SHIMEVENT_GETSTATF, 1, 0, -20.0f, 0, "x"},
        {"08090166664e417800", SHIMEVENT_GETSTATF, 1, 0, 12.9f, 0, "x"},
        {"060a5275746800", SHIMEVENT_GETPERSONANAME, 1, 0, 0, 0, "Ruth"},
        {"090b" + hexOf("english") + "00", SHIMEVENT_GETCURRENTGAMELANGUAGE, 1, 0, 0, 0, "english"},
        // A name without its NUL ends with the frame.
        {"040a525554", SHIMEVENT_GETPERSONANAME, 1, 0, 0, 0, "RUT"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.frame);
        parent.send(entry.frame);
        SteamShimEvent event;
        ASSERT_TRUE(pumpEvent(event));
        EXPECT_EQ(event.type, entry.type);
        EXPECT_EQ(event.okay, entry.okay);
        EXPECT_EQ(event.ivalue, entry.ivalue);
        EXPECT_EQ(event.fvalue, entry.fvalue);
        EXPECT_EQ(event.epochsecs, entry.epochsecs);
        EXPECT_EQ(event.name, entry.name);
    }
}

TEST_F(SteamShimLinkTest, FramesOfOneReadComeOutOneByOne) {
    parent.send("020101" "0807012a0000007800");
    SteamShimEvent first;
    ASSERT_TRUE(pumpEvent(first));
    EXPECT_EQ(first.type, SHIMEVENT_STATSRECEIVED);
    // The second frame is already held: the next pump hands it out.
    const SteamShimEvent *next = steamShimPump();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->type, SHIMEVENT_GETSTATI);
    EXPECT_EQ(next->ivalue, 42);
}

TEST_F(SteamShimLinkTest, DamagedFramesAreDroppedAndTheLinkGoesOn) {
    // A length byte of 0 (which would hold up the link for good), an unknown
    // code, payloads too short for their code, a reset of three bytes, then
    // one good frame.
    parent.send("00" "00" "020c00" "03070100" "03090100" "03030000" "0a04000000000000000000" "0405010100" "020201");
    SteamShimEvent event;
    ASSERT_TRUE(pumpEvent(event));
    EXPECT_EQ(event.type, SHIMEVENT_STATSSTORED);
    EXPECT_TRUE(steamShimIsOpen());
    // A zero byte alone, and a frame behind it in a later write.
    parent.send("00");
    EXPECT_EQ(steamShimPump(), nullptr);
    parent.send("020101");
    ASSERT_TRUE(pumpEvent(event));
    EXPECT_EQ(event.type, SHIMEVENT_STATSRECEIVED);
}

TEST_F(SteamShimLinkTest, AFrameInPiecesWaitsForItsLastByte) {
    parent.send("0807012a00");
    EXPECT_EQ(steamShimPump(), nullptr);
    EXPECT_EQ(steamShimPump(), nullptr);
    parent.send("00007800");
    SteamShimEvent event;
    ASSERT_TRUE(pumpEvent(event));
    EXPECT_EQ(event.ivalue, 42);
    EXPECT_EQ(event.name, "x");
}

TEST_F(SteamShimLinkTest, AParentThatWentAwayClosesTheLinkAndTheProcessGoesOn) {
    parent.exit();
    // Written into a pipe nobody reads any more: no SIGPIPE may end us.
    steamShimSetStatI("stat_online_kills", 3);
    steamShimStoreStats();
    EXPECT_TRUE(steamShimIsOpen()) << "only a read finds out";
    EXPECT_EQ(steamShimPump(), nullptr);
    EXPECT_FALSE(steamShimIsOpen());
    steamShimRequestStats();
    EXPECT_EQ(steamShimPump(), nullptr);
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
