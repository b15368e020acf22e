// The computer player's choices in small worlds of the fixture tree, one
// world per case: where a building goes, which building comes next, how the
// attack force it waits for grows, where a scout goes, when a far deposit
// makes it expand, and how many repairers a damaged building gets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_rules_building.h"
#include "ai/ai_rules_units.h"
#include "ai/ai_task.h"
#include "computer_player_fixture.h"
#include "game/commander.h"
#include "type_instances/command.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "world/map.h"
#include "world/surface_cell.h"

using namespace Zorvan::Game;

namespace {

std::string cellText(const Vec2i &pos) { return std::to_string(pos.x) + "," + std::to_string(pos.y); }

class AiFixtureWorldsTest : public ZorvanTest::ComputerPlayerMatch {
public:
    // A match on surfaceWidth x 8 surface cells whose northmen (faction 0,
    // home (2, 2)) play at the level against southmen at CPU level, no unit
    // on the map yet.
    void startWorld(ControlType level, int surfaceWidth) {
        players.clear();
        match.reset();
        match.reset(new ZorvanTest::LiveMatch(surfaceWidth, 8));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(-1);
        match->map()->setStartLocations({Vec2i(2, 2), Vec2i(12, 12)});
        northFaction = match->world.addFaction();
        northFaction->init(north, level, tree.get(), &match->world, 0, 0, 0, false, true, nullptr, false);
        southFaction = cpuFaction(south, 1);
    }

    const UnitType *northType(const char *name) const { return unitType(north, name); }
    Unit *northUnit(const char *type, const Vec2i &pos) {
        return born(nextUnitId++, unitType(north, type), northFaction, pos);
    }
    // count workers in rows of five from (6, 8).
    void northWorkers(int count) {
        for (int i = 0; i < count; ++i) {
            northUnit("worker", Vec2i(6 + i % 5, 8 + i / 5));
        }
    }
    // A worker raising a castle at (8, 8).
    Unit *northBuilder(const Vec2i &pos) {
        Unit *builder = northUnit("worker", pos);
        builder->giveCommand(new Command(command(builder->getType(), "build"), Vec2i(8, 8), northType("castle"), 0));
        return builder;
    }
    void northArchers(int count) {
        for (int i = 0; i < count; ++i) {
            northUnit("archer", Vec2i(6 + i % 5, 8 + i / 5));
        }
    }
    static void halveHp(Unit *unit) { unit->setHp(unit->getType()->getTotalMaxHp(unit->getTotalUpgrade()) / 2); }

    // An explored gold patch on the surface cell: its four cells hold it.
    void putGold(const Vec2i &surfacePos) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        std::unique_ptr<Object> object(new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos));
        object->setResource(resource("gold"), cellPos);
        object->getResource()->setAmount(100);
        SurfaceCell *cell = match->map()->getSurfaceCell(surfacePos);
        cell->setObject(std::move(object));
        cell->setExplored(0, true);
    }

    Ai *northAi() { return players.back()->getAi(); }
    Commander *commander() { return match->game.getCommander(); }

    std::string siteFor(const char *building, const Vec2i &searchPos) {
        Vec2i site;
        return northAi()->findBuildingSite(unitType(north, building), searchPos, site) ? "site " + cellText(site)
                                                                                        : "no site";
    }

    std::string nextBuilding() {
        northAi()->addTask(new BuildTask(static_cast<const ResourceType *>(nullptr)));
        AiRuleBuild build(northAi());
        if (!build.test()) {
            return "no build task";
        }
        build.execute();
        std::string tasks;
        for (const Task *task : northAi()->getTasks()) {
            tasks += (tasks.empty() ? "" : "; ") + task->toText();
        }
        return tasks;
    }

    // minWarriors after one massive attack and after a second; "drawn" for
    // a value drawn anew within its bounds.
    std::string attackForce(int minWarriors) {
        Ai *ai = northAi();
        ai->setMinWarriors(minWarriors);
        std::string grown;
        for (int attack = 0; attack < 2; ++attack) {
            ai->launchMassiveAttack(Vec2i(12, 12), fLand, false);
            const bool drawn = ai->getRandomMinWarriorsReached() &&
                               ai->getMinWarriors() >= ai->getMaxMinWarriors() - 10 &&
                               ai->getMinWarriors() <= ai->getMaxMinWarriors() * 2;
            grown += (attack == 0 ? "" : " ") + (drawn ? std::string("drawn") : std::to_string(ai->getMinWarriors()));
        }
        return grown;
    }

    std::string scoutPatrol() {
        northAi()->sendScoutPatrol();
        std::string sent = "none sent";
        if (commander()->getWaitingComputerPlayerCommandCount() == 1) {
            commander()->updateNetwork(&match->game);
            for (int i = 0; i < northFaction->getUnitCount(); ++i) {
                const Unit *unit = northFaction->getUnit(i);
                if (unit->getCommandSize() > 0 && unit->getCurrCommand()->getCommandType()->getClass() == ccAttack) {
                    sent = "attack " + cellText(unit->getCurrCommand()->getPos());
                }
            }
        }
        return sent + ", cursor " + std::to_string(northAi()->getStartLoc());
    }

    std::string scoutRuleFires() { return AiRuleScoutPatrol(northAi()).test() ? "fires" : "waits"; }

    // An unstable base's massive attack by all hands; the builder is the
    // last unit.
    std::string allHandsAttack() {
        northAi()->launchMassiveAttack(Vec2i(12, 12), fLand, true);
        const int sent = commander()->getWaitingComputerPlayerCommandCount();
        commander()->updateNetwork(&match->game);
        const Unit *builder = northFaction->getUnit(northFaction->getUnitCount() - 1);
        return std::to_string(sent) + " sent, the builder " +
               builder->getCurrCommand()->getCommandType()->getName(false) + "s";
    }

    std::string expansion() {
        AiRuleExpand expand(northAi());
        if (!expand.test()) {
            return "stays";
        }
        expand.execute();
        const Task *task = northAi()->getNextTask();
        const auto *build = task != nullptr && task->getClass() == tcBuild ? static_cast<const BuildTask *>(task) : nullptr;
        return build != nullptr && build->getForcePos() ? build->toText() + " at " + cellText(build->getPos())
                                                        : "no forced build task";
    }

    std::string repairOrders() {
        AiRuleRepair repair(northAi());
        if (!repair.test()) {
            return "nothing to repair";
        }
        repair.execute();
        return std::to_string(commander()->getWaitingComputerPlayerCommandCount()) + " repairers";
    }

    int nextUnitId = 1;
};

TEST_F(AiFixtureWorldsTest, EachSmallWorldGivesTheComputerPlayersChoice) {
    typedef AiFixtureWorldsTest W;
    const struct Case {
        const char *world;
        ControlType level;
        int surfaceWidth;
        std::function<void(W &)> build;
        std::function<std::string(W &)> choose;
        const char *expected;
    } cases[] = {
        // The building site: square rings around the search position, each
        // square a cell wider on every side than the castle's AI build size.
        {"open ground: the first square of radius 1", ctCpu, 8, [](W &) {},
         [](W &w) { return w.siteFor("castle", Vec2i(8, 8)); }, "site 7,7"},
        {"a worker on (7, 7) pushes the site out to radius 2", ctCpu, 8,
         [](W &w) { w.northUnit("worker", Vec2i(7, 7)); }, [](W &w) { return w.siteFor("castle", Vec2i(8, 8)); },
         "site 6,9"},
        {"at the map's corner squares reaching off the map are passed over", ctCpu, 8, [](W &) {},
         [](W &w) { return w.siteFor("castle", Vec2i(1, 1)); }, "site 1,1"},

        // The next building of a generic build task: the faction's listed
        // minimums first, then the fewest of a kind, warrior producers
        // preferred while they are few.
        {"a castle and no tower: the listed two towers come first", ctCpu, 8,
         [](W &w) {
             w.northUnit("castle", Vec2i(2, 2));
             w.northUnit("worker", Vec2i(12, 12));
         },
         [](W &w) { return w.nextBuilding(); }, "Build tower"},
        {"a castle and two towers: another castle", ctCpu, 8,
         [](W &w) {
             w.northUnit("castle", Vec2i(2, 2));
             w.northUnit("tower", Vec2i(2, 8));
             w.northUnit("tower", Vec2i(5, 8));
             w.northUnit("worker", Vec2i(12, 12));
         },
         [](W &w) { return w.nextBuilding(); }, "Build castle"},
        {"two castles, as many as a faction may have, and two towers: a third tower", ctCpu, 8,
         [](W &w) {
             w.northUnit("castle", Vec2i(2, 2));
             w.northUnit("castle", Vec2i(6, 2));
             w.northUnit("tower", Vec2i(2, 8));
             w.northUnit("tower", Vec2i(5, 8));
             w.northUnit("worker", Vec2i(12, 12));
         },
         [](W &w) { return w.nextBuilding(); }, "Build tower"},

        // The attack force the base waits for grows with every massive
        // attack.
        {"normal level: by 3 up to the limit of 20, then no more", ctCpu, 8, [](W &) {},
         [](W &w) { return w.attackForce(19); }, "22 22"},
        {"ultra level: by 3, stopping at the limit", ctCpuUltra, 8, [](W &) {},
         [](W &w) { return w.attackForce(17); }, "20 20"},
        {"easy level: by 1 without a limit", ctCpuEasy, 8, [](W &) {}, [](W &w) { return w.attackForce(19); },
         "20 21"},
        {"mega level: by 3, then drawn anew once past the limit", ctCpuMega, 8, [](W &) {},
         [](W &w) { return w.attackForce(16); }, "19 drawn"},

        // Scout patrols of the easy level go to the start locations in turn.
        {"the next start location is the enemy's", ctCpuEasy, 8, [](W &w) { w.northUnit("worker", Vec2i(4, 4)); },
         [](W &w) { return w.scoutPatrol(); }, "attack 12,12, cursor 1"},
        {"the only worker is raising a castle: it stays at it", ctCpuEasy, 8,
         [](W &w) { w.northBuilder(Vec2i(4, 4)); },
         [](W &w) { return w.scoutPatrol(); }, "none sent, cursor 1"},
        {"the next start location is home: nobody goes, the cursor moves", ctCpuEasy, 8,
         [](W &w) {
             w.northUnit("worker", Vec2i(4, 4));
             w.northAi()->setStartLoc(1);
         },
         [](W &w) { return w.scoutPatrol(); }, "none sent, cursor 0"},

        // The massive attack of an unstable base takes the workers but the
        // first four harvesters, and never one raising a building.
        {"a builder and five workers, easy level", ctCpuEasy, 8,
         [](W &w) {
             w.northWorkers(5);
             w.northBuilder(Vec2i(4, 4));
         },
         [](W &w) { return w.allHandsAttack(); }, "1 sent, the builder builds"},

        // The scout rule waits for a stable base: more pure warriors than
        // minWarriors (7 at first), at every level.
        {"mega level, 7 archers", ctCpuMega, 8, [](W &w) { w.northArchers(7); },
         [](W &w) { return w.scoutRuleFires(); }, "waits"},
        {"mega level, 8 archers", ctCpuMega, 8, [](W &w) { w.northArchers(8); },
         [](W &w) { return w.scoutRuleFires(); }, "fires"},

        // Expansion: a deposit farther than 30 cells from every store of its
        // resource gets a store there.
        {"gold 30 cells from the castle", ctCpu, 20,
         [](W &w) {
             w.northUnit("castle", Vec2i(2, 2));
             w.northUnit("worker", Vec2i(8, 10));
             w.putGold(Vec2i(16, 1));
         },
         [](W &w) { return w.expansion(); }, "stays"},
        {"gold 31 cells from the castle", ctCpu, 20,
         [](W &w) {
             w.northUnit("castle", Vec2i(1, 2));
             w.northUnit("worker", Vec2i(8, 10));
             w.putGold(Vec2i(16, 1));
         },
         [](W &w) { return w.expansion(); }, "Build castle at 32,2"},

        // Repairers sent at once to a half-destroyed building: a worker base
        // (the castle stores and makes harvesters) gets as many as the
        // workers allow; anything else one at a time, and none at the easy
        // level.
        {"worker base, 6 workers", ctCpuUltra, 8,
         [](W &w) {
             halveHp(w.northUnit("castle", Vec2i(2, 2)));
             w.northWorkers(6);
         },
         [](W &w) { return w.repairOrders(); }, "1 repairers"},
        {"worker base, 8 workers", ctCpuUltra, 8,
         [](W &w) {
             halveHp(w.northUnit("castle", Vec2i(2, 2)));
             w.northWorkers(8);
         },
         [](W &w) { return w.repairOrders(); }, "2 repairers"},
        {"worker base, 10 workers", ctCpuUltra, 8,
         [](W &w) {
             halveHp(w.northUnit("castle", Vec2i(2, 2)));
             w.northWorkers(10);
         },
         [](W &w) { return w.repairOrders(); }, "3 repairers"},
        {"worker base, 12 workers", ctCpuUltra, 8,
         [](W &w) {
             halveHp(w.northUnit("castle", Vec2i(2, 2)));
             w.northWorkers(12);
         },
         [](W &w) { return w.repairOrders(); }, "5 repairers"},
        {"worker base, 13 workers, easy level: all 7 all the same", ctCpuEasy, 8,
         [](W &w) {
             halveHp(w.northUnit("castle", Vec2i(2, 2)));
             w.northWorkers(13);
         },
         [](W &w) { return w.repairOrders(); }, "7 repairers"},
        {"a tower, 13 workers, ultra level", ctCpuUltra, 8,
         [](W &w) {
             halveHp(w.northUnit("tower", Vec2i(2, 2)));
             w.northWorkers(13);
         },
         [](W &w) { return w.repairOrders(); }, "1 repairers"},
        {"a tower, 13 workers, easy level", ctCpuEasy, 8,
         [](W &w) {
             halveHp(w.northUnit("tower", Vec2i(2, 2)));
             w.northWorkers(13);
         },
         [](W &w) { return w.repairOrders(); }, "0 repairers"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world);
        startWorld(c.level, c.surfaceWidth);
        nextUnitId = 1;
        computerPlayer(0);
        c.build(*this);
        EXPECT_EQ(c.expected, c.choose(*this));
    }
}

}  // namespace
