/*
 * Fills a factory with the twelve skill classes a unit's skills can have, each under the text that
 * a skill's type element carries. The constructor registers them all, so an instance is complete
 * as soon as it exists, and getInstance hands out one shared instance. A new skill class needs its
 * header included and a line in the constructor.
 */
#include "types/skill_type_factory.h"

#include "types/attack_skill_type.h"
#include "types/be_built_skill_type.h"
#include "types/build_skill_type.h"
#include "types/die_skill_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/harvest_skill_type.h"
#include "types/morph_skill_type.h"
#include "types/move_skill_type.h"
#include "types/produce_skill_type.h"
#include "types/repair_skill_type.h"
#include "types/stop_skill_type.h"
#include "types/upgrade_skill_type.h"

namespace Zorvan { namespace Game {

SkillTypeFactory::SkillTypeFactory() {
    registerClass<StopSkillType>("stop");
    registerClass<MoveSkillType>("move");
    registerClass<AttackSkillType>("attack");
    registerClass<BuildSkillType>("build");
    registerClass<BeBuiltSkillType>("be_built");
    registerClass<HarvestSkillType>("harvest");
    registerClass<RepairSkillType>("repair");
    registerClass<ProduceSkillType>("produce");
    registerClass<UpgradeSkillType>("upgrade");
    registerClass<MorphSkillType>("morph");
    registerClass<DieSkillType>("die");
    registerClass<FogOfWarSkillType>("fog_of_war");
}

SkillTypeFactory &SkillTypeFactory::getInstance() {
    // A function-local static is built on the first call, and the language makes that construction
    // happen once even when several threads call together.
    static SkillTypeFactory factory;
    return factory;
}

}}  // namespace Zorvan::Game
