/*
 * Gives a test a private folder, made under TMPDIR or else /tmp and deleted with its owner, and
 * reads and writes whole files as raw bytes.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ZorvanTest {

TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zorvan_test_XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern names the real folder afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create temporary folder " + pattern);
    }
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &bytes) const {
    const std::string target = path_ + name;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + target);
    }
    return target;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string testSourceDir() { return ZORVAN_TEST_SOURCE_DIR; }

}  // namespace ZorvanTest
