/*
 * Appends lines to the console's list, oldest first; with clear set the list is emptied before, so
 * the new line stands alone.
 */
#include "game/console.h"

namespace Zorvan { namespace Game {

void Console::addLine(const std::string &text, bool /*playSound*/, int playerIndex,
                      const Shared::Graphics::Vec3f &colour, bool isNetworkMessage, bool clear) {
    if (clear) {
        lines.clear();
    }
    Line line;
    line.text = text;
    line.playerIndex = playerIndex;
    line.colour = colour;
    line.isNetworkMessage = isNetworkMessage;
    lines.push_back(line);
}

}}  // namespace Zorvan::Game
