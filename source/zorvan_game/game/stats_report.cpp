// The statistics as text: what a headless host and the automatic test print
// when a match ends, and the names of the players' control kinds.

#include <cstdio>

#include "facilities/game_constants.h"
#include "game/stats.h"
#include "global/lang.h"
#include "main/program/program_rates.h"

namespace Zorvan { namespace Game {

// Codes without a case here, such as 0 and 6, give null, which callers have to test before using
// it as a key.
const char *Stats::controlLangKey(int control) {
    switch (control) {
    case 1: return "CpuEasy";
    case 2: return "Cpu";
    case 3: return "CpuUltra";
    case 4: return "CpuMega";
    case 5: return "Network";
    case 7: return "Human";
    case 8: return "NetworkCpuEasy";
    case 9: return "NetworkCpu";
    case 10: return "NetworkCpuUltra";
    case 11: return "NetworkCpuMega";
    default: return nullptr;
    }
}

// The observer test comes before the key lookup, so an observer gets its label even when its
// control value has no name, and no error line is printed.
std::string Stats::controlText(int factionIndex) const {
    const PlayerStats &entry = getPlayer(factionIndex);
    if (entry.personalityType == 1) {
        return "*Observer*";
    }
    const char *key = controlLangKey(entry.control);
    if (key == nullptr) {
        std::printf("Error control = %d for i = %d\n", entry.control, factionIndex);
        return "";
    }
    return Lang::getInstance().getString(key);
}

std::string Stats::getPlayerStats(int factionIndex) const {
    const PlayerStats &entry = getPlayer(factionIndex);
    // True for each recorded leave, with or without a takeover. A control 5 player who left
    // without one therefore gets the "left before end" text but no multiplier.
    const bool left = getPlayerLeftBeforeEndFrame(factionIndex) >= 0;
    std::string control = controlText(factionIndex);
    // A player's multiplier is the computer's that took it over.
    if (entry.control != 7 && (entry.control != 5 || isTakenOverByComputer(factionIndex))) {
        char multiplier[32];
        // One decimal is kept, so a multiplier of 1.5 is appended as " x 1.5".
        std::snprintf(multiplier, sizeof(multiplier), "%.1f", static_cast<double>(entry.resourceMultiplier));
        control += std::string(" x ") + multiplier;
    }
    std::string text = entry.playerName + " (" + control + ") ";
    if (entry.control == 5 && left) {
        text += "player left before end ";
    }
    text += "faction: " + entry.factionTypeName + " ";
    text += "Team: " + std::to_string(entry.teamIndex) + " ";
    text += std::string("victory: ") + (getVictory(factionIndex) ? "1" : "0") + " ";
    text += "# kills: " + std::to_string(getKills(factionIndex)) + " ";
    text += "# enemy kills: " + std::to_string(getEnemyKills(factionIndex)) + " ";
    // The line break here makes each entry two lines long; getStats adds the one that closes the
    // second.
    text += "# deaths: " + std::to_string(getDeaths(factionIndex)) + "\n";
    text += "# units produced: " + std::to_string(getUnitsProduced(factionIndex)) + " ";
    text += "# resources harvested: " + std::to_string(getResourcesHarvested(factionIndex));
    return text;
}

std::string Stats::getStats() const {
    // The fallback to the game's constant keeps the division below from dividing by zero while the
    // program's rate is unset.
    const int fps = ProgramRates::updateFps > 0 ? ProgramRates::updateFps : GameConstants::updateFps;
    std::string text = "Description: " + description + "\n";
    text += "Faction count: " + std::to_string(factionCount) + "\n";
    // Both divisions drop the remainder: at 40 frames a second, 5000 steps are 125 seconds and
    // print as 2 minutes.
    text += "Game duration (mins): " + std::to_string(framesToCalculatePlaytime / fps / 60) + "\n";
    text += "Max Concurrent Units: " + std::to_string(maxConcurrentUnitCount) + "\n";
    text += "Total EndGame Concurrent Unit Count: " + std::to_string(totalEndGameConcurrentUnitCount) + "\n";
    // init stores the faction count unchecked, so the loop also stops at slotCount; getPlayer
    // would throw for index 8 and the whole report would be lost.
    for (int i = 0; i < factionCount && i < slotCount; ++i) {
        text += "player #" + std::to_string(i) + " " + getPlayerStats(i) + "\n";
    }
    return text;
}

}}  // namespace Zorvan::Game
