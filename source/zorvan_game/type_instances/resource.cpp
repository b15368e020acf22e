#include "type_instances/resource.h"

#include "types/resource_type.h"
#include "util/conversion.h"

namespace Zorvan { namespace Game {

void Resource::init(const ResourceType *resourceType, int amountValue) {
    type = resourceType;
    amount = amountValue;
    balance = 0;
}

std::string Resource::getDescription(bool translated) const {
    if (type == nullptr) return "";
    return type->getName(translated) + "\n" + Shared::Util::formatInt64(amount) + "/" +
           Shared::Util::formatInt64(type->getDefaultAmount());
}

}}  // namespace Zorvan::Game
