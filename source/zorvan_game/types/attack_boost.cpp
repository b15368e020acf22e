/*
 * Reads an attack boost from a skill's XML, decides which units it reaches, describes it as text,
 * and saves and restores it. load fills the target type, the unit and tag lists, the radius, the
 * bonus and up to two particle types. isAffected then combines these: a target test by team,
 * faction or list, followed by a distance test. A saved game holds unit types by name, so loadGame
 * needs the faction type to find them again. The boost owns its two particle types, but not the
 * unit types it points to.
 */
#include "types/attack_boost.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "facilities/content_file_path.h"
#include "global/lang.h"
#include "graphics/particle_element.h"
#include "graphics/renderer.h"
#include "graphics/unit_particle_system_type.h"
#include "platform/common/file_utils.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/content_loading.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

// Start of the names that load makes up for boosts whose element has no "name" attribute.
const char *const AttackBoost::autoNamePrefix = "attack-boost-autoname-";
const char *const AttackBoost::saveNodeName = "AttackBoost";
const char *const AttackBoost::originatorParticleNodeName = "OriginatorParticleType";
const char *const AttackBoost::affectedParticleNodeName = "AffectedParticleType";

namespace {

const char *const indent = "  ";

struct TargetWord {
    const char *word;
    AttackBoostTargetType type;
};

// The words a "target" element may give as its value, compared letter for letter. A word missing
// here makes load raise.
const TargetWord targetWords[] = {
    {"ally", abtAlly}, {"foe", abtFoe}, {"faction", abtFaction}, {"unit-types", abtUnitTypes}, {"all", abtAll},
};

// Language key of the heading above the list of affected units. Listed unit types and all units
// share one heading; null tells getDesc to print none.
const char *targetHeadingKey(AttackBoostTargetType type) {
    switch (type) {
        case abtAlly:
            return "AffectedUnitsFromTeam";
        case abtFoe:
            return "AffectedUnitsFromFoe";
        case abtFaction:
            return "AffectedUnitsFromYourFaction";
        case abtUnitTypes:
        case abtAll:
            return "AffectedUnitsFromAll";
        default:
            return nullptr;
    }
}

std::string text(const std::string &key, const std::string &language = "") {
    return Lang::getInstance().getString(key, language);
}

// saveGame writes flags as numbers, and here a number other than 0 counts as true.
bool savedFlag(const XmlNode *node, const char *attributeName) {
    return node->getAttribute(attributeName)->getIntValue() != 0;
}

// A particle type of the boost's element: the file that fileNode's "path"
// names below currentPath, read with fileNode's own overriding elements.
UnitParticleSystemType *loadBoostParticleType(const XmlNode *fileNode, const std::string &dir,
                                              const std::string &currentPath, const std::string &techTreePath,
                                              LoadedFileList &loadedFileList, const std::string &parentLoader) {
    const XmlAttribute *pathAttribute = fileNode->getAttribute("path");
    const std::string particlePath = contentFilePath(*pathAttribute, currentPath);
    // Held by a unique_ptr so that the new type is freed if load or the bookkeeping after it
    // throws.
    std::unique_ptr<UnitParticleSystemType> particleType(new UnitParticleSystemType());
    particleType->load(fileNode, dir, particlePath, Renderer::getLoaderInterface(), loadedFileList, parentLoader,
                       techTreePath);
    // Entered after load has returned, so a file that could not be read gets no entry from this
    // line.
    loadedFileList[particlePath].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    return particleType.release();
}

// The particle type saved under wrapperName inside boostNode, null when the
// boost had none.
UnitParticleSystemType *restoredParticleType(const XmlNode *boostNode, const char *wrapperName) {
    // saveGame writes the wrapper just for a particle type that exists, so a missing one is a
    // normal case and no error.
    if (!boostNode->hasChild(wrapperName)) {
        return nullptr;
    }
    std::unique_ptr<UnitParticleSystemType> particleType(new UnitParticleSystemType());
    particleType->loadGame(boostNode->getChild(wrapperName));
    return particleType.release();
}

}  // namespace

AttackBoost::AttackBoost() = default;

AttackBoost::~AttackBoost() { deleteParticleTypes(); }

// The pointers are set to null after the delete, so a later call, such as the destructor's,
// deletes null, which does nothing.
void AttackBoost::deleteParticleTypes() {
    delete originatorParticleType;
    originatorParticleType = nullptr;
    delete affectedParticleType;
    affectedParticleType = nullptr;
}

// Reads the boost from boostNode or from the entry of the same name in attackBoostsNode. The skill
// name and parentLoader go into the error texts. nextAutoNameId is the caller's counter and must
// be carried from one boost to the next, or made-up names repeat.
void AttackBoost::load(const XmlNode *boostNode, const XmlNode *attackBoostsNode, const std::string &dir,
                       const std::string &techTreePath, const FactionType *factionType,
                       LoadedFileList &loadedFileList, const std::string &parentLoader,
                       const std::string &skillName, int &nextAutoNameId) {
    enabled = true;

    // Everything below the name is read from this element. It stays the boost's own element unless
    // a named entry matches, so a name without a match means that the boost is defined in place.
    const XmlNode *definition = boostNode;
    if (boostNode->hasAttribute("name")) {
        name = boostNode->getAttribute("name")->getPortableValue();
        // An empty name skips the search and leaves the boost defined in place.
        if (attackBoostsNode != nullptr && !name.empty()) {
            for (const XmlNode *candidate : attackBoostsNode->getChildList("attack-boost")) {
                if (candidate->getAttribute("name")->getPortableValue() == name) {
                    // The first entry with the name wins; later ones of the same name are not
                    // looked at.
                    definition = candidate;
                    break;
                }
            }
        }
    } else {
        // Counted up before use: a counter of 4 becomes 5 and the name ends in 5.
        ++nextAutoNameId;
        name = autoNamePrefix + formatInt64(nextAutoNameId);
    }

    const XmlNode *targetNode = definition->getChild("target");
    const std::string targetText = targetNode->getAttribute("value")->getPrefixedValue();
    allowMultipleBoosts = boolValueInChain(definition, "allow-multiple-boosts", false);
    radius = definition->getChild("radius")->getAttribute("value")->getIntValue();
    // Optional: without the attribute the source does not receive its own boost.
    includeSelf = targetNode->hasAttribute("include-self") && targetNode->getAttribute("include-self")->getBoolValue();

    const TargetWord *word = std::find_if(std::begin(targetWords), std::end(targetWords),
                                          [&](const TargetWord &entry) { return targetText == entry.word; });
    if (word == std::end(targetWords)) {
        throw talvor_runtime_error("Unsupported target [" + targetText + "] specified for attack boost for skill [" +
                                   skillName + "] in [" + parentLoader + "]");
    }
    targetType = word->type;

    for (const XmlNode *unitTypeNode : targetNode->getChildList("unit-type")) {
        const std::string unitTypeName = unitTypeNode->getAttribute("name")->getPortableValue();
        // Tested inside the loop, so a boost that names no unit types loads without a faction
        // type. Tags are plain text and need none.
        if (factionType == nullptr) {
            throw talvor_runtime_error("Attack boost [" + name + "] of skill [" + skillName + "] in [" +
                                       parentLoader + "] names unit type [" + unitTypeName +
                                       "] without a faction type to find it in");
        }
        boostUnitList.insert(factionType->getUnitType(unitTypeName));
    }
    for (const XmlNode *tagNode : targetNode->getChildList("tag")) {
        tags.insert(tagNode->getAttribute("name")->getPortableValue());
    }

    // The definition's own stat and particle elements only: the skill around
    // an inline boost has "attack-strength", "attack-range" and "particles" of
    // its own, which must not become the boost's bonus or effect.
    boostUpgrade.load(definition, name);

    // Both the element and a true value are needed. With the value false, the files named inside
    // are not opened.
    if (definition->hasChild("particles") && definition->getChild("particles")->getAttribute("value")->getBoolValue()) {
        const XmlNode *particlesNode = definition->getChild("particles");
        std::string currentPath = dir;
        Shared::PlatformCommon::ensureTrailingSlash(currentPath);
        // Each slot pairs an element name with the address of the member it fills, so one loop
        // serves both. Either file may be left out, and its member then keeps what it had.
        const std::pair<const char *, UnitParticleSystemType **> slots[] = {
            {"originator-particle-file", &originatorParticleType},
            {"affected-particle-file", &affectedParticleType},
        };
        for (const auto &slot : slots) {
            if (particlesNode->hasChild(slot.first)) {
                UnitParticleSystemType *loaded = loadBoostParticleType(
                    particlesNode->getChild(slot.first), dir, currentPath, techTreePath, loadedFileList, parentLoader);
                // Deleted after the new type has loaded, so a throw while loading leaves the
                // member pointing at a live object.
                delete *slot.second;
                *slot.second = loaded;
            }
        }
    }
}

// Measures from where the source stands now. The null test has to come here as well, because
// getCenteredPos is called on source before the other overload can test it.
bool AttackBoost::isAffected(const Unit *source, const Unit *dest) const {
    if (!enabled || source == nullptr || dest == nullptr) {
        return false;
    }
    return isAffected(source, source->getCenteredPos(), dest);
}

// Measures from sourceCenter instead of the source's own position, while source still decides team
// and faction.
bool AttackBoost::isAffected(const Unit *source, const Shared::Graphics::Vec2<int> &sourceCenter,
                             const Unit *dest) const {
    if (!enabled || source == nullptr || dest == nullptr) {
        return false;
    }
    // For the source itself includeSelf replaces the target test, so a boost aimed at foes can
    // still cover the unit that gives it. The range test stays, since sourceCenter may lie away
    // from where the unit stands.
    if (source == dest) {
        return includeSelf && isInRange(sourceCenter, dest);
    }
    return passesTargetTest(source, dest) && isInRange(sourceCenter, dest);
}

// Ally, foe, faction and all treat the lists as a further filter that lets everyone through when
// both are empty. abtUnitTypes asks the lists directly, so there an empty pair matches no unit.
bool AttackBoost::passesTargetTest(const Unit *source, const Unit *dest) const {
    switch (targetType) {
        case abtAlly:
            return source->isAlly(dest) && passesListTest(dest->getType());
        case abtFoe:
            return !source->isAlly(dest) && passesListTest(dest->getType());
        case abtFaction:
            return source->getFactionIndex() == dest->getFactionIndex() && passesListTest(dest->getType());
        case abtUnitTypes:
            return isInUnitListOrTags(dest->getType());
        case abtAll:
            return passesListTest(dest->getType());
        default:
            return false;
    }
}

bool AttackBoost::passesListTest(const UnitType *unitType) const {
    return (boostUnitList.empty() && tags.empty()) || isInUnitListOrTags(unitType);
}

// The radius itself still counts as inside. With radius 5, a unit 3 and 4 cells off has distance 5
// and is reached; one 4 and 4 off has about 5.66 and is not.
bool AttackBoost::isInRange(const Shared::Graphics::Vec2<int> &sourcePos, const Unit *dest) const {
    const Shared::Graphics::Vec2<int> destPos = dest->getCenteredPos();
    // Widened before subtracting, because the squares outgrow 32 bits: an offset of 50000 gives
    // 2500000000, above the int limit of 2147483647.
    const int64_t dx = static_cast<int64_t>(destPos.x) - sourcePos.x;
    const int64_t dy = static_cast<int64_t>(destPos.y) - sourcePos.y;
    // streflop exists to give the same floating-point results on different machines, which a plain
    // sqrtf does not promise. Another root could put a unit at the edge inside on one machine and
    // outside on another.
    const float distance = Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy));
    return static_cast<float>(radius) >= distance;
}

bool AttackBoost::isInUnitListOrTags(const UnitType *unitType) const {
    if (unitType == nullptr) {
        return false;
    }
    // By identity: ids count per faction type, so another faction type's
    // unit of the same position is not the one the content named.
    if (boostUnitList.count(unitType) != 0) {
        return true;
    }
    // One shared tag is enough; the unit need not carry all the boost's tags.
    for (const std::string &tag : unitType->getTags()) {
        if (tags.count(tag) != 0) {
            return true;
        }
    }
    return false;
}

// The raw tag is passed along as the text to fall back on when the tech tree has none for it.
std::string AttackBoost::getTagName(const std::string &tag, bool translated) {
    if (!translated) {
        return tag;
    }
    return Lang::getInstance().getTechTreeString("TagName_" + tag, tag.c_str());
}

std::string AttackBoost::getDesc(bool translated) const {
    if (!enabled) {
        return "";
    }
    std::string desc;
    // This heading depends on the unit list alone; a boost with just tags goes straight to the
    // radius line.
    if (!boostUnitList.empty()) {
        desc += "\n" + text("Effects") + ":\n";
    }
    desc += indent + text("effectRadius") + ": " + formatInt64(radius) + "\n";
    // Printed just for the restriction; a boost that may be stacked gets no line about it.
    if (!allowMultipleBoosts) {
        desc += indent + text("allowMultiBoost") + ": " + text("No") + "\n";
    }
    desc += boostUpgrade.getDesc(translated);

    if (const char *headingKey = targetHeadingKey(targetType)) {
        desc += text(headingKey) + ":\n";
    }
    // With no unit types and no tags there is nothing to list, so one word stands in for the list
    // and the sorting is skipped.
    if (boostUnitList.empty() && tags.empty()) {
        return desc + text("All") + "\n";
    }

    // The unit types print under the name the flag asks for, in the order of
    // their translated names (std::string compares bytes as unsigned values,
    // a prefix first).
    std::vector<const UnitType *> sortedTypes(boostUnitList.begin(), boostUnitList.end());
    // The comparison asks for the translated name whatever the flag says, so both forms of the
    // text list the units in the same order.
    std::stable_sort(sortedTypes.begin(), sortedTypes.end(), [](const UnitType *a, const UnitType *b) {
        return a->getName(true) < b->getName(true);
    });
    for (const UnitType *unitType : sortedTypes) {
        desc += indent + unitType->getName(translated) + "\n";
    }
    // The untranslated form asks for the label in "english", to go with the raw tag names it
    // precedes.
    const std::string tagLabel = text("TagDesc", translated ? "" : "english");
    for (const std::string &tag : tags) {
        desc += indent + tagLabel + " " + getTagName(tag, translated) + "\n";
    }
    return desc;
}

// Attribute and node names must match those loadGame reads. The target type goes out as its
// number, so renumbering that enum changes what older saved games mean.
void AttackBoost::saveGame(XmlNode *parentNode) const {
    XmlNode *boostNode = parentNode->addChild(saveNodeName);
    boostNode->addAttribute("enabled", formatInt64(enabled));
    boostNode->addAttribute("allowMultipleBoosts", formatInt64(allowMultipleBoosts));
    boostNode->addAttribute("radius", formatInt64(radius));
    boostNode->addAttribute("targetType", formatInt64(targetType));
    for (const UnitType *unitType : boostUnitList) {
        boostNode->addChild("UnitType")->addAttribute("name", unitType->getName(false));
    }
    for (const std::string &tag : tags) {
        boostNode->addChild("tag")->addAttribute("name", tag);
    }
    boostUpgrade.saveGame(boostNode);
    // Each particle type in a node of its own: both write the same element
    // names, and a reader must know which one it restores.
    if (originatorParticleType != nullptr) {
        originatorParticleType->saveGame(boostNode->addChild(originatorParticleNodeName));
    }
    if (affectedParticleType != nullptr) {
        affectedParticleType->saveGame(boostNode->addChild(affectedParticleNodeName));
    }
    boostNode->addAttribute("includeSelf", formatInt64(includeSelf));
    boostNode->addAttribute("name", name);
}

// Fetches what the other overload needs from live objects: the faction's type to resolve unit
// names, and the bonus of the skill type's boost. Both tests come before the call, so a missing
// one raises with this boost unchanged.
void AttackBoost::loadGame(const XmlNode *parentNode, const Faction *faction, const SkillType *skillType) {
    if (faction == nullptr || faction->getType() == nullptr) {
        throw talvor_runtime_error("Attack boost saved-game node read without a faction type");
    }
    if (skillType == nullptr || skillType->getAttackBoost() == nullptr) {
        throw talvor_runtime_error("Attack boost saved-game node read without its skill type");
    }
    loadGame(parentNode, faction->getType(), skillType->getAttackBoost()->getBoostUpgrade());
}

// Restores the boost from the "AttackBoost" child of parentNode, replacing what the object held.
void AttackBoost::loadGame(const XmlNode *parentNode, const FactionType *factionType,
                           const UpgradeTypeBase &upgradeSource) {
    const XmlNode *boostNode = parentNode->getChild(saveNodeName);
    enabled = savedFlag(boostNode, "enabled");
    allowMultipleBoosts = savedFlag(boostNode, "allowMultipleBoosts");
    radius = boostNode->getAttribute("radius")->getIntValue();
    // The range ends at abtCount - 1 because abtCount is the number of targets and no target
    // itself. Checking before the cast keeps stray numbers out of the enum.
    targetType = static_cast<AttackBoostTargetType>(
        boostNode->getAttribute("targetType")->getIntValueInRange(abtAlly, abtCount - 1));

    // Emptied first, so that unit types held before the call do not mix with the saved ones. The
    // tags are treated the same way.
    boostUnitList.clear();
    for (const XmlNode *unitTypeNode : boostNode->getChildList("UnitType")) {
        if (factionType == nullptr) {
            throw talvor_runtime_error("Attack boost saved-game node names a unit type without a faction type");
        }
        boostUnitList.insert(factionType->getUnitType(unitTypeNode->getAttribute("name")->getPrefixedValue()));
    }
    tags.clear();
    for (const XmlNode *tagNode : boostNode->getChildList("tag")) {
        tags.insert(tagNode->getAttribute("name")->getPrefixedValue());
    }
    // The bonus is taken from upgradeSource, not from what saveGame wrote for it, so the values
    // follow the skill type as it is loaded now.
    boostUpgrade.copyDataFrom(&upgradeSource);

    // Read both before replacing either, so that a failure leaves the types
    // held before in place, each owned once.
    std::unique_ptr<UnitParticleSystemType> originator(restoredParticleType(boostNode, originatorParticleNodeName));
    std::unique_ptr<UnitParticleSystemType> affected(restoredParticleType(boostNode, affectedParticleNodeName));
    deleteParticleTypes();
    originatorParticleType = originator.release();
    affectedParticleType = affected.release();

    includeSelf = savedFlag(boostNode, "includeSelf");
    name = boostNode->getAttribute("name")->getPrefixedValue();
}

}}  // namespace Zorvan::Game
