#pragma once

// A committed golden sequence of lines (one per simulated frame) that every
// build must reproduce. After an intended change of what the simulation does,
// run the test with ZORVAN_WRITE_GOLDEN=1 to write the file anew and commit
// it with the change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace ZorvanTest {

inline std::string goldenSequencePath(const std::string &fileName) {
    return testSourceDir() + "/zorvan_game/world/golden/" + fileName;
}

inline void expectGoldenSequence(const std::vector<std::string> &lines, const std::string &fileName) {
    const std::string path = goldenSequencePath(fileName);
    if (std::getenv("ZORVAN_WRITE_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string &line : lines) {
            out << line << "\n";
        }
        ASSERT_TRUE(out.good()) << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden file " << path;
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) {
        golden.push_back(line);
    }
    ASSERT_EQ(golden.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(golden[i], lines[i]) << "the first frame that differs from the golden sequence";
    }
}

}  // namespace ZorvanTest
