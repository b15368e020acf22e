#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "../global/test_game_config.h"
#include "build_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "live_unit_support.h"
#include "temp_dir.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"

namespace ZorvanTest {

// The shared test tech tree loaded headless with its northmen and southmen,
// and a match on a 16 x 16 cell grid: faction 0 plays the northmen (team 0,
// the local player), faction 1 the southmen (team 1), both with their
// starting resources.
class FixtureMatch : public testing::Test {
protected:
    static void SetUpTestSuite() { gameConfig(); }

    void SetUp() override {
        ASSERT_EQ(nullptr, Zorvan::Game::Renderer::getLoaderInterface());
        const std::string techs = root.path() + "techs/";
        std::filesystem::copy(testSourceDir() + "/fixtures/techtree", techs, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(root.path() + "data/lang");
        std::ifstream english(std::string(ZorvanTest::sourceRootDir()) + "/data/lang/english.lng", std::ios::binary);
        std::ostringstream text;
        text << english.rdbuf();
        root.write("data/lang/english.lng", text.str());
        setenv(Zorvan::Game::gameDataEnvironmentVariable, root.path().c_str(), 1);
        gameConfig().setString("UserData_Root", "", true);
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, true);

        tree.reset(new Zorvan::Game::TechTree(Zorvan::Game::TechTree::SearchPaths{techs}));
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        tree->loadByName("fixture_tree", {"northmen", "southmen"}, &checksum, loadedFiles, false);
        north = tree->getTypeByName("northmen");
        south = tree->getTypeByName("southmen");
        startMatch();
    }

    void TearDown() override { match.reset(); }

    // A new match (the old one, with all its units, goes first).
    void startMatch() {
        match.reset();
        match.reset(new LiveMatch(8, 8));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(0);
        match->world.setScriptManager(scriptManager);
        northFaction = match->addFaction(north, 0, tree.get(), true);
        southFaction = match->addFaction(south, 1, tree.get(), true);
    }

    static Zorvan::Game::Config &gameConfig() { return ZorvanTest::testGameConfig(); }

    const Zorvan::Game::UnitType *unitType(const Zorvan::Game::FactionType *factionType, const char *name) const {
        return factionType->getUnitType(name);
    }
    const Zorvan::Game::ResourceType *resource(const char *name) const { return tree->getResourceType(name); }
    int amount(const Zorvan::Game::Faction *faction, const char *name) const {
        return faction->getResource(resource(name), true)->getAmount();
    }
public:
    // The command type of that name of a unit type.
    static const Zorvan::Game::CommandType *command(const Zorvan::Game::UnitType *type, const std::string &name) {
        for (int i = 0; i < type->getCommandTypeCount(); ++i) {
            if (type->getCommandType(i)->getName(false) == name) {
                return type->getCommandType(i);
            }
        }
        ADD_FAILURE() << "no command " << name;
        return nullptr;
    }

protected:
    // A finished unit: placed, in its faction and born.
    Zorvan::Game::Unit *born(int id, const Zorvan::Game::UnitType *type, Zorvan::Game::Faction *faction,
                             const Zorvan::Game::Vec2i &pos) {
        Zorvan::Game::Unit *unit = match->place(id, type, faction, pos);
        unit->born(nullptr);
        return unit;
    }

    TempDir root;
    std::unique_ptr<Zorvan::Game::TechTree> tree;
    const Zorvan::Game::FactionType *north = nullptr;
    const Zorvan::Game::FactionType *south = nullptr;
    // The script events' receiver of the next startMatch, if any.
    Zorvan::Game::ScriptManager *scriptManager = nullptr;
    std::unique_ptr<LiveMatch> match;
    Zorvan::Game::Faction *northFaction = nullptr;
    Zorvan::Game::Faction *southFaction = nullptr;
};

}  // namespace ZorvanTest
