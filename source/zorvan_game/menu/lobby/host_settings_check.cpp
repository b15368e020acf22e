/*
 * Judges the host's numbers and names before the lobby uses them as indexes, list positions or
 * folder names. The checks only read what they are given, and the first value out of range ends a
 * check, so a caller learns of one problem at a time. The check of the settings as a whole does
 * not look at single factions, so each faction needs its own check as well.
 */
#include "menu/lobby/host_settings_check.h"

#include "global/control_type.h"
#include "util/path_component.h"

namespace Zorvan { namespace Game {

namespace {

bool inside(int value, int first, int last) { return value >= first && value <= last; }

// Returns false so that a check can write its reason and fail in one statement. A null problem
// drops the text; on success the caller's string stays as it was.
bool refuse(std::string *problem, const std::string &why) {
    if (problem != nullptr) *problem = why;
    return false;
}

}  // namespace

bool HostSettingsCheck::isUsable(const GameSettings &settings, std::string *problem) {
    if (!inside(settings.getFactionCount(), 0, GameSettings::slotCount)) {
        return refuse(problem, "faction count " + std::to_string(settings.getFactionCount()) + " outside 0.." +
                                   std::to_string(GameSettings::slotCount));
    }
    if (!inside(settings.getMapFilterIndex(), 0, mapGroupCount - 1)) {
        return refuse(problem, "map filter " + std::to_string(settings.getMapFilterIndex()) + " outside 0.." +
                                   std::to_string(mapGroupCount - 1));
    }
    return true;
}

// factionIndex goes to the getters unchecked, so the caller keeps it to a faction the settings
// have.
bool HostSettingsCheck::isSlotUsable(const GameSettings &settings, int factionIndex, std::string *problem) {
    const std::string faction = "faction " + std::to_string(factionIndex) + ": ";
    const int start = settings.getStartLocationIndex(factionIndex);
    if (!inside(start, 0, GameSettings::slotCount - 1)) {
        return refuse(problem, faction + "start location " + std::to_string(start) + " outside 0..7");
    }
    const int control = settings.getFactionControl(factionIndex);
    if (!inside(control, 0, controlTypeCount - 1)) {
        return refuse(problem, faction + "control " + std::to_string(control) + " outside 0..11");
    }
    const int team = settings.getTeam(factionIndex);
    // Nine values pass here, 0 to 8, one more than the start location allows.
    if (!inside(team, 0, GameSettings::slotCount)) {
        return refuse(problem, faction + "team " + std::to_string(team) + " outside 0..8");
    }
    const int multiplier = settings.getResourceMultiplierIndex(factionIndex);
    if (!inside(multiplier, 0, multiplierCount - 1)) {
        return refuse(problem, faction + "multiplier " + std::to_string(multiplier) + " outside its list");
    }
    return true;
}

bool HostSettingsCheck::isPlainContentName(const std::string &name) {
    if (!Shared::Util::isSafePathComponent(name)) return false;
    // Names offered for download also reach archive and transfer tools.
    return name.find_first_of("\"'`$;&|<>*?\\!{}()[]~#%") == std::string::npos;
}

}}  // namespace Zorvan::Game
