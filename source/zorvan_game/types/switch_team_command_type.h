/*
 * Declares a one-click command that does nothing per frame and does not move the unit; its
 * description is the common head alone.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

// Hand the unit over to another team.
class SwitchTeamCommandType : public CommandType {
public:
    SwitchTeamCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    bool movesUnit() const override { return false; }
};

}}  // namespace Zorvan::Game
