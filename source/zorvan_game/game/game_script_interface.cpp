/*
 * Keeps the cell markers, short-lived cell highlights and unit highlights of a match, and gives
 * scripts their way into the selection and the video queue. A marker is stored in markedCells
 * under its surface cell but sent to the network under its target position. A highlight is stored
 * in highlightedCells, sent, and counted down by updateNetworkHighligtedCells until it runs out.
 * The selection calls go through showingErrors, which turns an exception into log entries and a
 * stored error message.
 */
#include <algorithm>
#include <exception>

#include "game/game.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "sound/sound_renderer.h"
#include "type_instances/faction.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty one matches at each position
// and the loop would not end.
void replaceAll(std::string &text, const std::string &from, const std::string &to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The messages carry an index instead of a pointer, with -1 for a marker that belongs to no
// faction.
int factionIndexOf(const Faction *faction) { return faction != nullptr ? faction->getIndex() : -1; }

void invalidateMarkerCache() {
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->invalidateQuadCache();
    }
}

}  // namespace

// The marker is taken by value because its note is rewritten here before it is stored and sent.
void Game::placeMarkedCell(const Vec2i &surfacePos, NetworkMarkedCell marker) {
    // A script's note is held to the typed one's length, in whole characters.
    marker.note = ChatManager::limitTextLength(marker.note, 0, maxMarkerNoteLength);
    // An escape takes two characters, so a shorter note cannot hold one. The length limit was
    // applied before this, so a typed a\nb counts as four characters there and is stored as three.
    if (marker.note.size() > 1) {
        replaceAll(marker.note, "\\n", "\n");
        replaceAll(marker.note, "\\t", "\t");
    }
    // One marker per surface cell: a new one replaces what was there, whichever faction placed it.
    markedCells[surfacePos] = marker;
    markerNetwork()->sendMarkCellMessage(marker.targetPos, factionIndexOf(marker.faction), marker.note,
                                         marker.faction != nullptr ? marker.faction->getStartLocationIndex() : -1);
    // The next frame finds the marker's screen position.
    invalidateMarkerCache();
}

// A marker goes only if the given faction is the one that placed it; a null faction matches only a
// marker without one. With no match, nothing is sent.
void Game::removeCellMarker(const Vec2i &surfacePos, const Faction *faction) {
    if (world == nullptr) {
        throw talvor_runtime_error("removeCellMarker: the match has no world", true);
    }
    world->getMap()->getSurfaceCell(surfacePos);
    const auto found = markedCells.find(surfacePos);
    if (found != markedCells.end() && found->second.faction == faction) {
        // Sent before the erase, which invalidates the iterator that the target position is read
        // through.
        markerNetwork()->sendUnMarkCellMessage(found->second.targetPos, factionIndexOf(faction));
        markedCells.erase(found);
    }
    invalidateMarkerCache();
}

void Game::flashHighlightedCell(const NetworkMarkedCell &record) {
    addHighlightedCell(record);
    markerNetwork()->sendHighlightCellMessage(record.targetPos, record.factionIndex);
}

void Game::addHighlightedCell(NetworkMarkedCell record) {
    // A faction has one highlight at a time, so its new one replaces the old. Records with a
    // negative index belong to no faction and may pile up until they expire.
    if (record.factionIndex >= 0) {
        highlightedCells.erase(std::remove_if(highlightedCells.begin(), highlightedCells.end(),
                                              [&record](const NetworkMarkedCell &cell) {
                                                  return cell.factionIndex == record.factionIndex;
                                              }),
                               highlightedCells.end());
    }
    // A record without a count gets the default; left at 0 it would vanish at the next countdown.
    if (record.aliveCount <= 0) {
        record.aliveCount = NetworkMarkedCell::defaultDisplayCount;
    }
    highlightedCells.push_back(record);
    if (Shared::Util::headlessMode) {
        return;
    }
    const Faction *localFaction = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    if (localFaction == nullptr) {
        throw talvor_runtime_error("getWorld()->getThisFaction() == NULL", true);
    }
    // The sound is for the local player's team, or for anyone when the record names no faction.
    // The test reads the faction pointer, not the index used above for the replacement.
    if (record.faction == nullptr || record.faction->getTeam() == localFaction->getTeam()) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getSonarSound(), true);
    }
}

// A highlight goes when its count falls below zero: a count of 2 survives two calls, at 1 and 0,
// and is removed by the third. Receiving comes last, so a cell added there keeps its full count
// until the next call.
void Game::updateNetworkHighligtedCells() {
    for (NetworkMarkedCell &cell : highlightedCells) {
        --cell.aliveCount;
    }
    highlightedCells.erase(std::remove_if(highlightedCells.begin(), highlightedCells.end(),
                                          [](const NetworkMarkedCell &cell) { return cell.aliveCount < 0; }),
                           highlightedCells.end());
    receiveNetworkHighlightedCells();
}

void Game::setUnitHighlight(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour) {
    unitHighlights[unitId] = UnitHighlight{radius, thickness, colour};
}

void Game::clearUnitHighlight(int unitId) { unitHighlights.erase(unitId); }

namespace {

// The selection entries end a failure here: it is logged and shown, and the
// script that asked goes on.
template <typename Body>
void showingErrors(Game &game, const char *function, int line, Body body) {
    try {
        body();
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 function, line, error.what());
        if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                     function, line, error.what());
        }
        // The first error stays until it is cleared; later ones are only logged.
        if (game.getErrorMessage().empty()) {
            game.showErrorMessage(error.what(), true);
        }
    }
}

}  // namespace

// The result stays false when the selection throws, so a caller cannot tell a failure from a
// refusal.
bool Game::addUnitToSelection(Unit *unit) {
    bool selected = false;
    showingErrors(*this, __FUNCTION__, __LINE__, [&] { selected = gui.getSelection()->select(unit); });
    return selected;
}

void Game::addUnitToGroupSelection(Unit *unit, int groupIndex) {
    showingErrors(*this, __FUNCTION__, __LINE__, [&] { gui.getSelection()->addUnitToGroup(groupIndex, unit); });
}

void Game::recallGroupSelection(int groupIndex) {
    showingErrors(*this, __FUNCTION__, __LINE__, [&] {
        gui.getSelection()->recallGroup(groupIndex, true);
    });
}

void Game::removeUnitFromGroupSelection(int unitId, int groupIndex) {
    showingErrors(*this, __FUNCTION__, __LINE__, [&] { gui.getSelection()->removeUnitFromGroup(groupIndex, unitId); });
}

void Game::playStaticVideo(const std::string &path) { videoRequests.push_back(path); }

void Game::stopAllVideo() {}

// Every caller hands over the whole text it logged; the player reads its
// reason alone.
void Game::showErrorMessage(const std::string &text, bool /*requireOk*/) {
    errorMessage = Shared::Util::errorReason(text);
}

}}  // namespace Zorvan::Game
