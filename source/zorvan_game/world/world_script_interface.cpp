/*
 * Carries out requests for console text, sound, video, map markers, unit highlights and selection
 * in the match that runs this world. Most calls first obtain that match through requireScriptGame,
 * which throws when there is none, so they can use the result without a null test. The sound calls
 * need no match: they resolve their path against the scenario folder, where one is used, and go
 * straight to the shared SoundRenderer. Markers are built by one helper from a tile position, a
 * faction and a note. An unknown unit id is an error for highlights, while selecting, unselecting
 * and adding to a group pass over it.
 */
#include "facilities/script_media_path.h"
#include "game/game.h"
#include "platform/common/file_utils.h"
#include "sound/sound_renderer.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/surface_cell.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

// The line number comes from the caller, since __LINE__ taken here would name this helper instead
// of the traced call.
void tracePath(const char *function, int line, const char *what, const std::string &path) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] %s [%s]\n", __FILE_NAME__, function,
                                 line, what, path.c_str());
    }
}

// Turns an unknown id into an error, so the highlight calls can use the result directly. The
// message speaks of highlights and fits only those callers.
Unit *requireUnit(const World &world, int unitId) {
    Unit *unit = world.findUnitById(unitId);
    if (unit == nullptr) {
        throw talvor_runtime_error("Can not find unit to set highlight unitId = " + std::to_string(unitId), true);
    }
    return unit;
}

}  // namespace

// The operation name opens the error text: addConsoleText without a match reports "addConsoleText:
// no match is running".
Game &World::requireScriptGame(const char *operation) const {
    Game *match = game;
    if (match == nullptr) {
        // A match set up by hand (a headless check) has its game as the
        // running one.
        Game *running = Game::getInstance();
        // The running game counts only if its world is this one; otherwise a script here would act
        // on some other match.
        match = running != nullptr && running->getWorld() == this ? running : nullptr;
    }
    if (match == nullptr) {
        throw talvor_runtime_error(std::string(operation) + ": no match is running", true);
    }
    return *match;
}

// Prefers the file of the loaded scenario and falls back to the directory in the match settings.
// The result is empty when neither is known.
std::string World::getScenarioFolder() const {
    std::string file = scenario.getInfo().file;
    if (file.empty()) {
        const GameSettings *settings = getGameSettings();
        if (settings == nullptr) {
            const Game *running = Game::getInstance();
            // A missing match is no error here, unlike in requireScriptGame: the settings stay
            // null and the folder comes out empty.
            settings = running != nullptr && running->getWorld() == this ? running->getGameSettings() : nullptr;
        }
        file = settings != nullptr ? settings->getScenarioDir() : std::string();
    }
    if (file.empty()) {
        return "";
    }
    std::string folder = Shared::PlatformCommon::extractDirectoryPath(file);
    // Strips trailing separators of both kinds, so "/maps/a//" becomes "/maps/a". The size test
    // keeps a lone "/" from shrinking to an empty string.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    return folder;
}

// --- Console ---

void World::addConsoleText(const std::string &textKey) {
    requireScriptGame(__FUNCTION__).getConsole()->addScenarioLangLine(textKey, false);
}

void World::addPlainConsoleText(const std::string &text) {
    requireScriptGame(__FUNCTION__)
        .getConsole()
        ->addLine(text, false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), false, false);
}

// --- Sound and video ---

void World::playStaticSound(const std::string &path) {
    tracePath(__FUNCTION__, __LINE__, "playSound", path);
    const std::string key = ScriptMediaPath::expand(path);
    const std::string file = ScriptMediaPath::resolve(path, getScenarioFolder(), "sound");
    SoundRenderer::getInstance().playFx(scriptSounds.getStaticSound(key, file), false);
}

void World::playStreamingSound(const std::string &path) {
    tracePath(__FUNCTION__, __LINE__, "playSound", path);
    // The stream is kept under the expanded path, not the resolved file, which is how
    // stopStreamingSound finds it again from the same script path.
    const std::string key = ScriptMediaPath::expand(path);
    const std::string file = ScriptMediaPath::resolve(path, getScenarioFolder(), "music");
    SoundRenderer::getInstance().playMusic(scriptSounds.getStreamSound(key, file));
}

void World::stopStreamingSound(const std::string &path) {
    tracePath(__FUNCTION__, __LINE__, "playSound", path);
    // Expanding the path is enough to find the stream, so no file is looked up. If the lookup
    // gives null, nothing is stopped.
    if (Shared::Sound::StrSound *sound = scriptSounds.findStreamSound(ScriptMediaPath::expand(path))) {
        SoundRenderer::getInstance().stopMusic(sound);
    }
}

void World::stopAllSound() {
    tracePath(__FUNCTION__, __LINE__, "stopAllSound", "");
    SoundRenderer::getInstance().stopAllSounds(0);
}

void World::playStaticVideo(const std::string &path) {
    tracePath(__FUNCTION__, __LINE__, "playVideo", path);
    // Demanded outside the try block, so a missing match still reaches the caller as an error,
    // while a video that cannot be resolved is only logged.
    Game &match = requireScriptGame(__FUNCTION__);
    std::string file;
    try {
        file = ScriptMediaPath::resolve(path, getScenarioFolder(), "video");
    } catch (const talvor_runtime_error &error) {
        // The script goes on as if the video had played: there is nothing to show.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
        return;
    }
    match.playStaticVideo(file);
}

void World::stopAllVideo() { requireScriptGame(__FUNCTION__).stopAllVideo(); }

// --- Markers ---

const Faction *World::findMarkerFaction(int factionIndex, const char *operation) const {
    // A negative index stands for a marker without a faction and is no error; other indices are
    // checked before the lookup.
    if (factionIndex < 0) {
        return nullptr;
    }
    checkFactionIndex(factionIndex, operation);
    return getFaction(factionIndex);
}

// Shared by lasting and flashing markers. The position is in map tiles and is converted to surface
// coordinates to find the cell.
NetworkMarkedCell World::makeMarkedCell(const Vec2i &pos, int factionIndex, const std::string &note,
                                        int displayCount, const char *operation) const {
    NetworkMarkedCell marker;
    marker.faction = findMarkerFaction(factionIndex, operation);
    const SurfaceCell *cell = map.getSurfaceCell(Map::toSurfCoords(pos));
    if (cell == nullptr) {
        throw talvor_runtime_error("sc == NULL", true);
    }
    // Takes the cell vertex's x and z and drops the fractions: 12.7 becomes 12.
    marker.targetPos = Vec2i(static_cast<int>(cell->getVertex().x), static_cast<int>(cell->getVertex().z));
    // Stays -1 even when a faction is given: the faction travels as a pointer, and playerIndex
    // holds its start location. A faction starting at location 2 gives playerIndex 2.
    marker.factionIndex = -1;
    marker.playerIndex = marker.faction != nullptr ? marker.faction->getStartLocationIndex() : -1;
    marker.note = note;
    marker.aliveCount = displayCount;
    return marker;
}

void World::addCellMarker(const Vec2i &pos, int factionIndex, const std::string &note,
                          const std::string & /*textureFile*/) {
    Game &match = requireScriptGame(__FUNCTION__);
    // Filed under surface coordinates. removeCellMarker must convert the position the same way, or
    // it would miss the marker.
    match.placeMarkedCell(Map::toSurfCoords(pos),
                          makeMarkedCell(pos, factionIndex, note, NetworkMarkedCell::defaultDisplayCount, __FUNCTION__));
}

void World::removeCellMarker(const Vec2i &pos, int factionIndex) {
    Game &match = requireScriptGame(__FUNCTION__);
    match.removeCellMarker(Map::toSurfCoords(pos), findMarkerFaction(factionIndex, __FUNCTION__));
}

void World::showMarker(const Vec2i &pos, int factionIndex, const std::string &note,
                       const std::string & /*textureFile*/, int flashCount) {
    Game &match = requireScriptGame(__FUNCTION__);
    // Zero or a negative count selects the default; a count of 5 is used as it is.
    const int displayCount = flashCount > 0 ? flashCount : NetworkMarkedCell::defaultDisplayCount;
    match.flashHighlightedCell(makeMarkedCell(pos, factionIndex, note, displayCount, __FUNCTION__));
}

// --- Highlights and selection ---

void World::highlightUnit(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour) {
    Game &match = requireScriptGame(__FUNCTION__);
    match.setUnitHighlight(requireUnit(*this, unitId)->getId(), radius, thickness, colour);
}

void World::unhighlightUnit(int unitId) {
    Game &match = requireScriptGame(__FUNCTION__);
    match.clearUnitHighlight(requireUnit(*this, unitId)->getId());
}

// An unknown id gives false instead of an error, and the short-circuit keeps a null unit from
// reaching the game.
bool World::selectUnit(int unitId) {
    Game &match = requireScriptGame(__FUNCTION__);
    Unit *unit = findUnitById(unitId);
    return unit != nullptr && match.addUnitToSelection(unit);
}

void World::unselectUnit(int unitId) {
    Game &match = requireScriptGame(__FUNCTION__);
    if (const Unit *unit = findUnitById(unitId)) {
        match.removeUnitFromSelection(unit);
    }
}

void World::addUnitToGroupSelection(int unitId, int groupIndex) {
    Game &match = requireScriptGame(__FUNCTION__);
    if (Unit *unit = findUnitById(unitId)) {
        match.addUnitToGroupSelection(unit, groupIndex);
    }
}

void World::recallGroupSelection(int groupIndex) { requireScriptGame(__FUNCTION__).recallGroupSelection(groupIndex); }

void World::removeUnitFromGroupSelection(int unitId, int groupIndex) {
    // The id is passed on without a lookup, unlike in addUnitToGroupSelection, so an id the world
    // cannot find still reaches the game.
    requireScriptGame(__FUNCTION__).removeUnitFromGroupSelection(unitId, groupIndex);
}

}}  // namespace Zorvan::Game
