/*
 * Declares the stop command, which is never queued, does not move the unit and keeps a link to the
 * stop skill it runs with.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class StopSkillType;

// Stop: the unit stands and reacts.
class StopCommandType : public CommandType {
public:
    StopCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    CommandQueueMode getQueueMode() const override { return neverQueued; }
    // A fixed number that does not depend on the unit or its state.
    int getBasePriority() const override { return 100000; }
    bool movesUnit() const override { return false; }

    const StopSkillType *getStopSkillType() const { return stopSkillType; }

private:
    // Null until load has set it. The skill is not owned here, so it must outlive the command.
    const StopSkillType *stopSkillType = nullptr;
};

}}  // namespace Zorvan::Game
