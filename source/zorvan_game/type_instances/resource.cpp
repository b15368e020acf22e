/*
 * Fills, prints, checksums, saves and restores one amount of a resource type. Both init forms and
 * loadGame overwrite the record, while the text, checksum and save methods only read it and accept
 * a record without a type. saveGame and loadGame must agree on the same four attribute names and
 * on the cell text form of the position.
 */
#include "type_instances/resource.h"

#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/conversion.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

void Resource::init(const ResourceType *resourceType, int amountValue) {
    type = resourceType;
    amount = amountValue;
    pos = Vec2i(0, 0);
    balance = 0;
}

void Resource::init(const ResourceType *resourceType, const Vec2i &position) {
    type = resourceType;
    // Without a type there is no default to ask for, so the patch starts empty.
    amount = resourceType != nullptr ? resourceType->getDefaultAmount() : 0;
    pos = position;
}

// The amount is not held at 0: taking 5 from 3 leaves -2 and returns true.
bool Resource::decAmount(int count) {
    amount -= count;
    return amount <= 0;
}

std::string Resource::getDescription(bool translated) const {
    if (type == nullptr) return "";
    return type->getName(translated) + "\n" + Shared::Util::formatInt64(amount) + "/" +
           Shared::Util::formatInt64(type->getDefaultAmount());
}

Shared::Util::Checksum Resource::getCRC() const {
    Shared::Util::Checksum crc;
    crc.addInt(amount);
    // The untranslated name is summed, so peers playing in different languages still get the same
    // value.
    crc.addString(type != nullptr ? type->getName(false) : "");
    crc.addInt(pos.x);
    crc.addInt(pos.y);
    crc.addInt(balance);
    return crc;
}

std::string Resource::toString() const {
    const std::string typeName = type != nullptr ? type->getName(false) : "";
    const int perPatch = type != nullptr ? type->getDefaultAmount() : 0;
    // With a type, the description holds a line break of its own, so the first entry takes two
    // lines of the dump.
    return "resource name = " + getDescription(false) + "\n" + "amount = " + std::to_string(amount) + "\n" +
           "type = " + typeName + "\n" + "type resources per patch = " + std::to_string(perPatch) + "\n" +
           "pos = " + cellPosText(pos) + "\n" + "balance = " + std::to_string(balance) + "\n";
}

void Resource::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("Resource");
    node->addAttribute("amount", std::to_string(amount));
    // loadGame finds the type again by this untranslated name, so a save does not depend on the
    // language it was made in.
    node->addAttribute("type", type != nullptr ? type->getName(false) : "");
    node->addAttribute("pos", cellPosText(pos));
    node->addAttribute("balance", std::to_string(balance));
}

void Resource::loadGame(const XmlNode *node, int index, const TechTree *techTree) {
    // A negative index is refused before the cast, which would turn -1 into a huge unsigned
    // number.
    if (index < 0 || !node->hasChildAtIndex("Resource", static_cast<unsigned int>(index))) {
        return;
    }
    const XmlNode *resourceNode = node->getChild("Resource", static_cast<unsigned int>(index));
    // Everything is read before anything is kept, so a broken node leaves
    // the record as it was.
    const int savedAmount = resourceNode->getAttribute("amount")->getIntValue();
    const ResourceType *savedType = techTree->getResourceType(resourceNode->getAttribute("type")->getValue());
    const Vec2i savedPos = cellPosFromText(resourceNode->getAttribute("pos")->getValue());
    const int savedBalance = resourceNode->getAttribute("balance")->getIntValue();
    amount = savedAmount;
    type = savedType;
    pos = savedPos;
    balance = savedBalance;
}

}}  // namespace Zorvan::Game
