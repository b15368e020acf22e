#pragma once

#include <string>

#include "util/checksum.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class ResourceType;
class TechTree;

// An amount of one resource type. The same record serves a resource patch on
// a map object (type, amount left, map position) and a faction's stock, cost
// or store (type, amount and, for consumables, the running balance). Held by
// value in the factions' and content types' lists.
class Resource {
public:
    Resource() = default;

    // A faction's resource, a cost or a store: position 0,0 and no balance.
    void init(const ResourceType *resourceType, int amountValue);
    // A map patch: the type's default amount per patch at that cell. The
    // balance stays as it was.
    void init(const ResourceType *resourceType, const Vec2i &position);

    const ResourceType *getType() const { return type; }
    int getAmount() const { return amount; }
    int getBalance() const { return balance; }
    const Vec2i &getPos() const { return pos; }
    void setType(const ResourceType *resourceType) { type = resourceType; }
    void setAmount(int value) { amount = value; }
    void setBalance(int value) { balance = value; }

    // Takes count units; true when the patch is then used up (0 or less).
    bool decAmount(int count);

    // The type's name, a line break, the amount, "/" and the type's default
    // amount; an empty text without a type.
    std::string getDescription(bool translated) const;
    // Sums amount, type name, position and balance for the sync checks.
    Shared::Util::Checksum getCRC() const;
    // The lines of a faction dump.
    std::string toString() const;

    // Adds a "Resource" child under parentNode.
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the index-th "Resource" child of node; fewer children leave the
    // record unchanged. A type the tree lacks raises talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *node, int index, const TechTree *techTree);

private:
    int amount = 0;
    const ResourceType *type = nullptr;
    Vec2i pos;
    int balance = 0;
};

}}  // namespace Zorvan::Game
