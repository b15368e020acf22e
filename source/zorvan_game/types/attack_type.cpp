/*
 * Returns an attack type's name as loaded, or its text from the tech tree's language entries.
 */
#include "types/attack_type.h"

#include "global/lang.h"

namespace Zorvan { namespace Game {

std::string AttackType::getName(bool translated) const {
    if (!translated) return name;
    return Lang::getInstance().getTechTreeString("AttackTypeName_" + name, name.c_str());
}

}}  // namespace Zorvan::Game
