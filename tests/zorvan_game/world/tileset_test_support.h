/*
 * Runs a Python script on the first call of instance() and keeps the tileset it writes in a
 * temporary folder for the rest of the program. The constructor notes whether the script exited
 * with 0 and reads the stated colours into a map, so ok() should be checked before anything else
 * is used. All tests share the one object and its files, so a test that changes a file must work
 * on a copy.
 */
#pragma once

// The tileset that tests/support/make_tileset.py writes (generated images, a
// model converted by xml2z3m, WAV sounds), once per test program, and the
// colours it states.

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../shared_lib/graphics/program_run.h"
#include "build_paths.h"
#include "temp_dir.h"

namespace ZorvanTest {

struct Colour {
    int r = 0, g = 0, b = 0;
};

class WrittenTileset {
public:
    static const WrittenTileset &instance() {
        static WrittenTileset tileset;
        return tileset;
    }

    bool ok() const { return written; }
    const std::string &dataFolder() const { return folder; }
    std::string tilesetFolder() const { return folder + "meadow"; }
    Colour colour(const std::string &key) const { return colours.at(key); }

private:
    WrittenTileset() : folder(temp.path() + "tilesets/") {
        const ProgramResult result = runProgram({"python3", testSourceDir() + "/support/make_tileset.py", folder,
                                                 "meadow", ZorvanTest::xml2z3mPath(),
                                                 testSourceDir() + "/fixtures/models/textured_quad.xml"});
        written = result.exitStatus == 0;
        std::ifstream in(folder + "meadow/colours.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            // Such a line has two numbers before its colour: "part 1 2" followed by three values
            // is stored under the key "part 1 2".
            if (key == "part") {
                int l = 0, m = 0;
                fields >> l >> m;
                key += " " + std::to_string(l) + " " + std::to_string(m);
            }
            Colour c;
            fields >> c.r >> c.g >> c.b;
            colours[key] = c;
        }
    }

    // Declared before folder, whose initialiser needs its path.
    TempDir temp;
    std::string folder;
    bool written = false;
    std::map<std::string, Colour> colours;
};

}  // namespace ZorvanTest
