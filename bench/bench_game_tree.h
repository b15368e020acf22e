/*
 * Builds a loaded tech tree in one constructor call: it makes a settings folder, points the
 * configuration and the game data variable at their places, loads the English texts, then loads
 * the tree for the factions asked for. The environment variable it sets stays set for the process
 * after the object is gone.
 */
#pragma once

// The game's own tech tree of the source tree, loaded headless for a
// benchmark of the game's code, with the settings files in a temporary folder
// that goes with the object.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "types/tech_tree.h"
#include "util/checksum.h"

namespace ZorvanBench {

class BenchGameTree {
public:
    explicit BenchGameTree(const std::vector<std::string> &factionNames) {
        char pattern[] = "/tmp/zorvan_bench_XXXXXX";
        // mkdtemp writes the folder's name over the X's in place, so the pattern has to be a
        // writable array.
        const char *made = mkdtemp(pattern);
        if (made == nullptr) {
            throw std::runtime_error("no temporary folder for the benchmark's settings");
        }
        settings = std::string(made) + "/";
        // The unnamed stream closes at the end of this statement, so the file is complete on disk
        // before the configuration is given its name.
        std::ofstream(settings + "game.ini") << "Windowed=true\n";
        using Zorvan::Game::Config;
        Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                            Config::FileNamePair(settings + "game.ini", settings + "gameuser.ini"),
                            Config::FlagPair(true, false), "");
        setenv(Zorvan::Game::gameDataEnvironmentVariable, (std::string(ZORVAN_SOURCE_DIR) + "/").c_str(), 1);
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, true);
        tree.reset(new Zorvan::Game::TechTree(
            Zorvan::Game::TechTree::SearchPaths{std::string(ZORVAN_SOURCE_DIR) + "/techs/"}));
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        // The set drops duplicate faction names and their order.
        tree->loadByName("emberfield", std::set<std::string>(factionNames.begin(), factionNames.end()), &checksum,
                         loadedFiles, false);
    }
    ~BenchGameTree() {
        // With an error code, remove_all reports a failed removal without a filesystem exception,
        // which would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(settings, ignored);
    }
    BenchGameTree(const BenchGameTree &) = delete;
    BenchGameTree &operator=(const BenchGameTree &) = delete;

    // The object keeps ownership: the pointer is valid only while it lives.
    Zorvan::Game::TechTree *get() const { return tree.get(); }
    Zorvan::Game::TechTree *operator->() const { return tree.get(); }

private:
    std::string settings;
    std::unique_ptr<Zorvan::Game::TechTree> tree;
};

}  // namespace ZorvanBench
