// The debug world dump: a plain-text report of every faction and of the
// units waiting for removal, written when the local world and a peer's or a
// computer player's order disagree, followed by a saved game of the match.

#include <chrono>
#include <fstream>
#include <string>

#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void logDumpProblem(const std::string &text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s\n", text.c_str());
    }
}

}  // namespace

std::string World::getWorldDumpPath() {
    const std::string fileName = Config::getInstance().getString("DebugWorldLogFile", "debugWorld.log");
    return getGameUserWritePath() + fileName;
}

std::string World::dumpWorldToLog() {
    if (!Shared::Platform::isMainThread()) {
        // The dump reads every unit and then saves the match: on another
        // thread it would race the main thread's frame.
        worldDumpQueued = true;
        return std::string();
    }
    return writeWorldDump();
}

std::string World::dumpWorldToLogForPeerCommand() {
    const int64_t now = dumpClock ? dumpClock() : steadyMillis();
    if (peerDumpDone && now - lastPeerDumpMillis < peerDumpIntervalMillis) {
        return std::string();
    }
    peerDumpDone = true;
    lastPeerDumpMillis = now;
    return dumpWorldToLog();
}

void World::runQueuedWorldDump() {
    if (worldDumpQueued.exchange(false)) {
        writeWorldDump();
    }
}

std::string World::writeWorldDump() {
    const std::string path = getWorldDumpPath();
    const bool written = writeWorldDumpFile(path);
    // The saved match is what the dump is wanted for: it is written even
    // when the report could not be.
    if (game != nullptr) {
        game->saveGame("talvor-saved.xml", "saved/");
    }
    return written ? path : std::string();
}

bool World::writeWorldDumpFile(const std::string &path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        logDumpProblem("The world dump could not open its file [" + path + "]");
        return false;
    }
    out << "World debug information:\n";
    out << "========================\n";
    for (const auto &faction : factions) {
        out << "Faction detail for index: " << faction->getIndex() << "\n";
        out << "--------------------------\n";
        out << faction->toString() << "\n";
    }
    out << "Undertake stats:\n";
    for (const auto &faction : factions) {
        out << "Faction: " << faction->getType()->getName(false) << "\n";
        for (int i = faction->getUnitCount() - 1; i >= 0; --i) {
            const Unit *unit = faction->getUnit(i);
            if (unit->getToBeUndertaken()) {
                out << "Undertake unit index = " << i << unit->getFullName(false) << "\n";
            }
        }
    }
    out.close();
    if (!out) {
        logDumpProblem("The world dump could not write its file [" + path + "]");
        return false;
    }
    return true;
}

}}  // namespace Zorvan::Game
