// A unit's "Unit" node of saved games: its writer and the reader that builds
// a unit from it.
//
// The reader checks what the live calls check (positions on the map, types,
// skills and fields that exist, the unit's id not taken) before anything
// reaches the map, so a damaged or hostile file fails with a clear error and
// leaves no half-placed unit behind.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "global/game_settings.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/attack_boost.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/level.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::Vec3f;
using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::boolToText;
using Shared::Util::formatFloat;
using Shared::Util::formatInt64;
using Shared::Util::formatUint64;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const unitNodeName = "Unit";
// Decimals that addFloat asks for. targetVec bypasses addFloat because it has to come back
// exactly.
const int savedFloatDecimals = 6;

// Items of the node that describe this process's view of the unit rather
// than the simulation (the renderer's frame and screen position, the
// synchronisation log, which a loaded unit starts empty): written with the
// values of a new unit so that the node is complete and a save of a loaded
// unit gives the same node, and not read back.
const int unheldLastRenderFrame = 0;

void addInt(XmlNode *node, const char *name, int64_t value) { node->addAttribute(name, formatInt64(value)); }
void addBool(XmlNode *node, const char *name, bool value) { node->addAttribute(name, boolToText(value)); }
void addFloat(XmlNode *node, const char *name, float value) {
    node->addAttribute(name, formatFloat(value, savedFloatDecimals));
}
// Positions are written as text by cellPosText; readPos is the inverse and parses them with
// cellPosFromText, so the two must stay in step.
void addPos(XmlNode *node, const char *name, const Vec2i &pos) { node->addAttribute(name, cellPosText(pos)); }

// Returns a reference rather than a copy, so the result must not be used after the node is gone.
const std::string &text(const XmlNode *node, const char *name) { return node->getAttribute(name)->getValue(); }
int readInt(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }
// Goes through the integer reader: any nonzero number counts as true.
bool readBool(const XmlNode *node, const char *name) { return readInt(node, name) != 0; }
float readFloat(const XmlNode *node, const char *name) { return node->getAttribute(name)->getFloatValue(); }
Vec2i readPos(const XmlNode *node, const char *name) { return cellPosFromText(text(node, name)); }

// A progress value as a 32-bit integer; older saves wrote it as a float,
// which is cut toward zero.
int64_t readProgress(const XmlNode *node, const char *name) {
    // The integer form is tried first, and its failure to parse is what selects the float form. A
    // saved "12.75" throws in readInt, is read as 12.75 and gives 12; "-3.9" gives -3. Text that
    // is neither makes readFloat's own error reach the caller.
    try {
        return readInt(node, name);
    } catch (const talvor_runtime_error &) {
        const float value = readFloat(node, name);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. The upper bound is exclusive because 2147483648 is one more than a 32-bit
        // integer can hold, while -2147483648 still fits.
        if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
            throw talvor_runtime_error(std::string("Saved unit progress out of range: ") + name + " = " +
                                       text(node, name));
        }
        return static_cast<int64_t>(std::trunc(value));
    }
}

// Reads a field number and refuses it unless it lies in 0 to fieldCount - 1, so a bad number never
// reaches currField or targetField.
int readField(const XmlNode *node, const char *name) {
    const int value = readInt(node, name);
    if (value < 0 || value >= fieldCount) {
        throw talvor_runtime_error(std::string("Saved unit field out of range: ") + name + " = " +
                                   std::to_string(value));
    }
    return value;
}

// The range is tested on the plain integer, before the cast, so that no number outside 0 to
// scCount - 1 becomes a SkillClass.
SkillClass readSkillClass(const XmlNode *node, const char *name) {
    const int value = readInt(node, name);
    if (value < 0 || value >= scCount) {
        throw talvor_runtime_error(std::string("Saved skill class out of range: ") + name + " = " +
                                   std::to_string(value));
    }
    return static_cast<SkillClass>(value);
}

// The test of the unit's own position setters.
void checkOnMap(const Map *map, const char *name, const Vec2i &pos) {
    // The order matters: a position outside the map throws on the first test and is never
    // converted to surface coordinates.
    if (!map->isInside(pos) || !map->isInsideSurface(Map::toSurfCoords(pos))) {
        throw talvor_runtime_error(std::string("Saved unit ") + name + " is off the map: " + cellPosText(pos));
    }
}

// Tests the corner farthest from pos, which a large unit near the map's edge can push outside
// although pos itself is inside. The cell at pos counts toward the size, hence the - 1: a unit of
// size 3 at (10, 20) reaches to (12, 22).
void checkFootprintOnMap(const Map *map, const UnitType *type, const Vec2i &pos) {
    const int size = type->getSize();
    const Vec2i farCorner(pos.x + size - 1, pos.y + size - 1);
    if (!map->isInside(farCorner)) {
        throw talvor_runtime_error("Saved unit does not fit on the map at " + cellPosText(pos));
    }
}

}  // namespace

// Adds one "Unit" child to the faction's node. The attribute and child names are a contract with
// loadGame and readSavedState, which look values up by name; an attribute that the reader fetches
// without a hasAttribute test has to be written for every unit, even when it holds nothing useful.
void Unit::saveGame(XmlNode *factionNode) const {
    XmlNode *node = factionNode->addChild(unitNodeName);
    addInt(node, "id", id);
    node->addAttribute("name", type->getName(false));
    addInt(node, "hp", hp);
    addInt(node, "ep", ep);
    addInt(node, "loadCount", loadCount);
    addInt(node, "deadCount", deadCount);
    addInt(node, "progress", progress);
    addInt(node, "lastAnimProgress", lastAnimProgress);
    addInt(node, "animProgress", animProgress);
    addFloat(node, "highlight", highlight);
    addInt(node, "progress2", progress2);
    addInt(node, "kills", kills);
    addInt(node, "enemyKills", enemyKills);
    // Adds a child node rather than an attribute; readSavedState passes the same unit node to
    // targetRef.loadGame, which finds the child by name.
    targetRef.saveGame(node);
    addInt(node, "currField", currField);
    addInt(node, "targetField", targetField);
    if (level != nullptr) {
        level->saveGame(node);
    }
    addPos(node, "pos", pos);
    addPos(node, "lastPos", lastPos);
    addPos(node, "targetPos", targetPos);
    // Every digit: the unit's next step starts from it, and a rounded one
    // would lead a resumed match off the saved match's course.
    node->addAttribute("targetVec", targetVec.getExactString());
    addPos(node, "meetingPos", meetingPos);
    addFloat(node, "lastRotation", lastRotation);
    addFloat(node, "targetRotation", targetRotation);
    addFloat(node, "rotation", rotation);
    addFloat(node, "targetRotationZ", targetRotationZ);
    addFloat(node, "targetRotationX", targetRotationX);
    addFloat(node, "rotationZ", rotationZ);
    addFloat(node, "rotationX", rotationX);
    // Holds the same text as "name" above, but this is the attribute loadGame uses to find the
    // unit type.
    node->addAttribute("type", type->getName(false));
    // Written even without a pre-morph type, because the reader fetches the attribute
    // unconditionally and takes an empty name as null.
    node->addAttribute("preMorph_type", preMorphType != nullptr ? preMorphType->getName(false) : std::string());
    // Left out when there is no load type; the reader tests for the attribute before looking the
    // resource up.
    if (loadType != nullptr) {
        node->addAttribute("loadType", loadType->getName(false));
    }
    // Name and class are written as a pair, since the reader needs both to find the skill again in
    // the unit type.
    if (currSkill != nullptr) {
        node->addAttribute("currSkillName", currSkill->getName());
        addInt(node, "currSkillClass", currSkill->getClass());
    }
    addInt(node, "lastModelIndexForCurrSkillType", lastModelIndexForCurrSkillType);
    addInt(node, "animationRandomCycleCount", animationRandomCycleCount);
    addBool(node, "toBeUndertaken", toBeUndertaken);
    addBool(node, "alive", alive);
    addBool(node, "showUnitParticles", showUnitParticles);
    saveFireParticleSystem(node);
    totalUpgrade.saveGame(node);
    // Read back by loadGame rather than readSavedState, because the path has to exist before the
    // unit is constructed.
    unitPath->saveGame(node);
    {
        // The lock is held over the whole loop so that the queue cannot change between two
        // commands, and the block releases it before the particle systems are written. The nodes
        // follow queue order, which the reader keeps by appending.
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        for (const Command *command : commands) {
            command->saveGame(node, faction);
        }
    }
    saveParticleSystems(node);
    addInt(node, "modelFacing", modelFacing);
    node->addAttribute("lastSynchDataString", std::string());
    node->addAttribute("lastFile", std::string());
    addInt(node, "lastLine", 0);
    node->addAttribute("lastSource", std::string());
    addInt(node, "lastRenderFrame", unheldLastRenderFrame);
    addBool(node, "visible", visible);
    addInt(node, "retryCurrCommandCount", retryCurrCommandCount);
    node->addAttribute("screenPos", Vec3f().getString());
    node->addAttribute("currentUnitTitle", currentUnitTitle);
    addBool(node, "inBailOutAttempt", inBailOutAttempt);
    // Each entry becomes its own child under the same name, with the cell as key; an empty list
    // writes no child, and the reader then ends up with an empty list as well.
    for (const auto &entry : badHarvestPosList) {
        XmlNode *entryNode = node->addChild("badHarvestPosList");
        addPos(entryNode, "key", entry.first);
        addInt(entryNode, "value", entry.second);
    }
    XmlNode *harvestNode = node->addChild("lastHarvestResourceTarget");
    addPos(harvestNode, "key", lastHarvestResourceTarget.first);
    addInt(harvestNode, "value", lastHarvestResourceTarget.second);
    addBool(node, "ignoreCheckCommand", ignoreCheckCommand);
    node->addAttribute("lastStuckFrame", formatUint64(lastStuckFrame));
    addPos(node, "lastStuckPos", lastStuckPos);
    addInt(node, "lastPathfindFailedFrame", lastPathfindFailedFrame);
    addPos(node, "lastPathfindFailedPos", lastPathfindFailedPos);
    addBool(node, "usePathfinderExtendedMaxNodes", usePathfinderExtendedMaxNodes);
    addInt(node, "maxQueuedCommandDisplayCount", maxQueuedCommandDisplayCount);
    currentAttackBoostOriginatorEffect.saveGame(node);
    for (const auto &effect : currentAttackBoostEffects) {
        effect->saveGame(node);
    }
    addBool(node, "changedActiveCommand", changedActiveCommand);
    // With the flag, the frames of the last two switches decide whether the
    // interrupted cycle ends quickly: a loaded match must step it alike.
    node->addAttribute("lastChangedActiveCommandFrame", formatUint64(lastChangedActiveCommandFrame));
    node->addAttribute("changedActiveCommandFrame", formatUint64(changedActiveCommandFrame));
    addInt(node, "lastAttackerUnitId", lastAttackerUnitId);
    addInt(node, "lastAttackedUnitId", lastAttackedUnitId);
    addInt(node, "causeOfDeath", causeOfDeath);
    addInt(node, "pathfindFailedConsecutiveFrameCount", pathfindFailedConsecutiveFrameCount);
    addPos(node, "currentPathFinderDesiredFinalPos", currentPathFinderDesiredFinalPos);
    // The generator's state, not a fresh draw: restoring it lets the loaded unit continue the same
    // sequence of random numbers.
    addInt(node, "random", random.getLastNumber());
    addInt(node, "pathFindRefreshCellCount", pathFindRefreshCellCount);
    // The harvest-return order goes back there, and the checksum holds it.
    addPos(node, "lastHarvestedResourcePos", lastHarvestedResourcePos);
    // The last attack-effect check goes into the unit's checksum: without it
    // a resumed match would disagree with its peers until the unit attacks
    // again.
    if (!getNetworkCRCParticleLogInfo().empty()) {
        node->addAttribute("networkCRCParticleLogInfo", getNetworkCRCParticleLogInfo());
    }
}

// Builds a unit from its node in two stages: it checks what the constructor needs (type, free id,
// room on the map), then lets readSavedState fill in the rest. Failures are reported by exception.
// On success the caller receives the raw pointer and with it the ownership.
Unit *Unit::loadGame(const XmlNode *unitNode, const GameSettings *settings, Faction *faction, World *world) {
    if (faction == nullptr || faction->getType() == nullptr || world == nullptr) {
        throw talvor_runtime_error("Saved unit read without its faction or world");
    }
    const int unitId = readInt(unitNode, "id");
    const Vec2i savedPos = readPos(unitNode, "pos");
    const UnitType *unitType = faction->getType()->getUnitType(text(unitNode, "type"));
    const int facing = readInt(unitNode, "modelFacing");
    // Pathfinder type 0 is the one accepted here. Null settings skip the test.
    if (settings != nullptr && settings->getPathFinderType() != 0) {
        throw talvor_runtime_error("detected unsupported pathfinder type!");
    }
    // Must come before construction: once a unit with this id existed, the lookup could no longer
    // tell a clash from the new unit itself.
    if (world->findUnitById(unitId) != nullptr) {
        throw talvor_runtime_error("Saved unit id is already in use: " + std::to_string(unitId));
    }
    Map *map = world->getMap();
    checkFootprintOnMap(map, unitType, savedPos);

    // The path is prepared first because the constructor takes it as an argument. The smart
    // pointer frees it if reading fails; release then hands it over to the unit.
    std::unique_ptr<UnitPathBasic> path(new UnitPathBasic());
    path->setMap(map);
    path->loadGame(unitNode);
    std::unique_ptr<Unit> unit(new Unit(unitId, path.release(), savedPos, unitType, faction, map, facing));
    // The unit stays in a unique_ptr during this call, so an exception from any of its many checks
    // destroys the half-read unit instead of leaking it.
    unit->readSavedState(unitNode, world);
    return unit.release();
}

// Fills a freshly constructed unit from its node. The order carries dependencies: the skill comes
// before the animation index, commands before the fog of war registration, upgrades and boosts
// before the hp test, and occupying map cells near the end. Several values wait in locals until
// the calls that might disturb them, or the checks that might refuse the node, are done.
void Unit::readSavedState(const XmlNode *node, World *world) {
    const FactionType *factionType = faction->getType();
    const std::string &preMorphName = text(node, "preMorph_type");
    preMorphType = preMorphName.empty() ? nullptr : factionType->getUnitType(preMorphName);
    // The constructor was given the position from the node, so pos already holds it. The copy is
    // what the unit is finally placed at.
    const Vec2i savedPos = pos;
    const Vec2i savedLastPos = readPos(node, "lastPos");
    const Vec2i savedMeetingPos = readPos(node, "meetingPos");
    checkOnMap(map, "lastPos", savedLastPos);
    checkOnMap(map, "meetingPos", savedMeetingPos);

    // Taken over unchecked for now: the upper limit depends on upgrades and boosts that are read
    // further down.
    hp = readInt(node, "hp");
    ep = readInt(node, "ep");
    loadCount = readInt(node, "loadCount");
    deadCount = readInt(node, "deadCount");
    map->refreshOccupantStates(this);
    // The progress values are kept aside until after setCurrSkill, so that the saved numbers have
    // the last word whatever entering a skill does to them.
    const int64_t savedProgress = readProgress(node, "progress");
    const int64_t savedLastAnimProgress = readProgress(node, "lastAnimProgress");
    const int64_t savedAnimProgress = readProgress(node, "animProgress");
    highlight = readFloat(node, "highlight");
    const int savedProgress2 = readInt(node, "progress2");
    kills = readInt(node, "kills");
    enemyKills = readInt(node, "enemyKills");
    targetRef.loadGame(node, world);
    currField = readField(node, "currField");
    targetField = readField(node, "targetField");
    level = Level::loadGame(node, type);

    // Set here for the calls that follow and once more after storePos at the end.
    lastPos = savedLastPos;
    meetingPos = savedMeetingPos;
    targetPos = readPos(node, "targetPos");
    checkOnMap(map, "targetPos", targetPos);
    targetVec = Vec3f::strToVec3(text(node, "targetVec"));
    lastRotation = readFloat(node, "lastRotation");
    targetRotation = readFloat(node, "targetRotation");
    rotation = readFloat(node, "rotation");
    targetRotationZ = readFloat(node, "targetRotationZ");
    targetRotationX = readFloat(node, "targetRotationX");
    rotationZ = readFloat(node, "rotationZ");
    rotationX = readFloat(node, "rotationX");

    if (node->hasAttribute("loadType")) {
        // The tech tree is required just for units that have a load type; others load without one.
        const TechTree *techTree = world->getTechTree();
        if (techTree == nullptr) {
            throw talvor_runtime_error("Saved unit load type read without a tech tree");
        }
        loadType = techTree->getResourceType(text(node, "loadType"));
    }
    if (node->hasAttribute("currSkillName")) {
        const SkillType *skill = type->getSkillType(text(node, "currSkillName"), readSkillClass(node, "currSkillClass"));
        // Stored first, as the save knows the skill's progress already; the
        // call then does what entering the skill does for the faction.
        const bool moving = skill->getClass() == scMove && currSkill->getClass() != scMove;
        currSkill = skill;
        setCurrSkill(skill);
        // setCurrSkill was called with the skill already current, so it had no change from
        // standing to moving to notice. The moving list is therefore updated here, for a saved
        // move skill that replaces a different class.
        if (moving) {
            faction->addUnitToMovingList(id);
        }
    }
    progress = savedProgress;
    lastAnimProgress = savedLastAnimProgress;
    animProgress = savedAnimProgress;
    progress2 = savedProgress2;

    lastModelIndexForCurrSkillType = readInt(node, "lastModelIndexForCurrSkillType");
    // Must follow the skill, whose animation count is the exclusive upper bound. With 3
    // animations, -1 to 2 are accepted and 3 throws.
    if (lastModelIndexForCurrSkillType < -1 || lastModelIndexForCurrSkillType >= currSkill->getAnimationCount()) {
        throw talvor_runtime_error("Saved unit animation index out of range: " +
                                   std::to_string(lastModelIndexForCurrSkillType));
    }
    animationRandomCycleCount = readInt(node, "animationRandomCycleCount");
    toBeUndertaken = readBool(node, "toBeUndertaken");
    alive = readBool(node, "alive");
    // Called after alive is restored, so that the faction goes by the saved state and not by the
    // one the constructor set.
    faction->updateUnitLivingState(this);
    showUnitParticles = readBool(node, "showUnitParticles");
    loadFireParticleSystem(node);

    // Has to precede the attack boost effects, which apply their upgrades on top of this total.
    totalUpgrade.loadGame(node);
    for (const XmlNode *commandNode : node->getChildList("Command")) {
        Command *command = Command::loadGame(commandNode, type, world);
        // Taken anew for each command and after Command::loadGame, so the lock covers the append
        // alone and not the parsing.
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        commands.push_back(command);
    }
    loadParticleSystems(node);
    loadAttackParticleSystems(node, world);
    // Placed here because it looks at the current command and the current skill, which are both
    // restored by now.
    registerSavedFogOfWarSkill(world);

    visible = readBool(node, "visible");
    retryCurrCommandCount = readInt(node, "retryCurrCommandCount");
    currentUnitTitle = text(node, "currentUnitTitle");
    const bool savedInBailOutAttempt = readBool(node, "inBailOutAttempt");
    // Their number is in the unit's checksum: a resumed match must agree
    // with the one that never stopped.
    BadHarvestPositions savedBadHarvestPosList;
    for (const XmlNode *entryNode : node->getChildList("badHarvestPosList")) {
        // If two entries name the same cell, the later one replaces the value of the earlier.
        savedBadHarvestPosList[readPos(entryNode, "key")] = readInt(entryNode, "value");
    }
    // Fetched without a test, as saveGame writes this child for every unit.
    const XmlNode *harvestNode = node->getChild("lastHarvestResourceTarget");
    lastHarvestResourceTarget.second = readInt(harvestNode, "value");
    lastHarvestResourceTarget.first = readPos(harvestNode, "key");
    ignoreCheckCommand = readBool(node, "ignoreCheckCommand");
    lastStuckFrame = node->getAttribute("lastStuckFrame")->getUintValue();
    // The path finder only ever records cells of the map here.
    const Vec2i savedLastStuckPos = readPos(node, "lastStuckPos");
    checkOnMap(map, "lastStuckPos", savedLastStuckPos);
    lastPathfindFailedFrame = node->getAttribute("lastPathfindFailedFrame")->getUintValue();
    lastPathfindFailedPos = readPos(node, "lastPathfindFailedPos");
    const bool savedUsePathfinderExtendedMaxNodes = readBool(node, "usePathfinderExtendedMaxNodes");
    maxQueuedCommandDisplayCount = readInt(node, "maxQueuedCommandDisplayCount");

    currentAttackBoostOriginatorEffect.loadGame(node, this, world);
    for (const XmlNode *effectNode : node->getChildList(UnitAttackBoostEffect::saveNodeName)) {
        std::unique_ptr<UnitAttackBoostEffect> effect(new UnitAttackBoostEffect());
        effect->loadGame(effectNode, this, world, false);
        // The total does not save its boost records: the effects bring them
        // back, or the boosted values would be lost with the load.
        if (effect->getBoost() != nullptr && effect->getSourceUnitId() >= 0) {
            totalUpgrade.apply(effect->getSourceUnitId(), &effect->getBoost()->getBoostUpgrade(), this);
        }
        currentAttackBoostEffects.push_back(std::move(effect));
    }

    // Every change of hp keeps it within 0 and the unit's maximum with its
    // upgrades and boosts, which are all read by now.
    const int maximumHp = type->getTotalMaxHp(&totalUpgrade);
    if (hp < 0 || hp > maximumHp) {
        throw talvor_runtime_error("Saved unit " + std::to_string(id) + " hp is out of range 0.." +
                                   std::to_string(maximumHp) + ": " + std::to_string(hp));
    }
    // Just the lower bound is tested for ep; no maximum is applied here.
    if (ep < 0) {
        throw talvor_runtime_error("Saved unit " + std::to_string(id) + " ep is negative: " + std::to_string(ep));
    }
    changedActiveCommand = readBool(node, "changedActiveCommand");
    lastAttackerUnitId = readInt(node, "lastAttackerUnitId");
    lastAttackedUnitId = readInt(node, "lastAttackedUnitId");
    causeOfDeath = readInt(node, "causeOfDeath");
    const uint32_t savedPathfindFailedConsecutiveFrameCount =
        node->getAttribute("pathfindFailedConsecutiveFrameCount")->getUintValue();
    // The optional tail is read before the unit enters the map: nothing may
    // fail once it stands in cells.
    Vec2i savedDesiredFinalPos = currentPathFinderDesiredFinalPos;
    if (node->hasAttribute("currentPathFinderDesiredFinalPos")) {
        savedDesiredFinalPos = readPos(node, "currentPathFinderDesiredFinalPos");
        checkOnMap(map, "currentPathFinderDesiredFinalPos", savedDesiredFinalPos);
    }
    // Without the attribute the generator keeps the state it was constructed with. The validity
    // test below covers both cases.
    const int savedRandom = node->hasAttribute("random") ? readInt(node, "random") : random.getLastNumber();
    if (!Shared::Util::RandomGen::isValidState(savedRandom)) {
        throw talvor_runtime_error("Saved unit random generator state out of range: " + std::to_string(savedRandom));
    }
    if (node->hasAttribute("pathFindRefreshCellCount")) {
        pathFindRefreshCellCount = readInt(node, "pathFindRefreshCellCount");
    }
    // Files written before the frames were kept read them as a new unit has.
    if (node->hasAttribute("changedActiveCommandFrame")) {
        lastChangedActiveCommandFrame = node->getAttribute("lastChangedActiveCommandFrame")->getUintValue();
        changedActiveCommandFrame = node->getAttribute("changedActiveCommandFrame")->getUintValue();
    }
    // Stays default-constructed when the attribute is absent, and only a position that was
    // actually read is tested against the map.
    Vec2i savedLastHarvestedResourcePos;
    if (node->hasAttribute("lastHarvestedResourcePos")) {
        savedLastHarvestedResourcePos = readPos(node, "lastHarvestedResourcePos");
        checkOnMap(map, "lastHarvestedResourcePos", savedLastHarvestedResourcePos);
    }
    // From here on the values held back in locals are stored, now that the checks on them have
    // passed.
    random.setLastNumber(savedRandom);
    lastHarvestedResourcePos = savedLastHarvestedResourcePos;
    // saveGame leaves this attribute out when the text is empty, so its absence is a normal case.
    if (node->hasAttribute("networkCRCParticleLogInfo")) {
        setNetworkCRCParticleLogInfo(text(node, "networkCRCParticleLogInfo"));
    }
    inBailOutAttempt = savedInBailOutAttempt;
    // The swap replaces the whole list, so nothing from before the load remains in it.
    badHarvestPosList.swap(savedBadHarvestPosList);
    lastStuckPos = savedLastStuckPos;
    usePathfinderExtendedMaxNodes = savedUsePathfinderExtendedMaxNodes;
    pathfindFailedConsecutiveFrameCount = savedPathfindFailedConsecutiveFrameCount;
    currentPathFinderDesiredFinalPos = savedDesiredFinalPos;

    // A dead unit takes no cells; its position is still stored below.
    if (alive) {
        map->occupyUnitCells(this, savedPos, false, false);
    }
    // lastPos and meetingPos are written again after this call, so that the saved positions stand
    // whatever storePos derives from the new one. Moving those two lines above it would lose that
    // guarantee.
    storePos(savedPos);
    lastPos = savedLastPos;
    meetingPos = savedMeetingPos;
}

// Puts the unit back on the world's list of fog of war skill units, which is not part of the
// unit's own node. It does nothing for a unit with no current command or whose command has no
// type.
void Unit::registerSavedFogOfWarSkill(World *world) {
    const Command *command = getCurrCommand();
    const CommandType *commandType = command != nullptr ? command->getCommandType() : nullptr;
    // The null test comes first and guards the other two. Having a fog of war skill is not enough:
    // the command type must also attach it to the skill the unit is in right now, so a unit saved
    // while using another skill of the same command is not registered.
    if (commandType != nullptr && commandType->getFogOfWarSkillType() != nullptr &&
        commandType->hasFogOfWarSkillAttachment(currSkill->getName())) {
        world->addFogOfWarSkillUnit(this, commandType->getFogOfWarSkillType());
    }
}

}}  // namespace Zorvan::Game
