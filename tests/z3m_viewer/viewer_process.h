#pragma once

// Runs the built model viewer as its users do: a process of its own on the
// test's X display, with settings of the test's own (a zorvan.ini in a
// RAVAVEZORI folder whose UserData_Root lies in the test's folder), and reads
// back what it wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "build_paths.h"
#include "child_process.h"
#include "temp_dir.h"

namespace ViewerTest {

// Long enough for a loaded two-core machine with the software driver.
const int viewerRunMillis = 120000;

inline std::string sourcePath(const std::string &relative) {
    return std::string(ZorvanTest::sourceRootDir()) + "/" + relative;
}

inline std::string shippedUnit(const std::string &faction, const std::string &unit) {
    return sourcePath("techs/emberfield/factions/" + faction + "/units/" + unit);
}

inline bool hasDisplay() {
    const char *display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// The settings folder of one test: the shipped zorvan.ini with the user data
// below the test's own folder.
class ViewerSettings {
public:
    ViewerSettings() {
        std::ifstream shipped(sourcePath("data/zorvan.ini"));
        std::ostringstream ini;
        std::string line;
        while (std::getline(shipped, line)) {
            if (line.rfind("UserData_Root=", 0) == 0) {
                line = "UserData_Root=" + folder.file("user/");
            }
            ini << line << "\n";
        }
        folder.write("zorvan.ini", ini.str());
        ::mkdir(folder.file("user").c_str(), 0755);
    }
    std::string path() const { return folder.path(); }
    std::string file(const std::string &name) const { return folder.file(name); }
    std::string screens() const { return folder.file("user/screens/"); }

private:
    ZorvanTest::TempDir folder;
};

struct ViewerResult {
    bool ended = false;
    int exitCode = -1;
    std::string output;
};

// The environment of the runs, set around one run and restored after it.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string> &values) {
        for (const auto &entry : values) {
            const char *old = std::getenv(entry.first.c_str());
            saved.emplace_back(entry.first, old != nullptr ? std::unique_ptr<std::string>(new std::string(old))
                                                           : std::unique_ptr<std::string>());
            ::setenv(entry.first.c_str(), entry.second.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto &entry : saved) {
            if (entry.second != nullptr) {
                ::setenv(entry.first.c_str(), entry.second->c_str(), 1);
            } else {
                ::unsetenv(entry.first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<std::string>>> saved;
};

// The environment of a viewer process. In a sanitizer build it checks for
// leaks no more: the toolkit's type system and caches keep allocations for the
// life of the process, and they are made from stacks that hold the viewer's
// own frames as well, so no suppression could tell them from the viewer's.
inline std::map<std::string, std::string> viewerEnvironment(std::map<std::string, std::string> values) {
    const char *options = std::getenv("ASAN_OPTIONS");
    const std::string inherited = options != nullptr ? options : "";
    values["ASAN_OPTIONS"] = inherited.empty() ? "detect_leaks=0" : inherited + ":detect_leaks=0";
    return values;
}

inline std::vector<std::string> viewerCommand(const std::vector<std::string> &arguments) {
    std::vector<std::string> command = {Z3MVIEWER_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Runs the viewer to its end (it is killed when it outlives the limit).
inline ViewerResult runViewer(const ViewerSettings &settings, const std::vector<std::string> &arguments,
                              const std::map<std::string, std::string> &extraEnvironment = {}) {
    std::map<std::string, std::string> environment = extraEnvironment;
    environment["RAVAVEZORI"] = settings.path();
    ScopedEnvironment scoped(viewerEnvironment(environment));
    ZorvanTest::ChildProcess viewer(viewerCommand(arguments), true);
    ViewerResult result;
    std::string line;
    while (viewer.readLine(line, viewerRunMillis)) {
    }
    result.ended = viewer.waitForExit(viewerRunMillis, &result.exitCode);
    result.output = viewer.transcript();
    return result;
}

// The pixels of an image file the viewer wrote, decoded by the project's
// independent decoder (top row first, in the file's own channels).
struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::string pixels;
    bool valid() const { return width > 0 && height > 0 && pixels.size() == size_t(width) * height * channels; }
    const uint8_t *at(int x, int y) const {
        return reinterpret_cast<const uint8_t *>(pixels.data()) + (size_t(y) * width + x) * channels;
    }
};

inline DecodedImage decodeImage(const std::string &folder, const std::string &name) {
    DecodedImage image;
    const std::string command = "python3 '" + sourcePath("tests/shared_lib/graphics/decode_written_images.py") +
                                "' '" + folder + "' '" + name + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return image;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    if (!read) return image;
    std::istringstream fields(line);
    std::string shownName;
    fields >> shownName >> image.width >> image.height >> image.channels;
    image.pixels = ZorvanTest::readFileBytes(folder + name + ".decoded");
    return image;
}

// How many pixels of two images of one size differ by more than a little.
inline int differingPixels(const DecodedImage &a, const DecodedImage &b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels) return -1;
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t *p = a.at(x, y);
            const uint8_t *q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(p[c]) - int(q[c])) > 8) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// Pixels of the region that differ from the background grey.
inline int nonBackgroundPixels(const DecodedImage &image, int x0, int y0, int x1, int y1, int background = 77) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = image.at(x, y);
            if (std::abs(int(p[0]) - background) > 12 || std::abs(int(p[1]) - background) > 12 ||
                std::abs(int(p[2]) - background) > 12) {
                ++count;
            }
        }
    }
    return count;
}

inline bool fileExists(const std::string &path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace ViewerTest
