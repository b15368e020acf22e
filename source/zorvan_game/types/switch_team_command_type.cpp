#include "types/switch_team_command_type.h"

#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

SwitchTeamCommandType::SwitchTeamCommandType() {
    commandClass = ccSwitchTeam;
    clicks = oneClick;
}

void SwitchTeamCommandType::update(UnitUpdater * /*unitUpdater*/, Unit * /*unit*/, int /*frameIndex*/) const {
    // Switching teams is carried out by the order itself, not per frame.
}

std::string SwitchTeamCommandType::toString(bool translated) const {
    return classLabel("SwitchTeam", "SwitchTeam", translated);
}

std::string SwitchTeamCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    return descHead(translated);
}

}}  // namespace Zorvan::Game
