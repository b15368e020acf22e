// The report of the factions whose CRCs differ from the host's: which
// factions it names, and how it breaks into chat lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "global/lang.h"
#include "menu/lobby/lobby_content_check.h"

using Zorvan::Game::GameSettings;
using Zorvan::Game::Lang;
using Zorvan::Game::LobbyContentCheck;

namespace {

class LobbyFactionReport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZorvanTest::shippedGameConfig();
        setenv(Zorvan::Game::gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1);
        Lang::getInstance().loadLanguage("english", false, false);
    }
    static std::vector<std::string> report(const GameSettings::FactionCrcList &local,
                                           const GameSettings::FactionCrcList &host,
                                           const std::string &language = "english") {
        return LobbyContentCheck::factionReport(Lang::getInstance(), language, local, host);
    }
};

std::string headerOf(size_t local, size_t host) {
    return "The following factions are mismatched: [" + std::to_string(local) + " here][" + std::to_string(host) +
           " at the host] - ";
}

TEST_F(LobbyFactionReport, AgreeingListsGiveNoReport) {
    EXPECT_TRUE(report({{"a", 1}, {"b", 2}}, {{"b", 2}, {"a", 1}}).empty());
    EXPECT_TRUE(report({}, {}).empty());
}

// A changed faction finishes a line that holds 10 or more characters, so two
// changed factions give two lines, each with the header; only the last ends
// in a full stop.
TEST_F(LobbyFactionReport, EachChangedFactionStartsALineOfItsOwn) {
    const std::vector<std::string> lines = report({{"a", 1}, {"b", 2}}, {{"a", 5}, {"b", 6}});
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(headerOf(2, 2) + "a", lines[0]);
    EXPECT_EQ(headerOf(2, 2) + "b.", lines[1]);
}

TEST_F(LobbyFactionReport, MissingAndExtraFactionsShareALine) {
    const std::vector<std::string> lines = report({{"same", 1}, {"mine", 2}}, {{"same", 1}, {"theirs", 3}});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(headerOf(2, 2) + "theirs (missing), mine (extra).", lines[0]);
}

// Each player reads it in its own language; a language without the keys
// reads the English texts.
TEST_F(LobbyFactionReport, TheReportIsInTheLanguageAsked) {
    const GameSettings::FactionCrcList local = {{"mine", 2}};
    const GameSettings::FactionCrcList host = {{"theirs", 3}};
    ASSERT_EQ(1u, report(local, host, "deutsch").size());
    EXPECT_EQ("Diese Fraktionen weichen ab: [1 hier][1 beim Gastgeber] - theirs (fehlt), mine (zusätzlich).",
              report(local, host, "deutsch")[0]);
    EXPECT_EQ(headerOf(1, 1) + "theirs (missing), mine (extra).", report(local, host, "nolanguage").at(0));
}

// Missing and extra factions are put on one line until it holds more than
// 110 characters.
TEST_F(LobbyFactionReport, ALongLineIsBrokenBeforeTheNextMissingFaction) {
    GameSettings::FactionCrcList host;
    for (int faction = 0; faction < 8; ++faction) host.emplace_back("faction_number_" + std::to_string(faction), 1);
    const std::vector<std::string> lines = report({}, host);
    ASSERT_GE(lines.size(), 2u);
    std::string all;
    for (size_t line = 0; line < lines.size(); ++line) {
        EXPECT_EQ(0u, lines[line].find(headerOf(0, 8))) << lines[line];
        EXPECT_EQ(line + 1 == lines.size(), lines[line].back() == '.') << lines[line];
        if (line + 1 < lines.size()) {
            // The line was broken only once it was too long for one more.
            EXPECT_GT(lines[line].size(), LobbyContentCheck::reportLongLine);
            EXPECT_LT(lines[line].size(), LobbyContentCheck::reportLongLine + 40);
        }
        all += lines[line];
    }
    for (const auto &faction : host) EXPECT_NE(std::string::npos, all.find(faction.first + " (missing)")) << all;
}

}  // namespace
