/*
 * Polls a descriptor for typed lines, echoes each one and reports when a line is "quit". Text
 * gathers in partialLine across calls until a line end arrives. Once a read fails or finds the end
 * of input, inputClosed stops all further polling.
 */
#include "main/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace Zorvan { namespace Game {

namespace {

// True when input waits on the descriptor right now.
bool inputPending(int descriptor) {
    struct pollfd entry {};
    entry.fd = descriptor;
    entry.events = POLLIN;
    // A closed pipe may report only POLLHUP; counting it as pending lets the next read return 0
    // and set inputClosed.
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

void HeadlessConsole::discardPending() {
    char buffer[1024];
    while (!inputClosed && inputPending(descriptor)) {
        if (::read(descriptor, buffer, sizeof(buffer)) <= 0) {
            inputClosed = true;
        }
    }
}

bool HeadlessConsole::poll() {
    char buffer[1024];
    while (!inputClosed && inputPending(descriptor)) {
        const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
        if (count <= 0) {
            // The input ended: the server goes on without a console.
            inputClosed = true;
            break;
        }
        partialLine.append(buffer, static_cast<std::size_t>(count));
        std::size_t end = 0;
        while ((end = partialLine.find_first_of("\r\n")) != std::string::npos) {
            const std::string line = partialLine.substr(0, end);
            partialLine.erase(0, end + 1);
            // Carriage return and line feed each end a line, so a pair of them leaves an empty
            // piece to skip.
            if (line.empty()) {
                continue;
            }
            if (runLine(line)) {
                return true;
            }
        }
    }
    return false;
}

bool HeadlessConsole::runLine(const std::string &line) {
    std::printf("server command [%s]\n", line.c_str());
    std::fflush(stdout);
    return line == "quit";
}

}}  // namespace Zorvan::Game
