#pragma once

// Map files written by tests/support/map_file_writer.py (python's struct
// module, apart from the program's reader) into a temporary folder, with the
// values each one holds as the writer states them in NAME.expect.

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../shared_lib/graphics/program_run.h"
#include "temp_dir.h"

namespace ZorvanTest {

struct ExpectedMapCell {
    int x = 0;
    int y = 0;
    float height = 0.0f;
    int surface = 0;
    int objectByte = 0;  // as stored: 0..255
};

struct ExpectedMap {
    std::map<std::string, std::string> values;  // header fields and texts
    std::vector<std::pair<int, int>> starts;
    std::vector<ExpectedMapCell> cells;

    int number(const std::string &key) const { return std::atoi(values.at(key).c_str()); }
    const std::string &text(const std::string &key) const { return values.at(key); }
};

inline ExpectedMap readExpectedMap(const std::string &path) {
    ExpectedMap expected;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::istringstream fields(rest);
        if (key == "start") {
            int index = 0, x = 0, y = 0;
            fields >> index >> x >> y;
            expected.starts.emplace_back(x, y);
        } else if (key == "cell") {
            ExpectedMapCell cell;
            std::string height;
            fields >> cell.x >> cell.y >> height >> cell.surface >> cell.objectByte;
            cell.height = std::strtof(height.c_str(), nullptr);
            expected.cells.push_back(cell);
        } else {
            expected.values[key] = rest;
        }
    }
    return expected;
}

// Writes every map of the writer once per test program.
class WrittenMaps {
public:
    static const WrittenMaps &instance() {
        static WrittenMaps maps;
        return maps;
    }

    bool ok() const { return written; }
    const std::string &folder() const { return mapsFolder; }
    std::string path(const std::string &name) const { return mapsFolder + name + ".qvm"; }
    ExpectedMap expected(const std::string &name) const { return readExpectedMap(mapsFolder + name + ".expect"); }

private:
    WrittenMaps() : mapsFolder(temp.path() + "maps/") {
        const ProgramResult result =
            runProgram({"python3", testSourceDir() + "/support/map_file_writer.py", mapsFolder});
        written = result.exitStatus == 0;
    }

    TempDir temp;
    std::string mapsFolder;
    bool written = false;
};

// Maps a test writes with a python script of its own over the writer's
// MapFile class: the script finds MapFile and f32 imported and the output
// folder in "out", and calls MapFile.write(out, name) for each map.
class ScriptedMaps {
public:
    explicit ScriptedMaps(const std::string &script) {
        const std::string preamble = "import sys\n"
                                     "sys.path.insert(0, sys.argv[1])\n"
                                     "from map_file_writer import MapFile, f32\n"
                                     "out = sys.argv[2]\n";
        const ProgramResult result =
            runProgram({"python3", "-c", preamble + script, testSourceDir() + "/support", temp.path()});
        written = result.exitStatus == 0;
    }
    ScriptedMaps(const ScriptedMaps &) = delete;
    ScriptedMaps &operator=(const ScriptedMaps &) = delete;

    bool ok() const { return written; }
    std::string path(const std::string &name) const { return temp.path() + name + ".qvm"; }

private:
    TempDir temp;
    bool written = false;
};

}  // namespace ZorvanTest
