// The battle-end screen's music and video: named by the player's faction
// definition, found by file pattern in the content folders, or the defaults
// of the core data.

#include <cstdio>
#include <exception>

#include "game/game.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "main/battle_end.h"
#include "platform/common/file_utils.h"
#include "sound/sound_renderer.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::PlatformCommon::isFileReadable;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int observerTeam = 8;

// A relative path in a faction's definition is taken from the faction's
// folder: the part of the definition's path up to "factions/", the faction.
std::string inFactionFolder(const std::string &factionFile, const std::string &faction, const std::string &path) {
    const std::string marker = "factions/";
    const std::size_t at = factionFile.find(marker);
    if (at == std::string::npos) {
        return path;
    }
    return factionFile.substr(0, at) + marker + faction + "/" + path;
}

}  // namespace

bool BattleEnd::playerHasEndMedia() const {
    const int local = matchStats.getThisFactionIndex();
    return local >= 0 && local < Stats::slotCount && matchStats.getPlayer(local).teamIndex != observerTeam;
}

// (the faction's own choice or the pattern match, the pattern match when the
// first is the faction's); both empty when the faction has no readable file.
std::pair<std::string, std::string> BattleEnd::findFromFaction(const EndMediaChoice &choice, bool won) const {
    std::pair<std::string, std::string> found;
    if (matchSettings == nullptr) {
        return found;
    }
    const std::string &tech = matchSettings->getTech();
    const std::string faction = matchSettings->getFactionTypeName(matchStats.getThisFactionIndex());
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("#1 tech [%s] faction [%s] won = %d\n", tech.c_str(), faction.c_str(), won ? 1 : 0);
    }
    const std::string factionFile = Game::chooseLoadingScreenFile(matchSettings.get(), nullptr, faction + ".xml");
    if (factionFile.empty() || faction == "*Random*" || faction == "*Observer*" || !isFileReadable(factionFile)) {
        return found;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("#2 tech [%s] faction [%s]\n", tech.c_str(), faction.c_str());
    }
    // A broken definition must not keep the player on the ended match: the
    // next layers choose instead.
    std::string result;
    try {
        Shared::Xml::XmlTree tree;
        const Shared::Util::PathTagMap tags = Shared::Util::Properties::buildTagReplacementMap();
        tree.load(factionFile, tags);
        const Shared::Xml::XmlNode *root = tree.getRootNode();
        const std::string &attribute = won ? choice.attributeWon : choice.attributeLost;
        if (root != nullptr && root->hasAttribute(attribute)) {
            result = root->getAttribute(attribute)->getValue();
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
        return found;
    }
    if (!result.empty() && !isFileReadable(result)) {
        result = inFactionFolder(factionFile, faction, result);
    }
    const std::string fallback =
        Game::chooseLoadingScreenFile(matchSettings.get(), nullptr, won ? choice.patternWon : choice.patternLost);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("#3 result [%s] resultFallback [%s]\n", result.c_str(), fallback.c_str());
    }
    if (result.empty()) {
        found.first = fallback;
    } else {
        found = std::make_pair(result, fallback);
    }
    return found;
}

std::string BattleEnd::findEndMusic(bool won) const {
    const EndMediaChoice choice{"battle-end-win-music", "battle-end-lose-music", "battle_end_win_music.*",
                                "battle_end_lose_music.*"};
    const std::string result = findFromFaction(choice, won).first;
    if (!result.empty()) {
        return result;
    }
    const CoreData &coreData = CoreData::getInstance();
    return won ? coreData.getBattleEndWinMusicFilename() : coreData.getBattleEndLoseMusicFilename();
}

std::pair<std::string, std::string> BattleEnd::findEndVideo(bool won) const {
    const EndMediaChoice choice{"battle-end-win-video", "battle-end-lose-video", "battle_end_win_video.*",
                                "battle_end_lose_video.*"};
    std::pair<std::string, std::string> result = findFromFaction(choice, won);
    if (!result.first.empty()) {
        return result;
    }
    const CoreData &coreData = CoreData::getInstance();
    if (won) {
        return {coreData.getBattleEndWinVideoFilename(), coreData.getBattleEndWinVideoFilenameFallback()};
    }
    return {coreData.getBattleEndLoseVideoFilename(), coreData.getBattleEndLoseVideoFilenameFallback()};
}

// This build's video player has no playback back end: no video is set up.
void BattleEnd::startBackgroundVideo() {}

void BattleEnd::startEndMusic() {
    if (!playerHasEndMedia()) {
        return;
    }
    const std::string music = findEndMusic(matchStats.getVictory(matchStats.getThisFactionIndex()));
    if (music.empty() || !isFileReadable(music)) {
        return;
    }
    std::printf("music [%s] \n", music.c_str());
    try {
        endMusic.open(music);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
        return;
    }
    endMusic.setNext(&endMusic);
    endMusicFile = music;
    SoundRenderer::getInstance().playMusic(&endMusic);
}

}}  // namespace Zorvan::Game
