#pragma once

#include <string>

namespace Zorvan { namespace Game {

class ResourceType;

// An amount of one resource type: a cost, a store, a starting resource. This
// is the least the content types need; the live resource of the units issue
// (with its map position and balance) replaces it.
class Resource {
public:
    Resource() = default;

    void init(const ResourceType *resourceType, int amountValue);

    const ResourceType *getType() const { return type; }
    int getAmount() const { return amount; }
    int getBalance() const { return balance; }
    void setType(const ResourceType *resourceType) { type = resourceType; }
    void setAmount(int value) { amount = value; }
    void setBalance(int value) { balance = value; }

    // The type's name, a line break, the amount, "/" and the type's default
    // amount; an empty text without a type.
    std::string getDescription(bool translated) const;

private:
    const ResourceType *type = nullptr;
    int amount = 0;
    int balance = 0;
};

}}  // namespace Zorvan::Game
