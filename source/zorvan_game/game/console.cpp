#include "game/console.h"

#include "global/lang.h"

namespace Zorvan { namespace Game {

void Console::addLine(const std::string &text, bool /*playSound*/, int playerIndex,
                      const Shared::Graphics::Vec3f &colour, bool /*displayOnly*/, bool clearOtherLines) {
    if (clearOtherLines) {
        lines.clear();
    }
    lines.push_back(Line{text, playerIndex, colour});
    if (lines.size() > maxStoredLines) {
        lines.pop_front();
    }
}

void Console::addScenarioLine(const std::string &key, bool clearOtherLines) {
    addLine(Lang::getInstance().getScenarioString(key), false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), false,
            clearOtherLines);
}

}}  // namespace Zorvan::Game
