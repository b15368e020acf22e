#pragma once

#include <set>
#include <string>

#include "graphics/particle_system_type.h"
#include "types/producible_type.h"
#include "types/upgrade_type_base.h"

namespace Shared { namespace Util {
class Checksum;
}}  // namespace Shared::Util

namespace Zorvan { namespace Game {

class FactionType;
class TechTree;
class UnitType;

// An upgrade a faction researches once, read from "<folder>/<name>.xml": the
// stat bonuses it grants, what producing it needs and costs, and the unit
// types it affects (named directly or through their tags).
//
// A faction type makes its list of upgrade types once with its final count
// (std::vector<UpgradeType>(count)); the type cannot be copied or moved, so
// pointers into that list (requirements, live upgrades, AI lists) stay valid.
class UpgradeType : public UpgradeTypeBase, public ProducibleType {
public:
    typedef std::set<const UnitType *> Effects;
    typedef std::set<std::string> Tags;

    UpgradeType();
    ~UpgradeType() override;
    UpgradeType(const UpgradeType &) = delete;
    UpgradeType &operator=(const UpgradeType &) = delete;

    // Takes the name from the upgrade's folder (its last path component).
    void preLoad(const std::string &dir);

    // Reads "<dir>/<name>.xml". The faction type's unit and upgrade types must
    // carry their names already. The file goes to both checksums and to
    // loadedFileList. Requirements and costs come out in name order, each name
    // once. With validationMode a cost in a resource type the tech tree lacks
    // is logged and left out without a placeholder entry. Failures raise
    // talvor_runtime_error "Error loading UpgradeType: <folder>/\nMessage: ...".
    void load(const std::string &dir, const TechTree *techTree, const FactionType *factionType,
              Shared::Util::Checksum *checksum, Shared::Util::Checksum *techtreeChecksum,
              LoadedFileList &loadedFileList, bool validationMode = false);
    using UpgradeTypeBase::load;

    // Whether the upgrade raises units of that type: named in its effects, or
    // carrying one of its tags.
    bool isAffected(const UnitType *unitType) const;

    // The tech tree's text of "UpgradeTypeName_" + name when translated.
    std::string getName(bool translated = false) const override;
    // The producible requirement text, then the bonuses, then the affected
    // unit types and tags.
    std::string getReqDesc(bool translated = false) const override;
    using ProducibleType::getReqDesc;

    const Effects &getEffects() const { return effects; }
    const Tags &getTags() const { return tags; }

private:
    void loadRequirements(const Shared::Xml::XmlNode *root, const FactionType *factionType);
    void loadCosts(const Shared::Xml::XmlNode *root, const TechTree *techTree, bool validationMode);
    void loadEffects(const Shared::Xml::XmlNode *root, const FactionType *factionType);

    Effects effects;
    Tags tags;
};

}}  // namespace Zorvan::Game
