#pragma once

#include <string>

namespace Shared { namespace Platform {
class WindowGl;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class Config;
class GameSettings;
class Program;

// True for a dotted IPv4 address: exactly four dot-separated parts of one to
// three decimal digits, each 0..255. Host names are not looked up.
bool isDottedIPv4Address(const std::string &text);

// Where "--connect" (or "--connecthost") points: the host and its port (the
// one after ":" when given, else the default).
struct ConnectTarget {
    std::string host;
    int port = 0;
    bool autoFind() const { return host == "auto-connect"; }
};
// False when the value holds no host, or a host that is neither "auto-connect"
// nor a dotted IPv4 address, or a port that is not a number of 1..65535.
bool parseConnectValue(const std::string &value, int defaultPort, ConnectTarget &target);

// The settings of "--preview-map=map[,tileset]": the map shown to one observer.
void fillMapPreviewSettings(const std::string &map, const std::string &tileset, const Config &config,
                            GameSettings &settings);

// The saved game "--load-saved-game=name" names: the name when readable, else
// "saved/" + name below the user data root when readable there. Raises
// talvor_runtime_error (after a framed report on standard output) when a
// non-empty name is found in neither place.
std::string findSavedGameFile(const std::string &name, const Config &config);

// Starts the program in the mode the command line chooses (the first start
// option present wins; none is the intro). Returns continueStartup once a
// first state is current, or the exit code when an option's value is
// missing or invalid (the message and the help are printed first).
int startChosenMode(int argc, char **argv, Program &program, Shared::Platform::WindowGl *window,
                    const Config &config);

}}  // namespace Zorvan::Game
