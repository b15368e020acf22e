/*
 * Turns language names received from peers into names of installed languages, so that the list
 * built from the match settings holds each usable language once.
 */
#include "game/console/peer_languages.h"

#include <algorithm>
#include <exception>

#include "global/game_settings.h"
#include "global/lang.h"

namespace Zorvan { namespace Game {

std::string PeerLanguages::knownOrDefault(Lang &lang, const std::string &name) {
    try {
        const Lang::LanguageList installed = lang.getDiscoveredLanguageList();
        if (installed.find(name) != installed.end()) {
            return name;
        }
    } catch (const std::exception &) {
        // No language folder: nothing but the default can be shown.
    }
    return Lang::getDefaultLanguage();
}

std::vector<std::string> PeerLanguages::ofSettings(Lang &lang, const GameSettings &settings) {
    std::vector<std::string> result;
    for (const std::string &name : settings.getUniqueNetworkPlayerLanguages()) {
        const std::string language = knownOrDefault(lang, name);
        // The check uses the mapped name: two different unknown names give a single default entry,
        // and none when the default is already in the list.
        if (std::find(result.begin(), result.end(), language) == result.end()) {
            result.push_back(language);
        }
    }
    return result;
}

}}  // namespace Zorvan::Game
