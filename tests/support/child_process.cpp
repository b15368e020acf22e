/*
 * Runs a helper program with its output on a pipe, reads that pipe against deadlines and ends the
 * program; it also finds free ports. The constructor forks and keeps the read end, from which
 * readLine fills a buffer that lasts between calls, and waitForLine builds on readLine.
 * waitForExit reaps the child and sets the flag that keeps terminate from signalling a process id
 * the system may have reused. The free-port functions first try random ports below the outgoing
 * range, then ones the system hands out.
 */
#include "child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace ZorvanTest {

namespace {

// The steady clock keeps deadlines in place when the system time is changed.
int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool loopbackPortBindable(int port, bool udp) {
    const int handle = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binds on all local addresses, so a port held on another interface counts as taken too.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(handle);
    return free;
}

bool portsBindable(int first, int count, bool udp) {
    for (int port = first; port < first + count; ++port) {
        if (!loopbackPortBindable(port, udp)) {
            return false;
        }
    }
    return true;
}

// The lowest port the system gives the local ends of outgoing connections,
// read once: it holds for the whole run.
int lowestOutgoingPort() {
    static const int lowest = [] {
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        int low = 0;
        int high = 0;
        return range >> low >> high ? low : 32768;
    }();
    return lowest;
}

// count free ports in a row below the system's range for outgoing
// connections, or 0. A port picked from that range can be taken by any
// connection a process makes before the test's server binds it; below it
// only another test can take it, and the random start keeps test programs
// running side by side apart.
int portBelowOutgoingRange(int count, bool udp) {
    const int low = 10000;
    // Keeps the whole block below the range: with a lowest outgoing port of 32768 and count 4, the
    // last start is 32764 and the block ends at 32767. With fewer than 1000 starts to choose from,
    // the caller gets 0 and falls back.
    const int high = lowestOutgoingPort() - count;
    if (high - low < 1000) {
        return 0;
    }
    static std::mt19937 generator(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    // The generator is shared by all threads and must not be used by two at once; the lock covers
    // the draw only, not the slower bind attempts.
    static std::mutex generatorMutex;
    for (int attempt = 0; attempt < 200; ++attempt) {
        int first = 0;
        {
            std::lock_guard<std::mutex> lock(generatorMutex);
            first = std::uniform_int_distribution<int>(low, high)(generator);
        }
        if (portsBindable(first, count, udp)) {
            return first;
        }
    }
    return 0;
}

// A port the system hands out for a bind to port 0.
int portTheSystemHandsOut(bool udp) {
    const int handle = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::getsockname(handle, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(handle);
    return port;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv, bool mergeStandardError) {
    int pipeFds[2];
    // On an early return pid and outputFd stay -1, so started() is false and reads fail at once.
    // Close-on-exec keeps the pipe out of other programs started later; dup2 clears the flag on
    // the child's copies.
    if (argv.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    // Built before the fork, so that the child allocates nothing between fork and exec. The
    // pointers lead into argv's strings, and execvp needs the null at the end.
    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid = ::fork();
    // The child gets a process group of its own, so that terminate also reaches programs it
    // starts. If execvp fails, _exit(127) skips the test program's exit handlers; started() is
    // true even then.
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (mergeStandardError) {
            ::dup2(pipeFds[1], STDERR_FILENO);
        }
        ::setpgid(0, 0);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end had to be closed first: while it is open, the pipe never reports the
    // end of the output.
    outputFd = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    terminate();
    if (outputFd >= 0) {
        ::close(outputFd);
    }
}

bool ChildProcess::readLine(std::string &line, int timeoutMillis) {
    const int64_t deadline = nowMillis() + timeoutMillis;
    while (true) {
        // Looked at before the deadline, so a line already buffered is returned even with a
        // time-out of 0. From "a\nb\nc" come "a" and "b", while "c" waits for its line feed.
        const std::string::size_type end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        const int64_t remaining = deadline - nowMillis();
        if (outputFd < 0 || remaining <= 0) {
            return false;
        }
        pollfd entry{outputFd, POLLIN, 0};
        // A time-out and an interrupted poll both go round again, where the deadline decides.
        if (::poll(&entry, 1, static_cast<int>(remaining)) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t count = ::read(outputFd, buffer, sizeof(buffer));
        if (count <= 0) {
            ::close(outputFd);
            outputFd = -1;
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        seen.append(buffer, static_cast<std::size_t>(count));
    }
}

bool ChildProcess::waitForLine(const std::string &prefix, std::string &rest, int timeoutMillis) {
    const int64_t deadline = nowMillis() + timeoutMillis;
    std::string line;
    // Passes on only the time left, so a stream of other lines cannot stretch the wait. Lines that
    // do not match are consumed and remain only in the transcript.
    while (readLine(line, static_cast<int>(std::max<int64_t>(0, deadline - nowMillis())))) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            rest = line.substr(prefix.size());
            return true;
        }
    }
    return false;
}

bool ChildProcess::waitForExit(int timeoutMillis, int *exitCode) {
    // A program that never started or was already reaped counts as ended, and exitCode is left
    // untouched.
    if (pid <= 0 || exited) {
        return true;
    }
    const int64_t deadline = nowMillis() + timeoutMillis;
    while (true) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            // A child ended by a signal has no exit status and gives -1.
            if (exitCode != nullptr) {
                *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            return true;
        }
        if (nowMillis() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Signals the process id as well as the group, because the child may not have reached setpgid yet.
// After three seconds SIGKILL follows, and the second wait reaps the child.
void ChildProcess::terminate() {
    if (pid <= 0 || exited) {
        return;
    }
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    if (!waitForExit(3000)) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        waitForExit(3000);
    }
}

int freeLoopbackPort(bool udp) {
    const int picked = portBelowOutgoingRange(1, udp);
    return picked > 0 ? picked : portTheSystemHandsOut(udp);
}

int listenOnLoopback(int backlog, int &port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks one and getsockname tells which. The socket is
    // returned open and holds the port until the caller closes it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0) ::close(listener);
        port = 0;
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

int freeLoopbackPortBlock(int count) {
    const int picked = portBelowOutgoingRange(count, false);
    if (picked > 0) {
        return picked;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int first = portTheSystemHandsOut(false);
        // Keeps the last port within 65535: for count 4 the highest start is 65532.
        if (first > 0 && first + count <= 65536 && portsBindable(first, count, false)) {
            return first;
        }
    }
    return 0;
}

std::string ownProgramPath() {
    char buffer[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool inTestRole(const char *variable, const char *role) {
    const char *value = std::getenv(variable);
    return value != nullptr && std::string(value) == role;
}

}  // namespace ZorvanTest
