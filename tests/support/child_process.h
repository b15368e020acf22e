#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ZorvanTest {

// A helper program run by a test (a peer on loopback, a server), with its
// standard output read line by line. Every read is bounded; the destructor ends
// the program (SIGTERM, then SIGKILL) when it still runs.
class ChildProcess {
public:
    // Starts argv[0] (looked up in PATH) with the other entries as arguments.
    explicit ChildProcess(const std::vector<std::string> &argv, bool mergeStandardError = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid > 0; }
    // For a signal of the test's own (a kill in the middle of its work).
    pid_t processId() const { return pid; }
    // The next output line without its line feed; false when none came within
    // the time or the output ended.
    bool readLine(std::string &line, int timeoutMillis);
    // Reads lines until one starts with the prefix; returns the rest of it.
    bool waitForLine(const std::string &prefix, std::string &rest, int timeoutMillis);
    // Waits for the program to end by itself; false when it still runs.
    bool waitForExit(int timeoutMillis, int *exitCode = nullptr);
    void terminate();
    // Everything read so far, for failure messages.
    const std::string &transcript() const { return seen; }

private:
    pid_t pid = -1;
    int outputFd = -1;
    std::string pending;
    std::string seen;
    bool exited = false;
};

// The running test program's own path, for tests that run it again in a
// role of their own (inside a network namespace, say).
std::string ownProgramPath();
// Whether the environment variable names this role.
bool inTestRole(const char *variable, const char *role);

// A TCP (or UDP) port on 127.0.0.1 that was free a moment ago, below the
// system's range for the local ends of outgoing connections where there is
// room, so that no connection made meanwhile takes it.
int freeLoopbackPort(bool udp = false);
// A TCP socket listening on a free port of 127.0.0.1 (the port in `port`), or
// -1; backlog 0 with the queue filled makes a host that never answers a
// connect.
int listenOnLoopback(int backlog, int &port);
// The first of count TCP ports in a row on 127.0.0.1 that were all free a moment
// ago (for servers that listen on a port and the ports after it); 0 when none
// was found.
int freeLoopbackPortBlock(int count);

}  // namespace ZorvanTest
