#pragma once

#include <string>
#include <vector>

#include "type_instances/resource.h"
#include "types/requirable_type.h"

namespace Zorvan { namespace Game {

class ResourceType;

// A requirable element that costs resources and time to produce: unit types
// and upgrade types.
class ProducibleType : public RequirableType {
public:
    typedef std::vector<Resource> Costs;

    int getCostCount() const { return static_cast<int>(costs.size()); }
    // Null for a position outside the list.
    const Resource *getCost(int i) const;
    // The first cost in that resource type (the same object), else null.
    const Resource *getCost(const ResourceType *resourceType) const;
    int getProductionTime() const { return productionTime; }
    const Shared::Graphics::Texture2D *getCancelImage() const { return cancelImage; }

    // The full requirement text: name, " ", the word for requirements, ":\n",
    // then (unless ignoreResourceRequirements) the costs and the required unit
    // types and upgrades, one per line.
    std::string getReqDesc(bool ignoreResourceRequirements, bool translated) const;
    std::string getReqDesc(bool translated = false) const override { return getReqDesc(false, translated); }
    // "name: amount" per cost whose amount is not 0, each ended by "\n" with
    // lineBreaks and by " " without.
    std::string getResourceReqDesc(bool lineBreaks, bool translated) const;
    // The names of the required unit types, then upgrades, ended the same way.
    std::string getUnitAndUpgradeReqDesc(bool lineBreaks, bool translated) const;

protected:
    Costs costs;
    Shared::Graphics::Texture2D *cancelImage = nullptr;
    int productionTime = 0;
};

}}  // namespace Zorvan::Game
