#pragma once

// A python3 stand-in for the shim process (steam_shim_parent.py) holding the
// parent's ends of the two pipes whose child ends this test process uses as
// the game would: their numbers go into STEAMSHIM_READHANDLE and
// STEAMSHIM_WRITEHANDLE. A third pipe carries the test's orders to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "hex_text.h"
#include "temp_dir.h"

namespace ZorvanTest {



class SteamShimParent {
public:
    // answerSettings: empty for a parent that only prints and sends what it is
    // told; else it answers as a platform ("user=...", "stat=...=...").
    explicit SteamShimParent(const std::vector<std::string> &answerSettings = {}, bool answer = false) {
        int commands[2], events[2], control[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(events, O_CLOEXEC) != 0 ||
            ::pipe2(control, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        // Only the parent's ends reach the python process.
        for (int fd : {commands[0], events[1], control[0]}) {
            ::fcntl(fd, F_SETFD, 0);
        }
        std::vector<std::string> argv = {"python3", testSourceDir() + "/zorvan_game/main/platform_services/steam_shim_parent.py",
                                         std::to_string(commands[0]), std::to_string(events[1]),
                                         std::to_string(control[0])};
        if (answer) {
            argv.push_back("--answer");
            argv.insert(argv.end(), answerSettings.begin(), answerSettings.end());
        }
        process.reset(new ChildProcess(argv));
        ::close(commands[0]);
        ::close(events[1]);
        ::close(control[0]);
        controlFd = control[1];
        childReadFd = events[0];
        childWriteFd = commands[1];
        ::setenv("STEAMSHIM_READHANDLE", std::to_string(childReadFd).c_str(), 1);
        ::setenv("STEAMSHIM_WRITEHANDLE", std::to_string(childWriteFd).c_str(), 1);
        std::string rest;
        EXPECT_TRUE(process->waitForLine("READY", rest, 10000)) << process->transcript();
    }
    ~SteamShimParent() {
        if (controlFd >= 0) {
            ::close(controlFd);
        }
    }

    // Has the parent write these event bytes (hex) and waits until it did.
    void send(const std::string &hex) {
        order("SEND " + hex);
        std::string rest;
        EXPECT_TRUE(process->waitForLine("SENT", rest, 5000)) << process->transcript();
    }

    // The hex of the next command frame the parent received, pump requests
    // ("0101") skipped unless asked for; empty when none came in time.
    std::string nextCommand(bool skipPumps = true, int timeoutMillis = 5000) {
        std::string hex;
        while (process->waitForLine("CMD ", hex, timeoutMillis)) {
            if (!skipPumps || hex != "0101") {
                return hex;
            }
        }
        return "";
    }

    // The platform's statistics and achievements as JSON.
    std::string state() {
        order("STATE");
        std::string json;
        EXPECT_TRUE(process->waitForLine("STATE ", json, 5000)) << process->transcript();
        return json;
    }

    // Ends the parent, which closes its pipe ends.
    void exit() {
        order("EXIT");
        EXPECT_TRUE(process->waitForExit(5000));
    }

    ChildProcess &child() { return *process; }

private:
    void order(const std::string &line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(controlFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    std::unique_ptr<ChildProcess> process;
    int controlFd = -1;
    int childReadFd = -1;
    int childWriteFd = -1;
};

}  // namespace ZorvanTest
