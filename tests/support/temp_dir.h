#pragma once

#include <string>

namespace ZorvanTest {

// A fresh folder below the system's temporary folder, removed with everything in
// it when the object goes. The path ends in '/', as the program's folder texts do.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + name; }

    // Writes bytes to a file below the folder and returns its path.
    std::string write(const std::string &name, const std::string &bytes) const;

private:
    std::string path_;
};

std::string readFileBytes(const std::string &path);

// Folder of the committed test fixtures (tests/ in the source tree).
std::string testSourceDir();

}  // namespace ZorvanTest
