/*
 * Loads the part of a command that its classes share and supplies the text pieces that their panel
 * descriptions are put together from. Loading turns names in the XML into pointers obtained from
 * the faction type and the unit type; a derived class runs it before reading its own elements, as
 * BuildCommandType does. The description helpers append to the caller's string, so the order of
 * calls is the order of lines, and they fetch labels through descLabel so that one flag picks the
 * language.
 */
#include "types/command_type.h"

#include <vector>

#include "facilities/content_file_path.h"
#include "global/lang.h"
#include "graphics/particle_element.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "types/faction_type.h"
#include "types/attack_skill_type.h"
#include "types/attack_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/skill_type.h"
#include "types/total_upgrade.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/text_search.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace {

std::string portableName(const XmlNode *element, const char *attributeName) {
    return element->getAttribute(attributeName)->getPortableValue();
}

}  // namespace

CommandType::CommandType() = default;

CommandType::~CommandType() = default;

void CommandType::load(int idValue, const XmlNode *n, const std::string &dir, const TechTree * /*techTree*/,
                       const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
                       const std::string &parentLoader) {
    id = idValue;
    name = portableName(n->getChild("name"), "value");

    // The image element is required even where no texture is made, so that
    // content checked headless is valid with graphics too.
    const XmlNode *imageNode = n->getChild("image");
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    // Without a renderer the image stays null, so code that draws a command has to allow for that.
    image = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;

    const std::string currentPath = Shared::PlatformCommon::withTrailingSlash(dir);
    const XmlAttribute *imagePath = imageNode->getAttribute("path");
    // Content comes from downloads and other players: the image must stay in
    // the unit's folder or the tech tree's common data.
    const std::string imageFile = contentFilePath(*imagePath, currentPath);
    // Only the texture depends on graphics. The path is resolved before this test and recorded
    // after it, so the list of loaded files comes out the same in a headless run.
    if (image != nullptr) {
        image->load(imageFile);
    }
    loadedFileList[imageFile].push_back(std::make_pair(parentLoader, imagePath->getPortableValue()));

    const XmlNode *unitRequirements = n->getChild("unit-requirements");
    for (unsigned int i = 0; i < unitRequirements->getChildCount(); ++i) {
        const XmlNode *unitNode = unitRequirements->getChild("unit", i);
        requiredUnits.push_back(factionType->getUnitType(portableName(unitNode, "name")));
    }
    const XmlNode *upgradeRequirements = n->getChild("upgrade-requirements");
    for (unsigned int i = 0; i < upgradeRequirements->getChildCount(); ++i) {
        const XmlNode *upgradeNode = upgradeRequirements->getChild("upgrade", i);
        requiredUpgrades.push_back(factionType->getUpgradeType(portableName(upgradeNode, "name")));
    }

    // The fog skill is optional and may come from an enclosing element. Without it the pointer
    // stays null and the attachment map stays empty, so hasFogOfWarSkillAttachment answers false
    // for every name.
    if (const XmlNode *fogNode = n->findChildInChain("fog-of-war-skill")) {
        // The cast is unchecked; passing scFogOfWar to the lookup is what ties the skill to this
        // type.
        fogOfWarSkillType =
            static_cast<const FogOfWarSkillType *>(unitType.getSkillType(portableName(fogNode, "value"), scFogOfWar));
        // Skill names are matched exactly, blanks included, so the pieces are
        // kept as written.
        std::vector<std::string> attachments;
        Shared::Util::tokenizeText(fogNode->getAttribute("skill-attachments")->getPrefixedValue(), attachments, ",");
        for (const std::string &skillName : attachments) {
            // Written as "move, attack", the list gives the keys "move" and " attack", the second
            // with its leading blank, so a skill named "attack" would not match. A repeated name
            // ends up as one key.
            fogOfWarSkillAttachments[skillName] = true;
        }
    }
}

// Tests whether the key exists and ignores the stored value. Using find also keeps the method
// const, as operator[] would insert missing names.
bool CommandType::hasFogOfWarSkillAttachment(std::string skillName) const {
    return fogOfWarSkillAttachments.find(skillName) != fogOfWarSkillAttachments.end();
}

// The plain text is returned without asking the language data, so it does not depend on which
// language is loaded.
std::string CommandType::classLabel(const char *plain, const char *languageKey, bool translated) {
    return translated ? Lang::getInstance().getString(languageKey) : std::string(plain);
}

std::string CommandType::descLanguage(bool translated) { return translated ? std::string() : "english"; }

std::string CommandType::descLabel(const std::string &key, bool translated) {
    return Lang::getInstance().getString(key, descLanguage(translated));
}

void CommandType::appendDescLine(std::string &desc, const std::string &key, const std::string &value, bool translated) {
    desc += descLabel(key, translated);
    desc += ": ";
    desc += value;
    desc += "\n";
}

std::string CommandType::bonusText(int bonus) {
    return bonus == 0 ? std::string() : "+" + Shared::Util::formatInt64(bonus);
}

std::string CommandType::quotientText(int64_t dividend, int64_t divisor) {
    // Content may give a divisor of 0 or below (a speed cancelled or turned
    // negative by an upgrade, no hits per unit); no time or speed follows
    // from it, so the panel has no figure to show.
    if (divisor <= 0) {
        return "-";
    }
    // Whole units only: 1000 / 300 is shown as 3.
    return Shared::Util::formatInt64(dividend / divisor);
}

void CommandType::appendSkillCosts(std::string &desc, const SkillType *skill, bool translated,
                                   const std::string &hpCostKey) {
    // Only a cost of exactly 0 is left out; a negative value still gets its line.
    if (skill->getEpCost() != 0) {
        appendDescLine(desc, "EpCost", Shared::Util::formatInt64(skill->getEpCost()), translated);
    }
    if (skill->getHpCost() != 0) {
        // The label key is a parameter so that a caller can present the health cost under another
        // name.
        appendDescLine(desc, hpCostKey, Shared::Util::formatInt64(skill->getHpCost()), translated);
    }
}

void CommandType::appendTimeLines(std::string &desc, int productionTime, int speed, int bonus, bool translated) {
    appendDescLine(desc, "TimeSteps", Shared::Util::formatInt64(productionTime), translated);
    // Both sums are widened before the arithmetic, since a productionTime of 30,000,000 times 100
    // already exceeds a 32-bit int. With productionTime 300, speed 100 and bonus 50 the line shows
    // 30000 / 150 = 200. With a bonus of -100 the total speed is 0 and quotientText gives "-".
    const int64_t totalSpeed = static_cast<int64_t>(speed) + bonus;
    appendDescLine(desc, "Time", quotientText(static_cast<int64_t>(productionTime) * 100, totalSpeed), translated);
}

void CommandType::appendAttackLines(std::string &desc, const AttackSkillType *attackSkill,
                                    const TotalUpgrade *totalUpgrade, bool translated,
                                    bool fieldsLabelInCurrentLanguage) {
    using Shared::Util::formatInt64;
    const SkillType *skill = attackSkill;
    appendSkillCosts(desc, skill, translated);

    // Held in 64 bits so that adding or subtracting the variance cannot overflow.
    const int64_t strength = attackSkill->getAttackStrength();
    const int64_t variance = attackSkill->getAttackVar();
    // The bonus is shown beside the range and not added into it: strength 100, variance 20 and an
    // upgrade bonus of 5 read "80...120+5", followed by the attack type in brackets.
    desc += descLabel("AttackStrenght", translated) + ": " + formatInt64(strength - variance) + "..." +
            formatInt64(strength + variance) + bonusText(totalUpgrade->getAttackStrength(skill)) + " (" +
            attackSkill->getAttackType()->getName(translated) + ")\n";
    if (attackSkill->getSplashRadius() != 0) {
        appendDescLine(desc, "SplashRadius", formatInt64(attackSkill->getSplashRadius()), translated);
    }
    appendDescLine(desc, "AttackDistance",
                   formatInt64(attackSkill->getAttackRange()) + bonusText(totalUpgrade->getAttackRange(skill)),
                   translated);

    // Field names have no English form of their own: always the current language.
    std::string fields;
    // A fixed order, so land is named before air for every skill.
    const Field fieldOrder[] = {fLand, fAir};
    for (Field field : fieldOrder) {
        if (attackSkill->getAttackField(field)) {
            // Each name brings its own blank, so the list ends in one. A skill that hits neither
            // field leaves the value empty, but the line is still written.
            fields += SkillType::fieldToStr(field) + " ";
        }
    }
    appendDescLine(desc, "Fields", fields, fieldsLabelInCurrentLanguage ? true : translated);
}

std::string CommandType::descHead(bool translated) const { return getName(translated) + "\n"; }

}}  // namespace Zorvan::Game
