// What a unit offers to find where peers of a network match part ways: its
// checksum, its world-synch log entries and its long text dump.

#include <cinttypes>
#include <cstdio>

#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "platform/common/file_utils.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/level.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "world/unit_updater.h"

using Shared::Util::Checksum;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Each piece of a log entry is cut at this size.
const std::size_t synchLogPieceSize = 8096;

// Folds a finished sub-checksum in as its four-byte result, so a nested object such as the path or
// a command adds one fixed-size value however much it hashed itself.
void addSum(Checksum &crc, const Checksum &part) {
    const uint32_t sum = part.getSum();
    crc.addBytes(&sum, sizeof(sum));
}

// Feeds x before y, each cast to 32 bits, so the number of bytes added does not depend on how the
// vector stores its coordinates.
void addPos(Checksum &crc, const Vec2i &pos) {
    crc.addInt(static_cast<int32_t>(pos.x));
    crc.addInt(static_cast<int32_t>(pos.y));
}

bool worldSynchLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled; }

std::string bit(bool value) { return value ? "1" : "0"; }

// The six fixed decimals make equal floats print alike, so 1.5 gives "1.500000", while a
// difference below a millionth can vanish from the text. The largest float needs 39 digits before
// the point and therefore still fits in 64 characters.
std::string decimals(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

std::string vecText(const Shared::Graphics::Vec3f &value) {
    return "x [" + decimals(value.x) + "] y [" + decimals(value.y) + "] z [" + decimals(value.z) + "]";
}

}  // namespace

// The effects a unit shows (fire, smoke, damage and attack particles) stay
// out of the sum: a headless server and a player who turned effects off make
// none of them, and their worlds must still agree with everyone else's.
Checksum Unit::getCRC() const {
    // Every peer has to feed the same fields in the same order for the sums to be comparable, so
    // adding, dropping or moving a line here changes the result for all of them. An optional part
    // that is null or empty is skipped without a placeholder.
    Checksum crc;
    // A braced list deduces a single element type, so all its members must have the same type.
    // That is why the 64-bit progress values have a loop of their own, and why enums and flags are
    // cast and added one by one further down.
    for (int32_t value : {id, hp, ep, loadCount, deadCount}) {
        crc.addInt(value);
    }
    for (int64_t value : {progress, lastAnimProgress, animProgress}) {
        crc.addInt64(value);
    }
    for (int32_t value : {progress2, kills, enemyKills}) {
        crc.addInt(value);
    }
    crc.addInt(static_cast<int32_t>(morphCellsReserved));
    crc.addInt(static_cast<int32_t>(currField));
    crc.addInt(static_cast<int32_t>(targetField));
    if (level != nullptr) {
        crc.addString(level->getName(false));
    }
    addPos(crc, pos);
    addPos(crc, lastPos);
    addPos(crc, targetPos);
    addPos(crc, meetingPos);
    if (preMorphType != nullptr) {
        crc.addString(preMorphType->getName(false));
    }
    if (type != nullptr) {
        crc.addString(type->getName(false));
    }
    if (loadType != nullptr) {
        crc.addString(loadType->getName(false));
    }
    if (currSkill != nullptr) {
        crc.addString(currSkill->getName());
    }
    crc.addInt(static_cast<int32_t>(toBeUndertaken));
    crc.addInt(static_cast<int32_t>(alive));
    // The upgrade totals, the path and the commands compute their own checksums. A field added to
    // one of those classes reaches this sum only through that class's getCRC.
    addSum(crc, totalUpgrade.getCRC());
    if (unitPath != nullptr) {
        addSum(crc, unitPath->getCRC());
    }
    // An empty queue adds nothing, not even a count.
    if (!commands.empty()) {
        // The count goes in first and the commands follow in queue order.
        crc.addInt(static_cast<int32_t>(commands.size()));
        for (const Command *command : commands) {
            addSum(crc, command->getCRC());
        }
    }
    crc.addInt(static_cast<int32_t>(modelFacing));
    crc.addInt(static_cast<int32_t>(inBailOutAttempt));
    // Only the number of bad harvest positions is summed, not the cells, so two lists of three
    // different cells contribute the same value. The boosted unit ids below are treated the same
    // way.
    crc.addInt(static_cast<int32_t>(badHarvestPosList.size()));
    crc.addInt(lastStuckFrame);
    addPos(crc, lastStuckPos);
    crc.addInt(static_cast<int32_t>(currentAttackBoostOriginatorEffect.getBoostedUnitIds().size()));
    // This position goes in as the text cellPosText makes, the same text toString prints, so a
    // change to that format changes the checksum as well.
    crc.addString(cellPosText(currentPathFinderDesiredFinalPos));
    // The last number drawn exposes peers whose random sequences for this unit have parted, even
    // when no other field differs yet.
    crc.addInt(random.getLastNumber());
    // The history counts only when it holds something, so peers agree only if they all record it
    // or all leave it empty.
    const std::string callerHistory = random.getCallerHistoryText();
    if (!callerHistory.empty()) {
        crc.addString(callerHistory);
    }
    addPos(crc, lastHarvestedResourcePos);
    const std::string particleInfo = getParticleInfo();
    if (!particleInfo.empty()) {
        crc.addString(particleInfo);
    }
    // The accessor is used instead of the field because it first writes out an attack-start entry
    // that is still pending. Reading the field directly could miss that entry.
    const std::string &particleLog = getNetworkCRCParticleLogInfo();
    if (!particleLog.empty()) {
        crc.addString(particleLog);
    }
    return crc;
}

// Formats the attack-start entry on first demand rather than when the attack starts. The pending
// flag is cleared afterwards, so later calls return the stored text without writing the entry
// again. The method is const yet changes both the flag and the text. Callers get a reference to
// the member, so its content can change after they have taken it.
const std::string &Unit::getNetworkCRCParticleLogInfo() const {
    if (attackStartLogPending) {
        UnitUpdater::writeAttackStartLog(networkCRCParticleLogInfo, attackStartLog.attackStartTime,
                                         attackStartLog.lastAnimProgress, attackStartLog.animProgress,
                                         attackStartLog.startNow);
        attackStartLogPending = false;
    }
    return networkCRCParticleLogInfo;
}

// Entries are kept only while synchDiagnostics() is on. Otherwise the list does not grow, and
// toString leaves its section out when the list is empty.
void Unit::addNetworkCRCDecHp(const std::string &info) {
    if (synchDiagnostics()) {
        networkCRCDecHpList.push_back(info);
    }
}

// An empty entry means that logging is off or that this call repeats the previous one, and nothing
// is written in either case.
void Unit::writeSynchLog(const char *file, int line, const char *source) {
    const std::string entry = composeSynchLogEntry(file, line, source);
    if (!entry.empty()) {
        // The entry is passed as an argument to "%s" and not as the format itself, so a percent
        // sign in a unit name or source text is printed literally.
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", entry.c_str());
    }
}

// Shares the duplicate memory of composeSynchLogEntry with writeSynchLog, so an entry made through
// one of them suppresses an identical one through the other.
void Unit::writeSynchLogFromThread(const char *file, int line, const char *source) {
    const std::string entry = composeSynchLogEntry(file, line, source);
    // The worker never writes the log: the main thread does, after the pass.
    if (!entry.empty() && worldSynchLogOn()) {
        faction->addWorldSynchThreadedLog(entry);
    }
}

// Builds the complete log entry, or returns an empty string when there is nothing to log. The
// state line is formatted first because it also serves as the key for spotting repeats. Only a new
// key gets the START and END frame around it.
std::string Unit::composeSynchLogEntry(const char *file, int line, const char *source) {
    // Leaving here skips all the formatting and keeps the remembered last entry untouched while
    // the log is off.
    if (!worldSynchLogOn()) {
        return std::string();
    }
    const std::string sourceText = source != nullptr ? source : "";
    const int worldFrame = getWorldFrameCount();
    // A negative world frame is logged as frame 0.
    const int frame = worldFrame < 0 ? 0 : worldFrame;
    const std::string typeName = type != nullptr ? type->getName(false) : std::string();
    const std::string factionTypeName =
        faction != nullptr && faction->getType() != nullptr ? faction->getType()->getName(false) : std::string();
    // One buffer serves every piece in turn, so each piece must be copied into a string before the
    // next snprintf overwrites it.
    char piece[synchLogPieceSize];
    // The frame number is part of this text, so the same state logged from the same place in
    // frames 10 and 11 gives two entries, while a second call within frame 10 gives none. The
    // temporary strings behind the c_str() calls live until the whole statement ends, which is
    // long enough for snprintf.
    std::snprintf(piece, sizeof(piece),
                  "FrameCount [%d] Unit = %d [%s][%s] pos = %s, lastPos = %s, targetPos = %s, targetVec = %s, "
                  "meetingPos = %s, progress [%" PRId64 "], progress2 [%d] random [%d]\nUnit Path [%s]\n",
                  frame, id, getFullName(false).c_str(), factionTypeName.c_str(), cellPosText(pos).c_str(),
                  cellPosText(lastPos).c_str(), cellPosText(targetPos).c_str(), vecText(targetVec).c_str(),
                  cellPosText(meetingPos).c_str(), progress, progress2, random.getLastNumber(),
                  unitPath != nullptr ? unitPath->toString().c_str() : "NULL");
    const std::string data = piece;
    const std::string fileText = file != nullptr ? file : "";
    // All four parts must match for an entry to count as a repeat. The same state reported from
    // another line or with another source text is still logged.
    if (data == lastSynchDataString && fileText == lastFile && line == lastLine && sourceText == lastSource) {
        return std::string();
    }
    // Only the latest entry is remembered, so the calls A, B, A produce three entries.
    lastSynchDataString = data;
    lastFile = fileText;
    lastLine = line;
    lastSource = sourceText;

    std::string entry;
    std::snprintf(piece, sizeof(piece),
                  "----------------------------------- START [FRAME %d UNIT: %d - %s] "
                  "------------------------------------------------\n",
                  frame, id, typeName.c_str());
    entry += piece;
    // The log shows just the file name, while the repeat test above compares the full path.
    std::snprintf(piece, sizeof(piece), "[%s::%d]\n",
                  Shared::PlatformCommon::extractFileNameFromPath(fileText).c_str(), line);
    entry += piece;
    if (!sourceText.empty()) {
        std::snprintf(piece, sizeof(piece), "%s ", sourceText.c_str());
        entry += piece;
    }
    // The state line is cut on its own, so an overlong path text cannot push out the END line,
    // which is formatted separately.
    std::snprintf(piece, sizeof(piece), "%s\n", data.c_str());
    entry += piece;
    std::snprintf(piece, sizeof(piece),
                  "------------------------------------ END [FRAME %d UNIT: %d - %s] "
                  "------------------------------------------------\n",
                  frame, id, typeName.c_str());
    entry += piece;
    return entry;
}

// Writes the unit's state as labelled text. With crcMode set, it leaves out the faction's
// thisFaction and control values, the animation progress, the highlight and the rotations.
// Everything else is printed in both modes, and parts that are null or empty are mostly dropped
// along with their labels.
std::string Unit::toString(bool crcMode) const {
    std::string text = "id = " + std::to_string(id);
    if (type != nullptr) {
        text += " name [" + type->getName(false) + "][" + std::to_string(type->getId()) + "]";
    }
    if (faction != nullptr) {
        text += "\nFactionIndex = " + std::to_string(faction->getIndex()) + "\n";
        text += "teamIndex = " + std::to_string(faction->getTeam()) + "\n";
        text += "startLocationIndex = " + std::to_string(faction->getStartLocationIndex()) + "\n";
        if (!crcMode) {
            text += "thisFaction = " + bit(faction->getThisFaction()) + "\n";
            text += "control = " + std::to_string(static_cast<int>(faction->getControlType())) + "\n";
        }
        if (faction->getType() != nullptr) {
            text += "factionName = " + faction->getType()->getName(false) + "\n";
        }
    }
    text += " hp = " + std::to_string(hp) + " ep = " + std::to_string(ep) + " loadCount = " +
            std::to_string(loadCount) + " deadCount = " + std::to_string(deadCount) +
            " progress = " + std::to_string(progress) + "\n";
    text += "networkCRCLogInfo = \n";
    if (!crcMode) {
        text += " lastAnimProgress = " + std::to_string(lastAnimProgress) +
                " animProgress = " + std::to_string(animProgress) + " highlight = " + decimals(highlight);
    }
    text += " progress2 = " + std::to_string(progress2) + " kills = " + std::to_string(kills) +
            " enemyKills = " + std::to_string(enemyKills) + "\n";
    // Both tests are needed: a non-negative id marks a target as set, and the faction is
    // dereferenced for its index.
    if (targetRef.getUnitId() >= 0 && targetRef.getFaction() != nullptr) {
        text += " targetRef = " + std::to_string(targetRef.getUnitId()) +
                " - factionIndex = " + std::to_string(targetRef.getFaction()->getIndex());
    }
    text += " currField = " + std::to_string(currField) + " targetField = " + std::to_string(targetField);
    if (level != nullptr) {
        text += " level = " + level->getName(false);
    }
    text += "\n";
    text += " pos = " + cellPosText(pos) + " lastPos = " + cellPosText(lastPos) + "\n";
    text += " targetPos = " + cellPosText(targetPos) + " targetVec = " + vecText(targetVec) +
            " meetingPos = " + cellPosText(meetingPos) + "\n";
    if (!crcMode) {
        text += " lastRotation = " + decimals(lastRotation) + " targetRotation = " + decimals(targetRotation) +
                " rotation = " + decimals(rotation);
    }
    if (loadType != nullptr) {
        text += " loadType = " + loadType->getName(false);
    }
    if (currSkill != nullptr) {
        text += " currSkill = " + currSkill->getName();
    }
    text += "\n";
    text += " toBeUndertaken = " + bit(toBeUndertaken) + " alive = " + bit(alive) +
            " showUnitParticles = " + bit(showUnitParticles) + " totalUpgrade = " + totalUpgrade.toString();
    text += " " + (unitPath != nullptr ? unitPath->toString() : std::string("NULL")) + "\n\n";
    text += "Command count = " + std::to_string(commands.size()) + "\n";
    // Index 0 is the front of the queue. The commands are always dumped with false, whatever
    // crcMode this call was given.
    int index = 0;
    for (const Command *command : commands) {
        text += " index = " + std::to_string(index++) + " " + command->toString(false) + "\n";
    }
    text += "\n\n";
    text += "modelFacing = " + std::to_string(modelFacing) + "\n";
    text += "retryCurrCommandCount = " + std::to_string(retryCurrCommandCount) + "\n";
    text += "screenPos = " + vecText(screenPos) + "\n";
    text += "currentUnitTitle = " + currentUnitTitle + "\n";
    text += "inBailOutAttempt = " + bit(inBailOutAttempt) + "\n";
    text += "random = " + std::to_string(random.getLastNumber()) + "\n";
    const std::string callerHistory = random.getCallerHistoryText();
    if (!callerHistory.empty()) {
        text += "randomlastCaller = " + callerHistory + "\n";
    }
    text += "pathFindRefreshCellCount = " + std::to_string(pathFindRefreshCellCount) + "\n";
    text += "currentPathFinderDesiredFinalPos = " + cellPosText(currentPathFinderDesiredFinalPos) + "\n";
    text += "lastStuckFrame = " + std::to_string(lastStuckFrame) + "\n";
    text += "lastStuckPos = " + cellPosText(lastStuckPos) + "\n";
    if (!attackParticleSystems.empty()) {
        text += "attackParticleSystems count = " + std::to_string(attackParticleSystems.size()) + "\n";
    }
    // The first call writes out a pending attack-start entry, so the second one returns the same
    // finished text.
    if (!getNetworkCRCParticleLogInfo().empty()) {
        text += "networkCRCParticleLogInfo = " + getNetworkCRCParticleLogInfo() + "\n";
    }
    if (!networkCRCDecHpList.empty()) {
        text += "getNetworkCRCDecHpList() = " + getNetworkCRCDecHpText() + "\n";
    }
    const std::string particleInfo = getParticleInfo();
    if (!particleInfo.empty()) {
        text += "getParticleInfo() = " + particleInfo + "\n";
    }
    // The number printed is the position in the list, so skipped entries leave gaps, such as #0
    // followed by #2. The count printed earlier includes the skipped ones.
    for (std::size_t i = 0; i < attackParticleSystems.size(); ++i) {
        const Shared::Graphics::ParticleSystem *particleSystem = attackParticleSystems[i];
        // The renderer is asked whether it still holds the particle system before the pointer is
        // followed, because this list can keep a pointer the renderer no longer knows.
        if (particleSystem != nullptr && Renderer::hasParticleSystem(particleSystem)) {
            text += "attackParticleSystems #" + std::to_string(i) + " = " + particleSystem->toString() + "\n";
        }
    }
    return text;
}

}}  // namespace Zorvan::Game
