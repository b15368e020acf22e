#pragma once

namespace Zorvan { namespace Game {

class ResourceType;

// What a kill of a unit of some type moves of one resource: the killer's
// faction gains amountValue plus amountFactionPercent of the victim faction's
// stock, and the victim's faction loses lossValue plus lossFactionPercent.
// negativeAllowed lets the loss take a stock below zero.
class LootableResource {
public:
    const ResourceType *getResourceType() const { return type; }
    void setResourceType(const ResourceType *value) { type = value; }

    int getAmountValue() const { return amountValue; }
    void setAmountValue(int value) { amountValue = value; }
    int getAmountFactionPercent() const { return amountFactionPercent; }
    void setAmountFactionPercent(int value) { amountFactionPercent = value; }
    int getLossValue() const { return lossValue; }
    void setLossValue(int value) { lossValue = value; }
    int getLossFactionPercent() const { return lossFactionPercent; }
    void setLossFactionPercent(int value) { lossFactionPercent = value; }
    bool isNegativeAllowed() const { return negativeAllowed; }
    void setNegativeAllowed(bool value) { negativeAllowed = value; }

private:
    const ResourceType *type = nullptr;
    int amountValue = 0;
    int amountFactionPercent = 0;
    int lossValue = 0;
    int lossFactionPercent = 0;
    bool negativeAllowed = false;
};

}}  // namespace Zorvan::Game
