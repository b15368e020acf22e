#pragma once

#include <deque>
#include <string>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The scrolling text lines of the match. The match issue adds the drawing,
// the click sound, the players' names and the lines' time-out; this keeps the
// lines themselves, up to a limit, as the match's callers add them (scenario
// messages, the computer players' redirected log lines).
class Console {
public:
    struct Line {
        std::string text;
        int playerIndex;
        Shared::Graphics::Vec3f colour;
    };

    static const std::size_t maxStoredLines = 64;

    // Adds a line (after emptying the console with clearOtherLines); with a
    // player index of 0 or more the line is that player's.
    void addLine(const std::string &text, bool playSound = false, int playerIndex = -1,
                 const Shared::Graphics::Vec3f &colour = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f),
                 bool displayOnly = false, bool clearOtherLines = false);
    // The scenario's text of the key, as a white line of nobody.
    void addScenarioLine(const std::string &key, bool clearOtherLines = false);

    // Oldest first.
    const std::deque<Line> &getLines() const { return lines; }
    int getLineCount() const { return static_cast<int>(lines.size()); }
    const Line &getLine(int index) const { return lines[index]; }
    void clearLines() { lines.clear(); }

private:
    std::deque<Line> lines;
};

}}  // namespace Zorvan::Game
