/*
 * Holds back received settings after an edit was sent, until they match that edit or the wait runs
 * out. editSent stores the edit and its time, and holdsBack ends the wait on a match or after
 * boundSeconds. With no edit pending, nothing is held back.
 */
#include "menu/lobby/admin_edit_answer.h"

#include <ctime>

namespace Zorvan { namespace Game {

namespace {

bool sameRow(const GameSettings &a, const GameSettings &b, int faction) {
    return a.getStartLocationIndex(faction) == b.getStartLocationIndex(faction) &&
           a.getFactionControl(faction) == b.getFactionControl(faction) &&
           a.getFactionTypeName(faction) == b.getFactionTypeName(faction) && a.getTeam(faction) == b.getTeam(faction) &&
           a.getResourceMultiplierIndex(faction) == b.getResourceMultiplierIndex(faction);
}

bool sameChoices(const GameSettings &a, const GameSettings &b) {
    return a.getMapFilterIndex() == b.getMapFilterIndex() && a.getFogOfWar() == b.getFogOfWar() &&
           a.getFlagTypes1() == b.getFlagTypes1() && a.getAllowObservers() == b.getAllowObservers() &&
           a.getNetworkAllowNativeLanguageTechtree() == b.getNetworkAllowNativeLanguageTechtree() &&
           a.getTileset() == b.getTileset() && a.getTech() == b.getTech();
}

}  // namespace

void AdminEditAnswer::editSent(const GameSettings &sent, std::time_t now) {
    sentSettings = sent;
    sentAt = now;
    awaiting = true;
}

bool AdminEditAnswer::expired(std::time_t now) const {
    return awaiting && std::difftime(now, sentAt) >= boundSeconds;
}

bool AdminEditAnswer::holdsBack(const GameSettings &received, std::time_t now) {
    if (!awaiting) return false;
    if (answers(sentSettings, received) || expired(now)) {
        // Ending the wait lets all later settings through, even different ones, until the next
        // editSent.
        awaiting = false;
        return false;
    }
    return true;
}

bool AdminEditAnswer::answers(const GameSettings &sent, const GameSettings &received) {
    // Agreement in either the map or the description is enough here; only a difference in both
    // rejects.
    if (sent.getMap() != received.getMap() && sent.getDescription() != received.getDescription()) return false;
    if (sent.getFactionCount() != received.getFactionCount() || !sameChoices(sent, received)) return false;
    // The counts are equal by now, so one bound serves both sides, and slotCount caps the row
    // index.
    for (int faction = 0; faction < sent.getFactionCount() && faction < GameSettings::slotCount; ++faction) {
        if (!sameRow(sent, received, faction)) return false;
    }
    return true;
}

}}  // namespace Zorvan::Game
