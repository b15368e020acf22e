#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace ZorvanTest {

// A session bus of the test's own with the desktop's accessibility bus on
// it, through which a test reads the texts a toolkit window shows, as a
// screen reader does. While it lives, the programs the test starts find this
// bus (the process's environment names it) and no other test's; it sets no
// property on any display.
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // False, with why in failure(), when the buses could not be started.
    bool ready() const { return !address.empty(); }
    const std::string &failure() const { return why; }

    // The texts of the window of exactly that name that a program on the
    // bus shows, each followed by a line feed, once it shows (waited for up
    // to 60 seconds); empty when it did not show.
    std::string windowTexts(const std::string &windowName) const;

private:
    TempDir runtime;
    std::unique_ptr<ChildProcess> sessionBus;
    std::string address;
    std::string why;
    std::string savedSession, savedAccessibility;
    bool hadSession = false, hadAccessibility = false, environmentSet = false;
};

}  // namespace ZorvanTest
