// The end screen at the shipped window size, 1024x768 (run under Xvfb), in
// each shipped language: a match of a player with a name of 16 wide letters
// and of Mega, Ultra and Easy computers beside each other, and a player who
// left (a second line under the name), read back from the drawn table. The
// players' columns start 100 virtual units apart; what one column draws
// ends before the next one starts, and every cell still shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_window_start.h"
#include "game/stats.h"
#include "main/battle_end.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "main/program/startup_state.h"

using namespace Zorvan::Game;

namespace {

constexpr int windowW = 1024;
constexpr int windowH = 768;
// The table's rows, from the score up to the names (virtual units).
constexpr int tableBottom = 100;
constexpr int tableTop = 530;

int pixelsX(int units) { return units * windowW / 1000; }
int pixelsY(int units) { return units * windowH / 750; }
// Where column k (from 1) starts.
int columnX(int column) { return 80 + 100 * column; }

struct Player {
    const char *name;
    int control;
};

// Neighbouring computer players of the three kinds with the longest names,
// between players of 16 wide letters; the last one left before the end.
const Player players[] = {{"WWWWWWWWWWWWWWWW", 7}, {"", 4}, {"", 3}, {"", 1}, {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", 5}};
constexpr int columns = sizeof(players) / sizeof(players[0]);

// The match's statistics; with `inColumns` off every entry is an observer,
// which the table leaves out: its frame shows the screen without columns.
Stats match(bool inColumns) {
    Stats stats;
    stats.init(columns, 0, "Twin fords", "emberfield");
    for (int i = 0; i < columns; ++i) {
        stats.setControl(i, players[i].control);
        stats.setPlayerName(i, players[i].name);
        stats.setTeam(i, inColumns ? i : 8);
        stats.setResourceMultiplier(i, 1.0f);
        stats.setFactionTypeName(i, i % 2 == 0 ? "highguard" : "marshfolk");
        stats.setPlayerColor(i, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
        stats.setVictory(i, false);
    }
    for (int kill = 0; kill < 12345; ++kill) stats.addKill(1, true, true);
    stats.setPlayerLeftBeforeEnd(columns - 1, 123456);
    return stats;
}

class EndScreenColumns : public testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() {
        if (!start.beginSettings(windowW, windowH)) return;
        start.open();
        start.program->setState(new StartupState(start.program));
    }
    static void TearDownTestSuite() {
        if (start.window != nullptr) start.close();
    }
    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        start.window->switchLanguage(GetParam());
    }
    void TearDown() override {
        if (start.window == nullptr) return;
        start.program->setState(new StartupState(start.program));
        start.window->switchLanguage("english");
    }

    // The table's rows as the end screen of the statistics draws them.
    static std::vector<unsigned char> drawnTable(const Stats &stats) {
        BattleEnd *screen = new BattleEnd(start.program, stats, nullptr);
        start.program->setState(screen);
        for (int frame = 0; frame < 3; ++frame) screen->render();
        return ZorvanTest::readFrameRect(0, pixelsY(tableBottom), windowW, pixelsY(tableTop));
    }

    static ZorvanTest::ProgramWindowStart start;
};

ZorvanTest::ProgramWindowStart EndScreenColumns::start;

}  // namespace

TEST_P(EndScreenColumns, NoTextOfAColumnReachesTheNextOne) {
    const std::vector<unsigned char> without = drawnTable(match(false));
    const std::vector<unsigned char> with = drawnTable(match(true));
    const int rows = pixelsY(tableTop) - pixelsY(tableBottom);
    // What the columns draw: the pixels that differ from the screen without
    // them.
    const auto drawn = [&](int x, int row) {
        const size_t at = (static_cast<size_t>(row) * windowW + x) * 3;
        return std::abs(with[at] - without[at]) + std::abs(with[at + 1] - without[at + 1]) +
                   std::abs(with[at + 2] - without[at + 2]) >
               60;
    };
    const auto drawnIn = [&](int left, int right) {
        int count = 0;
        for (int row = 0; row < rows; ++row) {
            for (int x = left; x < right; ++x) count += drawn(x, row);
        }
        return count;
    };
    for (int column = 1; column <= columns; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        EXPECT_GT(drawnIn(pixelsX(columnX(column)), pixelsX(columnX(column) + 40)), 200) << "the column shows";
        if (column == columns) continue;
        // The three pixel columns before the next column starts: a text of
        // this column that runs on passes over them.
        const int next = pixelsX(columnX(column + 1));
        std::string reaching;
        for (int row = 0; row < rows; ++row) {
            for (int x = next - 3; x < next; ++x) {
                if (drawn(x, row)) {
                    reaching += " " + std::to_string(tableBottom + row * 750 / windowH);
                    break;
                }
            }
        }
        EXPECT_EQ("", reaching) << "rows (virtual y) whose text reaches the next column";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EndScreenColumns, testing::Values("english", "deutsch"));
