/*
 * Connects the class names found in command elements with the concrete command types. The
 * constructor fills the table once, and both creating a command and asking for its class then go
 * through that table by name.
 */
#include "types/command_type_factory.h"

#include <memory>

#include "types/attack_command_type.h"
#include "types/attack_stopped_command_type.h"
#include "types/build_command_type.h"
#include "types/harvest_command_type.h"
#include "types/harvest_emergency_return_command_type.h"
#include "types/morph_command_type.h"
#include "types/move_command_type.h"
#include "types/produce_command_type.h"
#include "types/repair_command_type.h"
#include "types/stop_command_type.h"
#include "types/switch_team_command_type.h"
#include "types/upgrade_command_type.h"

namespace Zorvan { namespace Game {

// A new command class needs a registration here as well as its number in CommandClass. The strings
// are matched against content XML, so renaming one makes existing content fail to load.
CommandTypeFactory::CommandTypeFactory() {
    // In the order of the class numbers.
    registerClass<StopCommandType>("stop");
    registerClass<MoveCommandType>("move");
    registerClass<AttackCommandType>("attack");
    registerClass<AttackStoppedCommandType>("attack_stopped");
    registerClass<BuildCommandType>("build");
    registerClass<HarvestCommandType>("harvest");
    registerClass<RepairCommandType>("repair");
    registerClass<ProduceCommandType>("produce");
    registerClass<UpgradeCommandType>("upgrade");
    registerClass<MorphCommandType>("morph");
    registerClass<SwitchTeamCommandType>("switch_team");
    registerClass<HarvestEmergencyReturnCommandType>("harvest_return");
}

CommandTypeFactory &CommandTypeFactory::getInstance() {
    static CommandTypeFactory factory;
    return factory;
}

CommandClass CommandTypeFactory::getClassOf(const std::string &className) const {
    // The instance is constructed but never loaded, so only values set by the constructor can be
    // read from it. A class that does not set commandClass there would be reported as ccNull.
    const std::unique_ptr<CommandType> throwAway(newInstance(className));
    return throwAway->getClass();
}

}}  // namespace Zorvan::Game
