/*
 * Turns command line options into settings: each function looks for its option, reads and checks
 * the value, reports it on standard output and stores it in the configuration, a process-wide flag
 * or the environment. The functions with an int result for startup return continueStartup when the
 * option is absent or accepted, and 1 once a missing or invalid value has been reported. Settings
 * written before such a failure stay written. The status query at the end is different: it changes
 * no setting but connects to a server on the same machine and prints its answer.
 */
#include "main/command_line_overrides.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "global/config.h"
#include "global/global_flags.h"
#include "graphics/font.h"
#include "main/command_line.h"
#include "network/network_message.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/properties.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/text_search.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The highest TCP port, as port numbers have 16 bits.
const int maxPort = 65535;
// The file-transfer server listens on the ports after the internal one.
const int fileTransferPortSpan = 9;

// The value of an option, or the invalid-value message built from the pattern
// (one "[%s] value [%s]" pair) and false.
bool requireValue(const CommandOptionValue &value, const char *messageFormat) {
    // An option given without "=" fails here like one with an empty value; the message then shows
    // "(null)" as the value. The format needs exactly two %s, the whole argument first and the
    // value second.
    if (value.hasValue()) {
        return true;
    }
    std::printf(messageFormat, value.argument.c_str(), value.shownValue().c_str());
    return false;
}

// Accepts 1 to 65535. The limit of five characters comes before the conversion, so atoi sees at
// most 99999 and cannot overflow. On a range error port has already been overwritten: "70000"
// returns false but leaves 70000 in it, so callers should parse into a scratch variable.
bool parsePort(const std::string &text, int &port) {
    if (text.empty() || !Shared::Util::isNumericText(text, false) || text.size() > 5) {
        return false;
    }
    port = std::atoi(text.c_str());
    return port >= 1 && port <= maxPort;
}

}  // namespace

// The value is optional: the bare option turns headless mode on and leaves the returned options at
// their defaults. Without the option the headless flag is not touched.
HeadlessOptions applyHeadlessServerMode(int argc, char **argv) {
    HeadlessOptions options;
    if (!findCommandOption(argc, argv, "--headless-server-mode")) {
        return options;
    }
    // Set before the value is looked at, so that the early return for a missing value still leaves
    // the process headless.
    Shared::Util::headlessMode = true;
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--headless-server-mode");
    if (!value.hasValue()) {
        return options;
    }
    std::vector<std::string> words;
    Shared::Util::tokenizeText(value.value(), words, ",");
    // Words can be combined, as in "exit,vps". They are compared exactly, with letter case
    // counting, unlike the option names, and a word that is none of the three is passed over
    // without a message.
    for (const std::string &word : words) {
        if (word == "exit") {
            std::printf("Forcing quit after game has completed [%s]\n", word.c_str());
            options.quitAfterGame = true;
        } else if (word == "vps") {
            std::printf("Disabled reading from console [%s]\n", word.c_str());
            options.noConsole = true;
        } else if (word == "lan") {
            std::printf("Forcing local LAN mode [%s]\n", word.c_str());
            options.lanOnly = true;
            // The choice is stored twice: in the returned options for the caller, and in the
            // global flags for code that never sees those options.
            setGlobalFlags(globalFlagLocalLanMode, true);
        }
    }
    return options;
}

int applyServerTitle(int argc, char **argv, Config *config) {
    if (!findCommandOption(argc, argv, "--server-title")) {
        return continueStartup;
    }
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--server-title");
    if (!requireValue(value, "\nInvalid missing server title specified on commandline [%s] value [%s]\n\n")) {
        return 1;
    }
    // A null config is allowed: the value is still checked and can still end the startup, but an
    // accepted title is then neither stored nor reported.
    if (config != nullptr) {
        config->setString("ServerTitle", value.value(), true);
        std::printf("Forcing serverTitle[%s]\n", value.value().c_str());
    }
    return continueStartup;
}

int applyLoadMod(int argc, char **argv) {
    if (!findCommandOption(argc, argv, "--load-mod")) {
        return continueStartup;
    }
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--load-mod");
    if (!value.hasValue()) {
        std::printf("\nInvalid mod pathname specified on commandline [%s] mod [%s]\n\n", value.argument.c_str(),
                    value.shownValue().c_str());
        // Here the full help follows the error message, where the other options print only the
        // message.
        printCommandLineHelp(argv[0], false);
        return 1;
    }
    std::string modPath = value.value();
    // The expansion must stay the left operand. It changes modPath in place and has to run in
    // every mode; after the verbose test it would be skipped in normal runs and the tags would
    // remain in the path.
    if (Shared::Util::Properties::expandPathTags(modPath) && SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Property key [%s] now has value [%s]\n", "current_mod_name", modPath.c_str());
    }
    Config::setRuntimeValue("current_mod_name", modPath);
    std::printf("Setting mod active [%s]\n", modPath.c_str());
    return continueStartup;
}

// Expects internal, external and optionally status port, separated by commas. On failure ports
// keeps its old contents, because everything is parsed into a local copy that is assigned only at
// the end.
bool parsePortList(const std::string &value, PortChoice &ports) {
    std::vector<std::string> pieces;
    Shared::Util::tokenizeText(value, pieces, ",");
    if (pieces.size() < 2 || pieces.size() > 3) {
        return false;
    }
    PortChoice parsed;
    if (!parsePort(pieces[0], parsed.internal) || !parsePort(pieces[1], parsed.external)) {
        return false;
    }
    // The file-transfer ports follow the internal one and must exist too, so the highest internal
    // port accepted is 65526: 65527 + 9 would be 65536.
    if (parsed.internal + fileTransferPortSpan > maxPort) {
        return false;
    }
    // An empty third piece counts as no status port and leaves the default in place.
    if (pieces.size() == 3 && !pieces[2].empty() && !parsePort(pieces[2], parsed.status)) {
        return false;
    }
    ports = parsed;
    return true;
}

int applyUsePorts(int argc, char **argv, Config &config) {
    if (!findCommandOption(argc, argv, "--use-ports")) {
        return continueStartup;
    }
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--use-ports");
    if (!requireValue(value, "\nInvalid missing ports specified on commandline [%s] value [%s]\n\n")) {
        return 1;
    }
    PortChoice ports;
    if (!parsePortList(value.value(), ports)) {
        std::printf("\nInvalid ports specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                    value.value().c_str());
        return 1;
    }
    // For "61357,61357,61355" this stores 61357 as internal and external port, 61358 as the first
    // file-transfer port and, below, 61355 as the status port.
    config.setInt("PortServer", ports.internal, true);
    config.setInt("PortExternal", ports.external, true);
    config.setInt("FTPServerPort", ports.internal + 1, true);
    std::printf("Forcing internal port# %d, external port# %d\n", ports.internal, ports.external);
    // parsePort never accepts 0, so 0 can stand for a status port that was not given; the
    // configured one then stays in force.
    if (ports.status != 0) {
        config.setInt("ServerAdminPort", ports.status, true);
        std::printf("Forcing status port# %d\n", ports.status);
    }
    return continueStartup;
}

// The options are handled one after another and each is stored at once, so when a later one fails,
// the earlier ones are already in the configuration.
int applyVideoOverrides(int argc, char **argv, Config &config) {
    if (findCommandOption(argc, argv, "--resolution")) {
        const CommandOptionValue value = readCommandOptionValue(argc, argv, "--resolution");
        if (!requireValue(value, "\nInvalid missing resolution setting specified on commandline [%s] value [%s]\n\n")) {
            return 1;
        }
        std::vector<std::string> size;
        Shared::Util::tokenizeText(value.value(), size, "x");
        // Both numbers are required: "1024x768" gives width 1024 and height 768, while a value
        // with one number or three is refused.
        if (size.size() != 2 || size[0].empty() || size[1].empty()) {
            std::printf("\nInvalid missing resolution settings specified on commandline [%s] value [%s]\n\n",
                        value.argument.c_str(), value.value().c_str());
            return 1;
        }
        std::printf("Forcing resolution [%s]\n", value.value().c_str());
        config.setInt("ScreenWidth", Shared::Util::parseInt(size[0]), true);
        config.setInt("ScreenHeight", Shared::Util::parseInt(size[1]), true);
    }
    // The two options differ only in their texts and key, so one loop serves both. The missing
    // text needs two %s for requireValue, the forcing text one.
    struct NumberOption {
        const char *option;
        const char *key;
        const char *missing;
        const char *forcing;
    };
    const NumberOption numbers[] = {
        {"--colorbits", "ColorBits", "\nInvalid missing colorbits settings specified on commandline [%s] value [%s]\n\n",
         "Forcing colorbits [%s]\n"},
        {"--depthbits", "DepthBits", "\nInvalid missing depthbits setting specified on commandline [%s] value [%s]\n\n",
         "Forcing depthbits [%s]\n"}};
    for (const NumberOption &number : numbers) {
        if (!findCommandOption(argc, argv, number.option)) continue;
        const CommandOptionValue value = readCommandOptionValue(argc, argv, number.option);
        if (!requireValue(value, number.missing)) {
            return 1;
        }
        std::printf(number.forcing, value.value().c_str());
        config.setInt(number.key, Shared::Util::parseInt(value.value()), true);
    }
    if (findCommandOption(argc, argv, "--fullscreen")) {
        const CommandOptionValue value = readCommandOptionValue(argc, argv, "--fullscreen");
        if (!requireValue(value, "\nInvalid missing fullscreen setting specified on commandline [%s] value [%s]\n\n")) {
            return 1;
        }
        std::printf("Forcing fullscreen [%s]\n", value.value().c_str());
        // The configuration stores the opposite of the option, so "--fullscreen=true" sets
        // Windowed to false.
        config.setBool("Windowed", !Shared::Util::parseBool(value.value()), true);
    }
    if (findCommandOption(argc, argv, "--set-gamma")) {
        const CommandOptionValue value = readCommandOptionValue(argc, argv, "--set-gamma");
        if (!requireValue(value, "\nInvalid missing gamma setting specified on commandline [%s] value [%s]\n\n")) {
            return 1;
        }
        std::printf("Forcing gamma [%s]\n", value.value().c_str());
        config.setFloat("GammaValue", Shared::Util::parseFloat(value.value()), true);
    }
    return continueStartup;
}

int applyFontOverrides(int argc, char **argv) {
    if (findCommandOption(argc, argv, "--font-basesize")) {
        const CommandOptionValue value = readCommandOptionValue(argc, argv, "--font-basesize");
        if (!requireValue(value, "\nInvalid missing font base size specified on commandline [%s] value [%s]\n\n")) {
            return 1;
        }
        std::printf("Forcing font base size[%s]\n", value.value().c_str());
        // Goes to a static member and not to the configuration, so it applies to the running
        // process. It stays changed even if the font option below then fails.
        Shared::Graphics::Font::baseSize = Shared::Util::parseInt(value.value());
    }
    if (findCommandOption(argc, argv, "--use-font")) {
        const CommandOptionValue value = readCommandOptionValue(argc, argv, "--use-font");
        if (!requireValue(value, "\nInvalid missing font specified on commandline [%s] value [%s]\n\n")) {
            return 1;
        }
        std::string font = value.value();
        // The result is ignored because a path without tags is just as valid and is used as it
        // stands. The expanded path goes into the environment, where the final 1 makes it replace
        // a value that was already set.
        Shared::Util::Properties::expandPathTags(font);
        ::setenv("TALVOR_FONT", font.c_str(), 1);
        std::printf("Forcing font [%s]\n", font.c_str());
    }
    return continueStartup;
}

int readLanguageOption(int argc, char **argv, std::string &language) {
    // Cleared first, so after the call an empty language means that none was chosen, whatever the
    // caller passed in.
    language.clear();
    if (!findCommandOption(argc, argv, "--use-language")) {
        return continueStartup;
    }
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--use-language");
    if (!requireValue(value, "\nInvalid missing language specified on commandline [%s] value [%s]\n\n")) {
        return 1;
    }
    language = value.value();
    std::printf("Forcing language [%s]\n", language.c_str());
    return continueStartup;
}

// These options take no value and can only switch something on; without them the configured values
// remain. No name here is the beginning of another: "--debug-network-packet-sizes" has a "-" where
// "--debug-network-packets" has its "s", so each is selected separately.
void applyNetworkDebugOptions(int argc, char **argv, Config &config) {
    struct Switch {
        const char *option;
        const char *note;
        const char *key;
    };
    const Switch switches[] = {
        {"--debug-network-packets", "*NOTE: debugging network packets.\n", "DebugNetworkPackets"},
        {"--debug-network-packet-sizes", "*NOTE: debugging network packet SIZES.\n", "DebugNetworkPacketSizes"},
        {"--debug-network-packet-stats", "*NOTE: debugging network packet STATISTICS.\n", "DebugNetworkPacketStats"},
        {"--enable-new-protocol", "*NOTE: enabling new network protocol.\n", "EnableNewProtocol"}};
    for (const Switch &entry : switches) {
        if (findCommandOption(argc, argv, entry.option)) {
            std::printf("%s", entry.note);
            config.setBool(entry.key, true, true);
        }
    }
    // Nothing negotiates the wire encoding: the whole process speaks the
    // packed form when asked to, and its peers must be started the same way.
    if (findCommandOption(argc, argv, "--enable-new-protocol")) {
        // Depends on the option itself and not on the EnableNewProtocol setting, so a
        // configuration that already holds true does not change the wire form here.
        NetworkMessage::setRawStructWireForm(false);
    }
}

int applyAutoTest(int argc, char **argv, Config &config) {
    const bool asked = findCommandOption(argc, argv, "--auto-test");
    // The setting alone is enough for the notice, but the rest of the function runs only when the
    // option was given.
    if (asked || config.getBool("AutoTest", "false")) {
        std::printf("Running in auto test mode\n");
    }
    if (!asked) {
        return continueStartup;
    }
    config.setBool("AutoTest", true, true);
    // The value and each of its parts are optional. In "600,,exit" the empty middle part names no
    // settings file, so the limit becomes 600 seconds, reported as 10.00 minutes, and the program
    // is set to exit after the game.
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--auto-test");
    std::vector<std::string> pieces;
    if (value.hasValue()) {
        Shared::Util::tokenizeText(value.value(), pieces, ",");
    }
    if (!pieces.empty() && !pieces[0].empty()) {
        const long seconds = Shared::Util::parseInt(pieces[0]);
        std::printf("Forcing maximum game time to [%ld] seconds (%.2f minutes)\n", seconds, seconds / 60.0);
        config.setInt("AutoTestMaxGameSeconds", static_cast<int>(seconds), true);
    }
    if (pieces.size() >= 3 && !pieces[2].empty()) {
        if (pieces[2] == "exit") {
            std::printf("Detected auto test command [%s], will exit after game.\n", pieces[2].c_str());
            config.setBool("AutoTestExitAfterGame", true, true);
        } else {
            // An unknown word only causes a warning; startup goes on and the exit setting is left
            // as it was.
            std::printf("WARNING: Detected and UNKNOWN auto test command [%s].\n", pieces[2].c_str());
        }
    }
    if (pieces.size() >= 2 && !pieces[1].empty()) {
        std::printf("About to auto test using game settings file [%s]\n", pieces[1].c_str());
        config.setString("AutoTestGameSettingsFile", pieces[1], true);
    }
    return continueStartup;
}

namespace {

// True only if one of the requested events occurred. A timeout, a poll error or a bare error
// condition on the descriptor gives false. After an interrupting signal the wait starts again with
// the full time, so it can last longer than waitMillis.
bool waitFor(int descriptor, short events, int waitMillis) {
    struct pollfd entry {};
    entry.fd = descriptor;
    entry.events = events;
    int result = 0;
    do {
        result = ::poll(&entry, 1, waitMillis);
    } while (result < 0 && errno == EINTR);
    return result > 0 && (entry.revents & events) != 0;
}

}  // namespace

// Sends nothing: it connects, prints what the server writes by itself and closes. The result is 0
// whether or not an answer came, so only the printed text tells the outcome.
int queryHeadlessServerStatus(int port, int waitMillis) {
    const char *const host = "127.0.0.1";
    // Non-blocking, so that waitFor bounds the connection attempt; a blocking connect could hold
    // the program for as long as the system chooses.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool connected = false;
    std::string answer;
    if (descriptor >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, host, &address.sin_addr);
        const int result = ::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        // A local connection may succeed at once. Otherwise EINPROGRESS means it is still under
        // way, and the socket becomes writable when the attempt has ended.
        if (result == 0 || (errno == EINPROGRESS && waitFor(descriptor, POLLOUT, waitMillis))) {
            int error = 0;
            socklen_t length = sizeof(error);
            // Writable does not mean connected, as a refused attempt ends the wait too. SO_ERROR
            // holds the attempt's real result, with 0 for success.
            connected = ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        // This is a second wait with its own limit, so the whole query can take about twice
        // waitMillis.
        if (connected && waitFor(descriptor, POLLIN, waitMillis)) {
            char buffer[8096];
            // Read once only, so at most 8095 bytes, or just the part that has arrived, are shown.
            const ssize_t received = ::recv(descriptor, buffer, sizeof(buffer) - 1, 0);
            if (received > 0) {
                answer.assign(buffer, static_cast<std::size_t>(received));
            }
        }
        ::close(descriptor);
    }
    // An empty answer covers each way to fail: no socket, a refused or timed-out connection, or a
    // server that closed without sending. All lead to the same message.
    if (!answer.empty()) {
        std::printf("%s\n", answer.c_str());
    } else {
        std::printf("Could not connect (possibly no clients connected) to host: %s port: %d\n", host, port);
    }
    return 0;
}

}}  // namespace Zorvan::Game
