/*
 * Picks between the name written in the content and the tech tree's text for it, using the content
 * name as fallback.
 */
#include "types/displayable_type.h"

#include "global/lang.h"

namespace Zorvan { namespace Game {

std::string DisplayableType::getName(bool translated) const { return translatedName("CommandName_", translated); }

std::string DisplayableType::translatedName(const char *keyPrefix, bool translated) const {
    if (!translated) return name;
    return Lang::getInstance().getTechTreeString(keyPrefix + name, name.c_str());
}

}}  // namespace Zorvan::Game
