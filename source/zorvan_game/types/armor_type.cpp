/*
 * Looks up an armour type's translated text, handing over the raw name as fallback.
 */
#include "types/armor_type.h"

#include "global/lang.h"

namespace Zorvan { namespace Game {

std::string ArmorType::getName(bool translated) const {
    if (!translated) return name;
    return Lang::getInstance().getTechTreeString("ArmorTypeName_" + name, name.c_str());
}

}}  // namespace Zorvan::Game
