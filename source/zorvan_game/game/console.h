#pragma once

#include <string>
#include <vector>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The in-game console's lines. The match issue gives it its display, its
// sounds and its history; the computer players' redirected log lines and the
// scenario messages land here meanwhile.
class Console {
public:
    struct Line {
        std::string text;
        int playerIndex = -1;
        Shared::Graphics::Vec3f colour;
        bool isNetworkMessage = false;
    };

    // With clear, the visible and the stored lines go first.
    void addLine(const std::string &text, bool playSound = false, int playerIndex = -1,
                 const Shared::Graphics::Vec3f &colour = Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f),
                 bool isNetworkMessage = false, bool clear = false);
    int getLineCount() const { return static_cast<int>(lines.size()); }
    const Line &getLine(int index) const { return lines[index]; }
    void clearLines() { lines.clear(); }

private:
    std::vector<Line> lines;
};

}}  // namespace Zorvan::Game
