#pragma once

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics/pixmap2d.h"
#include "util/talvor_runtime_error.h"

// Helpers of the image tests: running the independent tools (python3,
// ImageMagick's convert) that make and check image files, and small pixmap
// utilities.
namespace ZorvanTest {

struct ToolResult {
    int status = -1;  // exit code; -1 when the program could not run
    std::string output;
};

// Runs argv[0] (searched on PATH) with the arguments, no shell; standard
// output and standard error are collected together.
inline ToolResult runTool(const std::vector<std::string> &argv) {
    ToolResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char *> arguments;
        for (const std::string &argument : argv) {
            arguments.push_back(const_cast<char *>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        result.output.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    }
    return result;
}

inline bool toolAvailable(const std::string &name) {
    return runTool({"sh", "-c", "command -v \"$0\" >/dev/null", name}).status == 0;
}

// ImageMagick's "<format> <width> <height>" of a picture that another thread
// or process writes: missing files and readings of a file still being
// written (the writers fill it in place) are waited out, for up to 20 s,
// until the reading is the expected one; the last reading otherwise.
inline std::string identifyWhenWritten(const std::string &path, const std::string &expected) {
    std::string last = "not written";
    for (int i = 0; i < 400; ++i) {
        const ToolResult result = runTool({"identify", "-format", "%m %w %h", path});
        if (result.status == 0) last = result.output;
        if (last == expected) break;
        usleep(50 * 1000);
    }
    return last;
}

inline std::string readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string pixelBytes(const Shared::Graphics::Pixmap2D &pixmap) {
    return std::string(reinterpret_cast<const char *>(pixmap.getPixels()),
                       static_cast<size_t>(pixmap.getPixelByteCount()));
}

// Rows reversed: the tools list pixels top row first, pixmaps bottom row first.
inline std::string flipRows(const std::string &bytes, size_t rowBytes) {
    std::string flipped;
    for (size_t end = bytes.size(); end >= rowBytes; end -= rowBytes) {
        flipped += bytes.substr(end - rowBytes, rowBytes);
    }
    return flipped;
}

// A folder of reference files made by make(folder) once and shared by the test
// processes of every run (each test runs as a process of its own), so that the
// slow tools start once and not once per test. It lives beside the test
// program under a name that changes with recipe, the text that decides the
// files' contents (the generating script and the tool command). Made in a
// private folder and renamed into place, so parallel tests never see half of
// it. Empty when make fails.
inline std::string sharedReferenceFolder(const std::string &tag, const std::string &recipe,
                                         const std::function<bool(const std::string &)> &make) {
    std::error_code noExecutable;
    const std::filesystem::path base =
        std::filesystem::read_symlink("/proc/self/exe", noExecutable).parent_path() / "image_references";
    char key[16];
    std::snprintf(key, sizeof(key), "%08lx",
                  crc32(0L, reinterpret_cast<const Bytef *>(recipe.data()), static_cast<uInt>(recipe.size())));
    const std::filesystem::path folder = base / (tag + "_" + key);
    if (std::filesystem::exists(folder / "complete")) {
        return folder.string() + "/";
    }
    std::filesystem::create_directories(base);
    std::string privateName = (base / (tag + "_XXXXXX")).string();
    if (mkdtemp(&privateName[0]) == nullptr) {
        return "";
    }
    if (!make(privateName + "/")) {
        std::filesystem::remove_all(privateName);
        return "";
    }
    std::ofstream(privateName + "/complete") << "1";
    std::error_code error;
    std::filesystem::rename(privateName, folder, error);
    if (error) {
        // Another test process was first; its folder is as good.
        std::filesystem::remove_all(privateName);
    }
    return std::filesystem::exists(folder / "complete") ? folder.string() + "/" : "";
}

// A pixmap whose bytes all differ from their neighbours, so that swapped
// channels, rows or a lost component show.
inline void fillPattern(Shared::Graphics::Pixmap2D &pixmap) {
    uint8_t *pixels = pixmap.getPixels();
    for (uint64_t i = 0; i < pixmap.getPixelByteCount(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    }
}

// The message of the talvor_runtime_error that operation raises; fails the
// test when it raises nothing or something else.
inline std::string errorOf(const std::function<void()> &operation) {
    try {
        operation();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        return error.what();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "not a talvor_runtime_error: " << error.what();
        return "";
    }
    ADD_FAILURE() << "nothing was raised";
    return "";
}

// Runs body in a child process whose files may not grow beyond limitBytes
// (SIGXFSZ ignored, so a write past the limit fails with EFBIG); the child's
// exit code is body's result.
inline int runWithFileSizeLimit(rlim_t limitBytes, const std::function<int()> &body) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace ZorvanTest
