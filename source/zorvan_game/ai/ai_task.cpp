/*
 * Saves the tasks of a computer player as XML, loads them again and manages their memory.
 * Task::saveGame() writes the part common to all kinds and lets the kind fill its own child node,
 * which that kind's loadGame() reads back. Types are saved by name and looked up again through the
 * faction, so its type and tech tree must be in place before a task that names them is loaded. A
 * change to what saveKind() writes needs the matching change in loadGame().
 */
#include "ai/ai_task.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "type_instances/faction.h"
#include "type_instances/recycled_blocks.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// BuildTask::loadGame() reads this back as a number and takes anything but 0 as true.
const char *boolText(bool value) { return value ? "1" : "0"; }

// Asked only when a saved name has to be looked up, so a task without type names loads without
// using the faction.
const FactionType *factionTypeOf(const Faction *faction) {
    if (faction == nullptr || faction->getType() == nullptr) {
        throw talvor_runtime_error("A saved AI task needs its faction and the faction's type");
    }
    return faction->getType();
}

const TechTree *techTreeOf(const Faction *faction) {
    if (faction == nullptr || faction->getTechTree() == nullptr) {
        throw talvor_runtime_error("A saved AI task needs its faction's tech tree");
    }
    return faction->getTechTree();
}

// A missing attribute is a normal case, since saveKind() leaves out a null type; it loads as null
// again.
const UnitType *savedUnitType(const XmlNode *kindNode, const Faction *faction) {
    if (!kindNode->hasAttribute("unitType")) {
        return nullptr;
    }
    return factionTypeOf(faction)->getUnitType(kindNode->getAttribute("unitType")->getValue());
}

// Resource types are looked up in the tech tree, while unit and upgrade types come from the
// faction's type.
const ResourceType *savedResourceType(const XmlNode *kindNode, const Faction *faction) {
    if (!kindNode->hasAttribute("resourceType")) {
        return nullptr;
    }
    return techTreeOf(faction)->getResourceType(kindNode->getAttribute("resourceType")->getValue());
}

}  // namespace

Vec2i savedAiPos(const std::string &text) {
    try {
        return Vec2i::fromText(text);
    } catch (const talvor_runtime_error &) {
        // The program's own error passes unchanged; only other exceptions are wrapped with the
        // text that failed.
        throw;
    } catch (const std::exception &error) {
        // The number converter's own error names no file part: say which.
        throw talvor_runtime_error("A saved AI position [" + text + "] does not read: " + error.what());
    }
}

void Task::saveGame(XmlNode *parent) const {
    XmlNode *taskNode = parent->addChild("Task");
    taskNode->addAttribute("taskClass", std::to_string(static_cast<int>(taskClass)));
    // The child is named by kindNodeName(), and loadGame() asks for it by that same name, so the
    // two must agree.
    saveKind(taskNode->addChild(kindNodeName()));
}

// --- ProduceTask ---

namespace {

// The largest kind sets the size, so a block given back by one kind fits any other. A new kind
// belongs in this list; a larger one left out would go to the general heap.
constexpr std::size_t taskBlockSize = std::max({sizeof(ProduceTask), sizeof(BuildTask), sizeof(UpgradeTask)});
using TaskBlocks = RecycledBlocks<taskBlockSize>;

}  // namespace

void *Task::operator new(std::size_t size) {
    return size <= taskBlockSize ? TaskBlocks::take(taskBlockSize) : ::operator new(size);
}

// The virtual destructor makes the size that of the real kind even when deleted through a Task
// pointer, so this takes the same branch as operator new did.
void Task::operator delete(void *block, std::size_t size) {
    if (size <= taskBlockSize) {
        TaskBlocks::give(block, taskBlockSize);
    } else {
        ::operator delete(block);
    }
}

ProduceTask::ProduceTask() : Task(tcProduce) {}

// Each public constructor sets one criterion and leaves the others at their defaults. A task made
// for a unit type or a resource still reports ucWarrior, so unitClass alone does not tell how a
// task was made.
ProduceTask::ProduceTask(UnitClass unitClass) : Task(tcProduce), unitClass(unitClass) {}

ProduceTask::ProduceTask(const UnitType *unitType) : Task(tcProduce), unitType(unitType) {}

ProduceTask::ProduceTask(const ResourceType *resourceType) : Task(tcProduce), resourceType(resourceType) {}

std::string ProduceTask::toText() const {
    return unitType != nullptr ? "Produce " + unitType->getName(false) : "Produce ";
}

void ProduceTask::saveKind(XmlNode *kindNode) const {
    // Written even when a type decides, because loadGame() reads it without asking whether it is
    // there. It is saved as a number, so saved games depend on the values of UnitClass.
    kindNode->addAttribute("unitClass", std::to_string(static_cast<int>(unitClass)));
    if (unitType != nullptr) {
        kindNode->addAttribute("unitType", unitType->getName(false));
    }
    if (resourceType != nullptr) {
        kindNode->addAttribute("resourceType", resourceType->getName(false));
    }
}

ProduceTask *ProduceTask::loadGame(const XmlNode *taskNode, const Faction *faction) {
    const XmlNode *kindNode = taskNode->getChild("ProduceTask");
    // The lookups below can throw; the pointer frees the half-filled task then, and release()
    // hands a finished one to the caller.
    std::unique_ptr<ProduceTask> task(new ProduceTask());
    task->unitClass = static_cast<UnitClass>(kindNode->getAttribute("unitClass")->getIntValue());
    task->unitType = savedUnitType(kindNode, faction);
    task->resourceType = savedResourceType(kindNode, faction);
    return task.release();
}

// --- BuildTask ---

BuildTask::BuildTask() : Task(tcBuild) {}

BuildTask::BuildTask(const ResourceType *resourceType) : Task(tcBuild), resourceType(resourceType) {}

BuildTask::BuildTask(const UnitType *unitType) : Task(tcBuild), unitType(unitType) {}

// The only public constructor that sets forcePos; with the others pos stays (0, 0) and means
// nothing.
BuildTask::BuildTask(const UnitType *unitType, const Vec2i &pos)
    : Task(tcBuild), unitType(unitType), forcePos(true), pos(pos) {}

std::string BuildTask::toText() const {
    return unitType != nullptr ? "Build " + unitType->getName(false) : "Build ";
}

void BuildTask::saveKind(XmlNode *kindNode) const {
    if (unitType != nullptr) {
        kindNode->addAttribute("unitType", unitType->getName(false));
    }
    if (resourceType != nullptr) {
        kindNode->addAttribute("resourceType", resourceType->getName(false));
    }
    // Both position attributes are written even without a forced position, since loadGame()
    // expects them.
    kindNode->addAttribute("forcePos", boolText(forcePos));
    kindNode->addAttribute("pos", pos.toText());
}

BuildTask *BuildTask::loadGame(const XmlNode *taskNode, const Faction *faction) {
    const XmlNode *kindNode = taskNode->getChild("BuildTask");
    std::unique_ptr<BuildTask> task(new BuildTask());
    task->unitType = savedUnitType(kindNode, faction);
    task->resourceType = savedResourceType(kindNode, faction);
    task->forcePos = kindNode->getAttribute("forcePos")->getIntValue() != 0;
    task->pos = savedAiPos(kindNode->getAttribute("pos")->getValue());
    return task.release();
}

// --- UpgradeTask ---

UpgradeTask::UpgradeTask(const UpgradeType *upgradeType) : Task(tcUpgrade), upgradeType(upgradeType) {}

std::string UpgradeTask::toText() const {
    return upgradeType != nullptr ? "Build " + upgradeType->getName(false) : "Build ";
}

void UpgradeTask::saveKind(XmlNode *kindNode) const {
    if (upgradeType != nullptr) {
        kindNode->addAttribute("upgradeType", upgradeType->getName(false));
    }
}

// The name is looked up before the task is made, so a failed lookup leaves nothing to free.
// Without the attribute the task is made with a null upgrade type.
UpgradeTask *UpgradeTask::loadGame(const XmlNode *taskNode, const Faction *faction) {
    const XmlNode *kindNode = taskNode->getChild("UpgradeTask");
    const UpgradeType *upgradeType = nullptr;
    if (kindNode->hasAttribute("upgradeType")) {
        upgradeType = factionTypeOf(faction)->getUpgradeType(kindNode->getAttribute("upgradeType")->getValue());
    }
    return new UpgradeTask(upgradeType);
}

}}  // namespace Zorvan::Game
