#pragma once

#include "match_frame.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "tileset_test_support.h"
#include "types/resource_type.h"
#include "platform/sdl/thread.h"
#include "frame_line.h"
#include "settings_match.h"
#include "world/world.h"
#include "written_maps.h"

namespace ZorvanTest {

// Flat dry maps of 64 x 64 surface cells (128 x 128 cells) with eight start
// locations well apart, a 16 x 16 one with two, and the same with only an
// island of dry ground in one corner.
inline const ScriptedMaps &worldMaps() {
    static const ScriptedMaps maps(R"(
m = MapFile(64, 64, 8)
m.starts = [(8, 8), (56, 56), (8, 56), (56, 8), (32, 8), (32, 56), (8, 32), (56, 32)]
m.heights = [f32(6.0)] * (64 * 64)
m.surfaces = [1] * (64 * 64)
m.objects = [0] * (64 * 64)
m.write(out, 'eight')
m = MapFile(16, 16, 2)
m.starts = [(4, 4), (12, 12)]
m.heights = [f32(6.0)] * 256
m.surfaces = [1] * 256
m.objects = [0] * 256
m.write(out, 'small')
m.height_factor = 1
m.water_level = 9
m.starts = [(3, 3), (12, 12)]
m.heights = [f32(12.0 if x < 7 and y < 7 else 1.0) for y in range(16) for x in range(16)]
m.write(out, 'island')
)");
    return maps;
}

// A world of its own (not the fixture's live match) that loads the test tech
// tree and a written map, and sets the match up from a game's settings. The
// southmen's hut yields 5 food, so that a producer shows in the balance.
class WorldMatchTest : public FixtureMatch, protected SettingsMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        ASSERT_TRUE(worldMaps().ok()) << "the python map writer failed";
        match.reset();
        Shared::Platform::setMainThreadId();
        // The day clock of a loaded tileset reads the day's length.
        gameConfig().setString("DayTime", "1000", true);
        const std::string hut = root.path() + "techs/fixture_tree/factions/southmen/units/hut/hut.xml";
        std::string text = readText(hut);
        const std::string empty = "<resource-requirements />";
        ASSERT_NE(std::string::npos, text.find(empty));
        text.replace(text.find(empty), empty.size(),
                     "<resource-requirements><resource name=\"food\" amount=\"-5\" /></resource-requirements>");
        std::ofstream(hut, std::ios::binary | std::ios::trunc) << text;
        newWorld();
    }

    void TearDown() override {
        endMatch();
        FixtureMatch::TearDown();
    }

    static std::string readText(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void newWorld() { newGame(); }

    // Slot i plays the northmen on even slots and the southmen on odd ones,
    // team i % 2, start location i; the local player sits in slot 0.
    SettingsMatch::Setup worldSetup(int factionCount, const std::string &mapName = "eight",
                                    bool withTileset = false) const {
        SettingsMatch::Setup setup;
        setup.techFolders = {root.path() + "techs/"};
        setup.tech = "fixture_tree";
        setup.factionTypes = {"northmen", "southmen"};
        if (withTileset) {
            setup.tilesetFolders = {"/nonexistent", WrittenTileset::instance().dataFolder()};
            setup.tileset = "meadow";
        }
        setup.mapPath = worldMaps().path(mapName);
        setup.slots = slotsInTurn(Zorvan::Game::GameSettings::slotCount, "northmen", "southmen", 2);
        setup.factionCount = factionCount;
        return setup;
    }

    void loadContent(const std::string &mapName, bool withTileset = false) {
        if (withTileset) {
            ASSERT_TRUE(WrittenTileset::instance().ok()) << "the tileset writer failed";
        }
        loadMatchContent(worldSetup(0, mapName, withTileset));
    }

    Zorvan::Game::GameSettings *settings(int factionCount) { return applySettings(worldSetup(factionCount)); }

    void startMatch(int factionCount, const std::string &mapName = "eight", bool withTileset = false) {
        loadContent(mapName, withTileset);
        settings(factionCount);
        world->init(game.get(), true, true);
    }

    // Every unit that can attack (else move) is sent to the middle of the
    // 'eight' map, where the two teams meet.
    void sendAllToTheMiddle() {
        for (int f = 0; f < world->getFactionCount(); ++f) {
            Zorvan::Game::Faction *faction = world->getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Zorvan::Game::Unit *unit = faction->getUnit(i);
                const Zorvan::Game::CommandType *attack =
                    unit->getType()->getFirstCommandTypeOfClass(Zorvan::Game::ccAttack);
                const Zorvan::Game::CommandType *move =
                    unit->getType()->getFirstCommandTypeOfClass(Zorvan::Game::ccMove);
                const Zorvan::Game::CommandType *order = attack != nullptr ? attack : move;
                if (order != nullptr) {
                    unit->giveCommand(new Zorvan::Game::Command(order, Zorvan::Game::Vec2i(64, 64)));
                }
            }
        }
    }

    // The world's own frame update run count times: one line "frame
    // checksum" per frame.
    std::vector<std::string> runFrames(int count) {
        std::vector<std::string> lines;
        for (int frame = 0; frame < count; ++frame) {
            ZorvanTest::stepMatchFrame(*world);
            lines.push_back(frameLine(world.get()));
        }
        return lines;
    }

    const Zorvan::Game::ResourceType *food() const { return world->getTechTree()->getResourceType("food"); }
    int balance(int factionIndex) const {
        return world->getFaction(factionIndex)->getResource(food(), true)->getBalance();
    }
};

}  // namespace ZorvanTest
