#include "accessibility_bus.h"

#include <cstdlib>
#include <vector>

#include "temp_dir.h"

namespace ZorvanTest {

namespace {

// The script needs Debian's python3, which has the GObject bindings.
std::vector<std::string> script(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv{"/usr/bin/python3", testSourceDir() + "/support/accessible_texts.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Keeps an environment variable's value, and whether it was set, to put back.
bool keep(const char *name, std::string &value) {
    const char *old = std::getenv(name);
    if (old != nullptr) value = old;
    return old != nullptr;
}

void putBack(const char *name, bool had, const std::string &value) {
    if (had) {
        ::setenv(name, value.c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

AccessibilityBus::AccessibilityBus() {
    // The services the bus starts on demand inherit its environment: their
    // sockets go to the test's own folder, and without a display the
    // accessibility bus does not announce itself on the shared one.
    sessionBus = std::make_unique<ChildProcess>(std::vector<std::string>{
        "env", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtime.path(), "dbus-daemon", "--session", "--nofork",
        "--print-address=1"}, true);
    // Its notes on the services it starts come on the same output.
    std::string sessionAddress;
    while (sessionAddress.compare(0, 5, "unix:") != 0 && sessionBus->readLine(sessionAddress, 10000)) {
    }
    if (sessionAddress.compare(0, 5, "unix:") != 0) {
        why = "dbus-daemon did not start: " + sessionBus->transcript();
        return;
    }
    hadSession = keep("DBUS_SESSION_BUS_ADDRESS", savedSession);
    hadAccessibility = keep("AT_SPI_BUS_ADDRESS", savedAccessibility);
    environmentSet = true;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionAddress.c_str(), 1);
    ChildProcess ask(script({"address"}), true);
    std::string line;
    if (!ask.readLine(line, 30000) || line.compare(0, 5, "unix:") != 0) {
        why = "no accessibility bus: " + ask.transcript();
        return;
    }
    address = line;
    ::setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
}

AccessibilityBus::~AccessibilityBus() {
    if (!environmentSet) return;
    putBack("DBUS_SESSION_BUS_ADDRESS", hadSession, savedSession);
    putBack("AT_SPI_BUS_ADDRESS", hadAccessibility, savedAccessibility);
}

std::string AccessibilityBus::windowTexts(const std::string &windowName) const {
    if (!ready()) return "";
    ChildProcess reader(script({"texts", address, windowName, "60"}));
    std::string line;
    while (reader.readLine(line, 90000)) {
    }
    int code = -1;
    return reader.waitForExit(5000, &code) && code == 0 ? reader.transcript() : "";
}

}  // namespace ZorvanTest
