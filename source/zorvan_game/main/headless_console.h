#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The console of a headless server: standard input polled without waiting
// once per pass of the main loop. Only a line completed by Enter is read;
// "quit" asks the server to end.
class HeadlessConsole {
public:
    explicit HeadlessConsole(int descriptor = 0) : descriptor(descriptor) {}

    // Drops what was typed before the server ran.
    void discardPending();
    // Reads what is waiting and runs every complete line; true once "quit"
    // was typed. Never blocks.
    bool poll();

private:
    bool runLine(const std::string &line);

    int descriptor;
    std::string partialLine;
    bool inputClosed = false;
};

}}  // namespace Zorvan::Game
