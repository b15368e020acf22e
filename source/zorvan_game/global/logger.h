#pragma once

#include <string>
#include <vector>

#include "platform/sdl/mutex.h"

namespace Zorvan { namespace Game {

// The loading screen's logger as the loaders see it: each loading step adds a
// line that becomes the screen's current line, and the stage text and progress
// bar are set directly. This form keeps the lines in memory and draws nothing;
// the loading screen itself replaces it.
class Logger {
public:
    static Logger &getInstance();

    // Appends the line; redraw asks for the loading screen to be drawn again
    // (nothing to draw here). A non-empty status replaces the stage text.
    void add(const std::string &text, bool redraw = false, const std::string &statusText = "");

    void setState(const std::string &text);
    std::string getState() const;
    void setProgress(int value);
    int getProgress() const;

    // The lines added since the last clear, oldest first.
    std::vector<std::string> getLines() const;
    std::string getCurrent() const;
    void clear();

private:
    Logger() = default;

    mutable Shared::Platform::Mutex mutex;
    std::vector<std::string> lines;
    std::string state;
    int progress = 0;
};

}}  // namespace Zorvan::Game
