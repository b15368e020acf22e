#pragma once

// The game's texts and its own tech tree read from the source tree, with the
// settings of the run in a temporary folder that goes with the object.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"

namespace ZorvanBench {

class GameBenchContent {
public:
    // folderPattern: a mkdtemp pattern ending in XXXXXX. Without a folder
    // nothing is loaded and getTree() is null.
    explicit GameBenchContent(const std::string &folderPattern) {
        std::string pattern = folderPattern;
        const char *made = mkdtemp(&pattern[0]);
        if (made == nullptr) {
            return;
        }
        folder = std::string(made) + "/";
        using namespace Zorvan::Game;
        std::ofstream(folder + "game.ini") << "Windowed=true\n";
        Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                            Config::FileNamePair(folder + "game.ini", folder + "gameuser.ini"),
                            Config::FlagPair(true, false), "");
        setenv(gameDataEnvironmentVariable, (std::string(sourceRootDir()) + "/").c_str(), 1);
        Lang::getInstance().loadLanguage("english", false, true);
        tree.reset(new TechTree(TechTree::SearchPaths{std::string(sourceRootDir()) + "/techs/"}));
        Shared::Util::Checksum checksum;
        LoadedFileList loadedFiles;
        tree->loadByName("emberfield", {"highguard", "marshfolk"}, &checksum, loadedFiles, false);
    }
    ~GameBenchContent() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    GameBenchContent(const GameBenchContent &) = delete;
    GameBenchContent &operator=(const GameBenchContent &) = delete;

    const Zorvan::Game::TechTree *getTree() const { return tree.get(); }
    // The temporary folder, with a trailing '/'; empty without one.
    const std::string &getFolder() const { return folder; }

private:
    std::string folder;
    std::unique_ptr<Zorvan::Game::TechTree> tree;
};

// A faction's block of born units: its mobile unit types of size 1 in turn,
// in rows of 100 from (14, factionIndex * 14 + 4) on every second row, with
// ids from nextId on.
inline std::vector<Zorvan::Game::Unit *> placeBenchUnits(Zorvan::Game::Faction *faction, Zorvan::Game::Map *map,
                                                       int factionIndex, int count, int &nextId) {
    using namespace Zorvan::Game;
    const FactionType *type = faction->getType();
    std::vector<const UnitType *> mobile;
    for (int t = 0; t < type->getUnitTypeCount(); ++t) {
        if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
            mobile.push_back(type->getUnitType(t));
        }
    }
    std::vector<Unit *> units;
    for (int i = 0; i < count && !mobile.empty(); ++i) {
        const Vec2i pos(i % 100 + 14, factionIndex * 14 + (i / 100) * 2 + 4);
        Unit *unit = new Unit(nextId++, new UnitPathBasic(), pos, mobile[i % mobile.size()], faction, map, 0);
        unit->create(false);
        unit->born(nullptr);
        units.push_back(unit);
    }
    return units;
}

}  // namespace ZorvanBench
