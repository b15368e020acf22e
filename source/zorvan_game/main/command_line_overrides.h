#pragma once

#include <string>

namespace Zorvan { namespace Game {

class Config;

// What the command line asks of this run that lasts beyond its own step.
struct HeadlessOptions {
    bool quitAfterGame = false;
    bool noConsole = false;
    bool lanOnly = false;
};

// An option handler's answer: go on, or end the process with the code.
constexpr int continueStartup = -1;

// "--headless-server-mode": the headless flag and its words.
HeadlessOptions applyHeadlessServerMode(int argc, char **argv);
// "--server-title": 1 after the message when its value is missing.
int applyServerTitle(int argc, char **argv, Config *config);
// "--load-mod": the mod folder of this run; 1 after the message and the help.
int applyLoadMod(int argc, char **argv);

// The ports of "--use-ports": internal, external and the optional status port.
struct PortChoice {
    int internal = 0;
    int external = 0;
    int status = 0;  // 0 when not given
};
// True when the value holds two or three port numbers in 1..65535 and the
// file-transfer ports after the internal one (internal + 1 .. internal + 9)
// stay in range too.
bool parsePortList(const std::string &value, PortChoice &ports);
int applyUsePorts(int argc, char **argv, Config &config);

// "--resolution", "--colorbits", "--depthbits", "--fullscreen", "--set-gamma".
int applyVideoOverrides(int argc, char **argv, Config &config);
// "--font-basesize" and "--use-font".
int applyFontOverrides(int argc, char **argv);
// "--use-language": the language of this run, or empty; 1 when its value is missing.
int readLanguageOption(int argc, char **argv, std::string &language);
// The four network debugging switches.
void applyNetworkDebugOptions(int argc, char **argv, Config &config);
// "--auto-test" and the "AutoTest" setting.
int applyAutoTest(int argc, char **argv, Config &config);

// "--headless-server-status": asks the admin status port of the local server
// and prints its answer, waiting a bounded time for the connection and for the
// reply. Always ends with 0.
int queryHeadlessServerStatus(int port, int waitMillis);

}}  // namespace Zorvan::Game
