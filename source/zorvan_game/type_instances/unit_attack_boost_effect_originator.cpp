#include "type_instances/unit_attack_boost_effect_originator.h"

#include <algorithm>

namespace Zorvan { namespace Game {

bool UnitAttackBoostEffectOriginator::isBoosting(int unitId) const {
    return std::find(currentAttackBoostUnits.begin(), currentAttackBoostUnits.end(), unitId) !=
           currentAttackBoostUnits.end();
}

}}  // namespace Zorvan::Game
