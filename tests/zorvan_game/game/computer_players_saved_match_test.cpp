// Matches against computer players of every level on the game's eight-player
// map, saved while they produce and fight and started again from the file
// alone: the resumed match is the saved one on every frame for thousands of
// frames (longer than every period the computer players keep on their own),
// and a save loaded and saved again at once gives the same file but for its
// time stamp. A faction that switches team lives at peace with its new
// allies, before and after a save, whoever accepts it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "eight_hollows_computers.h"
#include "match_test_settings.h"
#include "temp_dir.h"
#include "game/commander.h"
#include "game/game.h"
#include "global/config.h"
#include "platform/sdl/thread.h"
#include "util/headless_mode.h"
#include "ai/ai_interface.h"
#include "game/stats.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "type_instances/unit.h"
#include "types/attack_skill_type.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

// The first line where two saved games differ but for the time they were
// written at; empty when they are the same.
std::string firstDifference(const std::string &path, const std::string &other) {
    const std::regex timestamp("timestamp=\"[^\"]*\"");
    std::istringstream a(ZorvanTest::readFileBytes(path));
    std::istringstream b(ZorvanTest::readFileBytes(other));
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || std::regex_replace(lineA, timestamp, "") != std::regex_replace(lineB, timestamp, "")) {
            return "line " + std::to_string(line) + ":\n" + lineA + "\n" + lineB;
        }
    }
}

class ComputerPlayersSavedMatchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        Shared::Platform::setMainThreadId();
        ZorvanTest::useMatchTestSettings();
        Config::getInstance().setBool("SaveCommandsForReplay", false, true);
    }

    static std::unique_ptr<Game> started(std::unique_ptr<Game> game) {
        game->load();
        game->init();
        return game;
    }

    static std::unique_ptr<Game> fromSavedGame(const std::string &path) {
        std::unique_ptr<Game> game = started(Game::newMatchFromSavedGame(path, nullptr, false, nullptr));
        game->setPaused(false, true);
        return game;
    }

    static std::vector<uint32_t> playFrames(Game &game, int count) {
        std::vector<uint32_t> frames;
        for (int i = 0; i < count; ++i) {
            game.stepWorld();
            frames.push_back(game.getWorld()->getFrameCRC());
        }
        return frames;
    }

    ZorvanTest::HeadlessFor headless{true};
    ZorvanTest::SavedGamesInTempFolder savedGames;
};

// The enemy the full search of the sight chooses in evaluation mode: every
// unit standing in a cell of the unit's range, in the search's scan order
// (x outer, y inner, land before air), no ally of the unit by Unit::isAlly
// (its faction's team as it is now); the nearest that can attack, by its
// centre (the first of those as near), else the first. Null for none.
Unit *fullSearchChoice(const Map *map, const Unit *unit, int range, const AttackSkillType *ast) {
    UnitUpdater::RangeCells cells;
    UnitUpdater::scanRangeCells(map, unit->getPos(), unit->getType()->getSize(), range, unit->getFloatCenteredPos(),
                                cells);
    Unit *first = nullptr;
    Unit *nearest = nullptr;
    int64_t nearestSquare = 0;
    const Vec2i centre = unit->getCenteredPos();
    for (const Cell *cell : cells) {
        for (int field = fLand; field <= fAir; ++field) {
            Unit *found = cell->getUnit(field);
            if ((ast != nullptr && !ast->getAttackField(static_cast<Field>(field))) || found == nullptr ||
                !found->isAlive() || unit->isAlly(found)) {
                continue;
            }
            first = first != nullptr ? first : found;
            if (!found->getType()->hasSkillClass(scAttack)) {
                continue;
            }
            const int half = found->getType()->getSize() / 2;
            const int64_t dx = centre.x - (found->getPos().x + half);
            const int64_t dy = centre.y - (found->getPos().y + half);
            if (nearest == nullptr || dx * dx + dy * dy < nearestSquare) {
                nearest = found;
                nearestSquare = dx * dx + dy * dy;
            }
        }
    }
    return nearest != nullptr ? nearest : first;
}

// What a watched stretch of a match showed.
struct Watched {
    std::vector<uint32_t> frameCRCs;
    std::string firstFriendlyHit;         // empty: none
    std::string firstSearchDifference;    // empty: none
    int searchesBesideAllies = 0;         // idle searches with a unit of another faction of the side in sight
};

// A team switch watched frame by frame: no unit of the side hurt by the
// side, and every idle unit's search as the full one.
class TeamSwitchMatchTest : public ComputerPlayersSavedMatchTest {
protected:
    static bool onSide(const Unit *unit, const std::set<int> &side) {
        return unit != nullptr && side.count(unit->getFactionIndex()) > 0;
    }

    // The non-building units of the host's factions move next to the
    // switched faction's start, as new allies come to stand beside it.
    static void bringBeside(World *world, const Faction *host, const Faction *switched) {
        Map *map = world->getMap();
        const Vec2i start = map->getStartLocation(switched->getStartLocationIndex());
        for (int i = 0; i < host->getUnitCount(); ++i) {
            Unit *unit = host->getUnit(i);
            if (!unit->isAlive() || !unit->getType()->hasSkillClass(scMove)) {
                continue;
            }
            map->releaseUnitCells(unit, unit->getPos(), true);
            ASSERT_TRUE(world->placeUnit(start, 30, unit)) << unit->getId();
            map->occupyUnitCells(unit, unit->getPos(), true, false);
        }
    }

    // Plays frames, each watched: the hit points every unit of the side lost
    // and to whom, and every idle unit's enemy search beside the full one.
    static Watched playWatched(Game &game, const std::set<int> &side, int frames) {
        World *world = game.getWorld();
        Watched watched;
        std::map<int, int> hpBefore;
        for (int frame = 0; frame < frames; ++frame) {
            hpBefore.clear();
            for (int f : side) {
                const Faction *faction = world->getFaction(f);
                for (int i = 0; i < faction->getUnitCount(); ++i) {
                    hpBefore[faction->getUnit(i)->getId()] = faction->getUnit(i)->getHp();
                }
            }
            game.stepWorld();
            watched.frameCRCs.push_back(world->getFrameCRC());
            for (int f : side) {
                const Faction *faction = world->getFaction(f);
                for (int i = 0; i < faction->getUnitCount(); ++i) {
                    const Unit *unit = faction->getUnit(i);
                    const auto before = hpBefore.find(unit->getId());
                    if (before == hpBefore.end() || unit->getHp() >= before->second) {
                        continue;
                    }
                    const Unit *attacker = world->findUnitById(unit->getLastAttackerUnitId());
                    if (watched.firstFriendlyHit.empty() && onSide(attacker, side)) {
                        std::ostringstream text;
                        text << "frame " << world->getFrameCount() << ": unit " << unit->getId() << " of faction "
                             << f << " lost " << before->second - unit->getHp() << " hit points to unit "
                             << attacker->getId() << " of faction " << attacker->getFactionIndex();
                        watched.firstFriendlyHit = text.str();
                    }
                }
            }
            compareIdleSearches(*world, side, watched);
        }
        return watched;
    }

    static void compareIdleSearches(World &world, const std::set<int> &side, Watched &watched) {
        for (int f = 0; f < world.getFactionCount(); ++f) {
            const Faction *faction = world.getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Unit *unit = faction->getUnit(i);
                const Command *command = unit->getCurrCommand();
                if (!unit->isAlive() || command == nullptr || command->getCommandType()->getClass() != ccStop) {
                    continue;
                }
                const UnitType *type = unit->getType();
                const AttackSkillType *ast =
                    type->hasSkillClass(scAttack)
                        ? static_cast<const AttackSkillType *>(type->getFirstSkillTypeOfClass(scAttack))
                        : nullptr;
                const int sight = type->getTotalSight(unit->getTotalUpgrade());
                Unit *found = nullptr;
                if (!world.getUnitUpdater()->unitOnRange(unit, sight, &found, ast, true)) {
                    found = nullptr;
                }
                Unit *expected = fullSearchChoice(world.getMap(), unit, sight, ast);
                if (found != expected && watched.firstSearchDifference.empty()) {
                    std::ostringstream text;
                    text << "frame " << world.getFrameCount() << ": unit " << unit->getId() << " of faction " << f
                         << " (team " << faction->getTeam() << ") chose "
                         << (found != nullptr ? std::to_string(found->getId()) + " of faction " +
                                                    std::to_string(found->getFactionIndex())
                                              : std::string("none"))
                         << ", the full search "
                         << (expected != nullptr ? std::to_string(expected->getId()) : std::string("none"));
                    watched.firstSearchDifference = text.str();
                }
                if (side.count(f) > 0 && besideAlly(world, unit, sight, side)) {
                    ++watched.searchesBesideAllies;
                }
            }
        }
    }

    // Whether a unit of another faction of the side stands within sight.
    static bool besideAlly(const World &world, const Unit *unit, int sight, const std::set<int> &side) {
        for (int f : side) {
            const Faction *faction = world.getFaction(f);
            for (int i = 0; f != unit->getFactionIndex() && i < faction->getUnitCount(); ++i) {
                if (Map::cellDistance(unit->getPos(), faction->getUnit(i)->getPos()) <= static_cast<float>(sight)) {
                    return true;
                }
            }
        }
        return false;
    }

    static void expectPeaceWithinTheSide(const Watched &watched, const World &world, const std::set<int> &side) {
        EXPECT_EQ("", watched.firstFriendlyHit) << "a unit of the side hit by the side";
        EXPECT_EQ("", watched.firstSearchDifference) << "an idle unit's search differs from the full search";
        EXPECT_GT(watched.searchesBesideAllies, 0) << "the new allies stood beside each other";
        for (int f = 0; f < world.getFactionCount(); ++f) {
            EXPECT_EQ(world.getStats()->getKills(f), world.getStats()->getEnemyKills(f))
                << "faction " << f << " killed within its team";
        }
        for (int f : side) {
            EXPECT_EQ(world.getFaction(*side.begin())->getTeam(), world.getFaction(f)->getTeam());
        }
    }
};

}  // namespace

TEST_F(ComputerPlayersSavedMatchTest, ASaveDuringProductionAndFightsResumesAsTheSameMatchAndSavesAgainAsTheSameFile) {
    const int playedAfter = 4000;
    const struct {
        int computers;
        int atLeast;  // the first frame worth a save
    } matches[] = {{1, 4000}, {4, 4000}, {7, 4000}};
    for (const auto &m : matches) {
        SCOPED_TRACE(std::to_string(m.computers) + " computer players");
        std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, ZorvanTest::eightHollowsAgainstComputers(m.computers), false)));
        playFrames(*game, m.atLeast);
        // Into a frame where a computer player produces and fights, on a
        // frame the periods of their rules have not reached yet.
        const int limit = m.atLeast + 80000;
        while (!ZorvanTest::computersProduceAndFight(*game, m.computers > 1) && game->getWorld()->getFrameCount() < limit) {
            game->stepWorld();
        }
        ASSERT_TRUE(ZorvanTest::computersProduceAndFight(*game, m.computers > 1)) << "no fight by frame " << limit << ", at " << game->getWorld()->getFrameCount();
        playFrames(*game, 7);
        const int savedAt = game->getWorld()->getFrameCount();
        // Paused as a loaded match starts, so that the round trip compares
        // like with like.
        game->setPaused(true, true);
        const std::string path = game->saveGame("match.xml", "saved/");
        game->setPaused(false, true);
        const std::vector<uint32_t> uninterrupted = playFrames(*game, playedAfter);
        game.reset();

        {
            std::unique_ptr<Game> loaded = started(Game::newMatchFromSavedGame(path, nullptr, false, nullptr));
            const std::string again = loaded->saveGame("again.xml", "saved/");
            EXPECT_EQ("", firstDifference(path, again)) << "a round trip keeps the file";
        }
        std::unique_ptr<Game> resumed = fromSavedGame(path);
        ASSERT_EQ(savedAt, resumed->getWorld()->getFrameCount());
        const std::vector<uint32_t> frames = playFrames(*resumed, playedAfter);
        for (int i = 0; i < playedAfter; ++i) {
            ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], frames[static_cast<std::size_t>(i)])
                << "the first frame that differs, " << savedAt + i + 1 << " (saved at " << savedAt << ")";
        }
    }
}

// A player asks to join a team of two computer players and the match is
// saved before they answer: the resumed computer players answer the same
// open votes, so the player joins their team as in the uninterrupted match.
TEST_F(ComputerPlayersSavedMatchTest, ASaveBeforeComputerPlayersAnswerAPlayersTeamSwitchResumesWithTheOpenVotes) {
    const int playedAfter = 400;
    GameSettings settings = ZorvanTest::eightHollowsAgainstComputers(4);
    const int askedTeam = 1;
    settings.setTeam(2, askedTeam);
    settings.setAiAcceptSwitchTeamPercentChance(100);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settings, false)));
    playFrames(*game, 200);
    World *world = game->getWorld();
    game->getCommander()->trySwitchTeam(world->getFaction(0), askedTeam);
    // The key frame after the ask opens a vote at each member of the team.
    game->stepWorld();
    ASSERT_NE(nullptr, world->getFaction(1)->getFirstOpenSwitchTeamVote());
    ASSERT_NE(nullptr, world->getFaction(2)->getFirstOpenSwitchTeamVote());
    const int savedAt = world->getFrameCount();
    game->setPaused(true, true);
    const std::string path = game->saveGame("votes.xml", "saved/");
    game->setPaused(false, true);
    const std::vector<uint32_t> uninterrupted = playFrames(*game, playedAfter);
    ASSERT_EQ(askedTeam, game->getWorld()->getFaction(0)->getTeam()) << "the computer players let the player in";
    // With the votes answered too.
    game->setPaused(true, true);
    const std::string answered = game->saveGame("answered.xml", "saved/");
    game.reset();

    for (const std::string &saved : {path, answered}) {
        std::unique_ptr<Game> loaded = started(Game::newMatchFromSavedGame(saved, nullptr, false, nullptr));
        const std::string again = loaded->saveGame("votes-again.xml", "saved/");
        EXPECT_EQ("", firstDifference(saved, again)) << "a round trip keeps the file " << saved;
    }
    std::unique_ptr<Game> resumed = fromSavedGame(path);
    const std::vector<uint32_t> frames = playFrames(*resumed, playedAfter);
    EXPECT_EQ(askedTeam, resumed->getWorld()->getFaction(0)->getTeam()) << "the resumed computer players answer too";
    for (int i = 0; i < playedAfter; ++i) {
        ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], frames[static_cast<std::size_t>(i)])
            << "the first frame that differs, " << savedAt + i + 1 << " (saved at " << savedAt << ")";
    }
}

// A faction that switches team in a running match of three factions, with
// its new allies brought to stand beside its units: for hundreds of frames
// no unit of the switched faction or of its new team loses hit points to a
// unit of the other (nor to one of its own), every idle unit's enemy search
// chooses what the full search of its sight, which tells allies by their
// factions' teams alone, chooses, and a kill counts as an enemy kill only
// between teams; the same after the match is saved and loaded, where the
// loaded match goes on as the saved one did, and when a computer player
// accepts the switch.
TEST_F(TeamSwitchMatchTest, AfterASwitchTheNewAlliesStandTogetherUnharmedAlsoAfterALoadAndWhenAComputerAccepts) {
    const int playedAfter = 400;
    const struct {
        const char *name;
        int switched;       // the faction that asks
        int host;           // the faction whose team it asks to join
        bool hostAnswers;   // the host's player answers Yes (else its computer player accepts)
    } cases[] = {
        {"a player lets a computer player's faction in", 1, 0, true},
        {"a computer player lets the player in", 0, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings settings = ZorvanTest::eightHollowsAgainstComputers(2);
        settings.setAiAcceptSwitchTeamPercentChance(100);
        std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settings, false)));
        World *world = game->getWorld();
        Faction *switched = world->getFaction(c.switched);
        Faction *host = world->getFaction(c.host);
        const int newTeam = host->getTeam();
        for (int i = 0; i < 40; ++i) {
            game->stepWorld();
        }
        game->getCommander()->trySwitchTeam(switched, newTeam);
        for (int i = 0; i < 200 && switched->getTeam() != newTeam; ++i) {
            game->stepWorld();
            SwitchTeamVote *vote = host->getSwitchTeamVote(c.switched);
            if (c.hostAnswers && vote != nullptr && !vote->voted) {
                SwitchTeamVote yes = *vote;
                yes.allowSwitchTeam = true;
                game->getCommander()->trySwitchTeamVote(host, &yes);
            }
        }
        ASSERT_EQ(newTeam, switched->getTeam()) << "the switch was accepted";
        if (game->getAiInterface(c.switched) != nullptr) {
            EXPECT_EQ(newTeam, game->getAiInterface(c.switched)->getTeamIndex()) << "the computer player follows";
        }
        bringBeside(world, host, switched);
        const std::set<int> side = {c.switched, c.host};
        game->setPaused(true, true);
        const std::string path = game->saveGame("switched.xml", "saved/");
        game->setPaused(false, true);

        const Watched uninterrupted = playWatched(*game, side, playedAfter);
        expectPeaceWithinTheSide(uninterrupted, *world, side);
        game.reset();

        if (c.hostAnswers) {
            SCOPED_TRACE("after the load");
            std::unique_ptr<Game> resumed = fromSavedGame(path);
            ASSERT_EQ(newTeam, resumed->getWorld()->getFaction(c.switched)->getTeam());
            const Watched loaded = playWatched(*resumed, side, playedAfter);
            expectPeaceWithinTheSide(loaded, *resumed->getWorld(), side);
            int sameFrames = 0;
            while (sameFrames < playedAfter && uninterrupted.frameCRCs[static_cast<std::size_t>(sameFrames)] ==
                                                   loaded.frameCRCs[static_cast<std::size_t>(sameFrames)]) {
                ++sameFrames;
            }
            EXPECT_EQ(playedAfter, sameFrames) << "the loaded match goes on as the saved one";
        }
    }
}
