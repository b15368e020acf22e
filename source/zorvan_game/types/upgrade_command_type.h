/*
 * Declares a command that ties one upgrade skill to one upgrade and reports that upgrade as its
 * product. load() sets both pointers, and update() receives the unit from its caller, so the class
 * adds no per-unit state.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

// Forward declarations are enough for the pointers held here. Converting an UpgradeType to its
// base needs the full type, which is why getProducedType() has its body in the .cpp.
class UpgradeSkillType;
class UpgradeType;

// Research an upgrade.
class UpgradeCommandType : public CommandType {
public:
    UpgradeCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    // The command's own requirement text, a line feed, and the produced type's.
    std::string getReqDesc(bool translated = false) const override;
    const ProducibleType *getProducedType() const override;
    CommandQueueMode getQueueMode() const override { return alwaysQueued; }
    int getBasePriority() const override { return 15; }
    bool movesUnit() const override { return false; }

    const UpgradeSkillType *getUpgradeSkillType() const { return upgradeSkillType; }
    const UpgradeType *getProducedUpgrade() const { return producedUpgrade; }

private:
    const UpgradeSkillType *upgradeSkillType = nullptr;
    const UpgradeType *producedUpgrade = nullptr;
};

}}  // namespace Zorvan::Game
