#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

class GameSettings;
class Lang;

// Language names that peers sent (the slots' languages of the match
// settings). A name picks the language file that is read, so only the names
// of the installed languages are used; any other name stands for the default
// language.
class PeerLanguages {
public:
    // The name when it is an installed language, else the default language.
    static std::string knownOrDefault(Lang &lang, const std::string &name);
    // The distinct languages of the slots, each mapped by knownOrDefault, in
    // slot order.
    static std::vector<std::string> ofSettings(Lang &lang, const GameSettings &settings);
};

}}  // namespace Zorvan::Game
