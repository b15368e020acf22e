#pragma once

#include <string>

namespace Zorvan { namespace Game {

// One queued scenario message box. For every player when both indexes are
// negative, else for the player of that faction or of that team. Unless
// messageNotTranslated, text and header are keys of the scenario's texts.
struct ScriptManagerMessage {
    ScriptManagerMessage() = default;
    ScriptManagerMessage(const std::string &text, const std::string &header, int factionIndex = -1,
                         int teamIndex = -1, bool messageNotTranslated = false)
        : text(text), header(header), factionIndex(factionIndex), teamIndex(teamIndex),
          messageNotTranslated(messageNotTranslated) {}

    std::string text;
    std::string header;
    int factionIndex = -1;
    int teamIndex = -1;
    bool messageNotTranslated = true;
};

}}  // namespace Zorvan::Game
