#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A moment of the start that whoever started the game can be told of: when
// the setting the moment is named by names a file, the first time the moment
// is reached writes to it the whole milliseconds from the start of the
// process's main body to that moment, followed by a line break. A start
// script or the start-up benchmark waits for the file instead of guessing.
// The file appears complete or not at all (it is written beside its place and
// renamed into it), and at most once per process and moment. Main thread only.
class StartMomentReport {
public:
    // The window is open, its OpenGL context made: "WindowOpenFile".
    static StartMomentReport &windowOpen();
    // The first frame of any kind is on the window: "FirstFrameFile".
    static StartMomentReport &firstFrame();
    // The first menu frame is on the window: "FirstMenuFrameFile".
    static StartMomentReport &firstMenuFrame();

    // The moment the times are counted from; the main body marks it first.
    // Without a mark (a test that draws in process) the count starts with the
    // first use.
    static void markProcessStart();
    // Writes the report for elapsedMs to file; false when the file cannot be
    // written (the game goes on without it).
    static bool writeReport(const std::string &file, long long elapsedMs);

    explicit StartMomentReport(const char *settingKey) : settingKey(settingKey) {}
    StartMomentReport(const StartMomentReport &) = delete;
    StartMomentReport &operator=(const StartMomentReport &) = delete;

    // Only the first call writes; later calls cost a test of a flag, so that
    // a frame may make them.
    void reached();
    bool isWritten() const { return written; }

private:
    const char *settingKey;
    bool written = false;
};

}}  // namespace Zorvan::Game
