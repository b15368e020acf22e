#pragma once

#include <cstddef>

#include <string>

#include "types/unit_class.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Faction;
class ResourceType;
class UnitType;
class UpgradeType;

// A position of a saved "Ai" node: "x [3] y [4]"; any other shape is (0, 0),
// a number that does not read raises talvor_runtime_error.
Vec2i savedAiPos(const std::string &text);

// The kind of a queued task; saved as "taskClass", so the values never change.
enum TaskClass {
    tcProduce = 0,
    tcBuild = 1,
    tcUpgrade = 2
};

// One piece of work a rule of a computer player hands to the rules that carry
// it out. A task only names types of the match's tech tree and owns nothing;
// it never changes once made or loaded.
class Task {
public:
    explicit Task(TaskClass taskClass) : taskClass(taskClass) {}
    virtual ~Task() = default;
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    // Computer players make and drop tasks all match long: every kind's
    // memory is a block of one size, kept for the next task
    // (RecycledBlocks).
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    // One line for the AI log (untranslated type names).
    virtual std::string toText() const = 0;
    // Appends one "Task" child, holding the kind's own child, to parent.
    virtual void saveGame(Shared::Xml::XmlNode *parent) const;

    TaskClass getClass() const { return taskClass; }

protected:
    // Writes the kind's own attributes into its child node.
    virtual void saveKind(Shared::Xml::XmlNode *kindNode) const = 0;
    virtual const char *kindNodeName() const = 0;

private:
    TaskClass taskClass;
};

// Produce a unit: of a given type, of a class, or one that yields a resource.
class ProduceTask : public Task {
public:
    explicit ProduceTask(UnitClass unitClass);
    explicit ProduceTask(const UnitType *unitType);
    explicit ProduceTask(const ResourceType *resourceType);

    std::string toText() const override;
    // Reads the "ProduceTask" child of a "Task" node; names resolve through
    // the faction's type and tech tree.
    static ProduceTask *loadGame(const Shared::Xml::XmlNode *taskNode, const Faction *faction);

    UnitClass getUnitClass() const { return unitClass; }
    const UnitType *getUnitType() const { return unitType; }
    const ResourceType *getResourceType() const { return resourceType; }

protected:
    void saveKind(Shared::Xml::XmlNode *kindNode) const override;
    const char *kindNodeName() const override { return "ProduceTask"; }

private:
    ProduceTask();

    UnitClass unitClass = ucWarrior;
    const UnitType *unitType = nullptr;
    const ResourceType *resourceType = nullptr;
};

// Build a building: of a given type (at a forced position or anywhere), or
// one that yields a resource.
class BuildTask : public Task {
public:
    explicit BuildTask(const ResourceType *resourceType);
    explicit BuildTask(const UnitType *unitType);
    BuildTask(const UnitType *unitType, const Vec2i &pos);

    std::string toText() const override;
    static BuildTask *loadGame(const Shared::Xml::XmlNode *taskNode, const Faction *faction);

    const UnitType *getUnitType() const { return unitType; }
    const ResourceType *getResourceType() const { return resourceType; }
    bool getForcePos() const { return forcePos; }
    Vec2i getPos() const { return pos; }

protected:
    void saveKind(Shared::Xml::XmlNode *kindNode) const override;
    const char *kindNodeName() const override { return "BuildTask"; }

private:
    BuildTask();

    const UnitType *unitType = nullptr;
    const ResourceType *resourceType = nullptr;
    bool forcePos = false;
    Vec2i pos = Vec2i(0, 0);
};

// Research an upgrade.
class UpgradeTask : public Task {
public:
    explicit UpgradeTask(const UpgradeType *upgradeType);

    // "Build " and the upgrade's name: the log has always called it so.
    std::string toText() const override;
    static UpgradeTask *loadGame(const Shared::Xml::XmlNode *taskNode, const Faction *faction);

    const UpgradeType *getUpgradeType() const { return upgradeType; }

protected:
    void saveKind(Shared::Xml::XmlNode *kindNode) const override;
    const char *kindNodeName() const override { return "UpgradeTask"; }

private:
    const UpgradeType *upgradeType = nullptr;
};

}}  // namespace Zorvan::Game
