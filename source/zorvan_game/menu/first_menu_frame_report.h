#pragma once

#include <string>

namespace Zorvan { namespace Game {

// Tells whoever started the game that it is up: when the setting
// "FirstMenuFrameFile" names a file, the first menu frame the process draws
// writes to it the whole milliseconds from the start of the process's main
// body to that frame, followed by a line break. A start script, a kiosk
// launcher or the start-up benchmark waits for the file instead of guessing.
// The file appears complete or not at all (it is written beside its place and
// renamed into it), and at most once per process. The menus' moment of
// StartMomentReport, which tells of the earlier moments of the start too.
class FirstMenuFrameReport {
public:
    // The moment the times are counted from; the main body marks it first.
    static void markProcessStart();
    // After a menu frame is on the screen; only the first call of a process
    // writes.
    static void menuFrameDrawn();
    static bool isWritten();
    // Writes the report for elapsedMs to file; false when the file cannot be
    // written (the game goes on without it).
    static bool writeReport(const std::string &file, long long elapsedMs);
};

}}  // namespace Zorvan::Game
