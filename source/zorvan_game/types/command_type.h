#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "graphics/particle_system_type.h"
#include "types/command_class.h"
#include "types/command_clicks.h"
#include "types/command_queue_mode.h"
#include "types/requirable_type.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class AttackSkillType;
class FactionType;
class FogOfWarSkillType;
class ProducibleType;
class SkillType;
class TechTree;
class TotalUpgrade;
class Unit;
class UnitType;
class UnitUpdater;

// One kind of order that the units of a unit type accept. Made by the
// CommandTypeFactory from the class name of a "command" element, loaded once,
// then only read (also by the factions' worker threads, without locks).
class CommandType : public RequirableType {
public:
    // The id of the one emergency-return command type every unit type shares.
    static const int harvestEmergencyReturnId = -10;

    CommandType();
    // Command types are owned by their unit type and pointed at by units and
    // saved games: never copied.
    CommandType(const CommandType &) = delete;
    CommandType &operator=(const CommandType &) = delete;
    ~CommandType() override;

    // Carries out one step of a command of this type for the unit.
    virtual void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const = 0;

    // Reads the part of the command element that every class shares: name,
    // image, requirements and fog-of-war skill. unitType's skills must be
    // loaded. Raises talvor_runtime_error.
    virtual void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
                      const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
                      const std::string &parentLoader);

    // The panel text for a unit with these upgrades; with translated the
    // labels are in the current language, else in English.
    virtual std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const = 0;
    // The class's label: plain, or with translated its language text.
    virtual std::string toString(bool translated) const = 0;
    // The type whose costs, requirements and time the command carries.
    virtual const ProducibleType *getProducedType() const { return nullptr; }
    virtual CommandQueueMode getQueueMode() const { return queuedOnRequest; }
    virtual int getBasePriority() const { return 10; }
    // Whether the update moves the unit over the map.
    virtual bool movesUnit() const = 0;

    CommandClass getClass() const { return commandClass; }
    CommandClicks getClicks() const { return clicks; }
    int getId() const { return id; }
    const FogOfWarSkillType *getFogOfWarSkillType() const { return fogOfWarSkillType; }
    bool hasFogOfWarSkillAttachment(std::string skillName) const;

protected:
    // A class's label: plain, or with translated the current language's text
    // of languageKey.
    static std::string classLabel(const char *plain, const char *languageKey, bool translated);
    // Pieces of the panel descriptions. Labels come from the language
    // "english" unless translated, then from the current one.
    static std::string descLanguage(bool translated);
    static std::string descLabel(const std::string &key, bool translated);
    // key's label, ": ", value and a line feed.
    static void appendDescLine(std::string &desc, const std::string &key, const std::string &value, bool translated);
    // "+" and the bonus, or nothing for a bonus of 0.
    static std::string bonusText(int bonus);
    // The quotient truncated toward zero, or "-" for a divisor of 0 or below.
    static std::string quotientText(int64_t dividend, int64_t divisor);
    // The energy and health cost lines of skill (none for a cost of 0).
    static void appendSkillCosts(std::string &desc, const SkillType *skill, bool translated,
                                 const std::string &hpCostKey = "HpCost");
    // The "TimeSteps" line with productionTime and the "Time" line with
    // productionTime * 100 / (speed + bonus), in 64 bits.
    static void appendTimeLines(std::string &desc, int productionTime, int speed, int bonus, bool translated);
    // Cost, strength, splash, range and fields lines of an attack skill. With
    // fieldsLabelInCurrentLanguage the "Fields" label ignores translated.
    static void appendAttackLines(std::string &desc, const AttackSkillType *attackSkill,
                                  const TotalUpgrade *totalUpgrade, bool translated,
                                  bool fieldsLabelInCurrentLanguage);
    // The name head line: the command's name and a line feed.
    std::string descHead(bool translated) const;

    CommandClicks clicks = oneClick;
    int id = -1;
    // The skill names during which fogOfWarSkillType applies; values are all true.
    std::map<std::string, bool> fogOfWarSkillAttachments;
    const FogOfWarSkillType *fogOfWarSkillType = nullptr;
    CommandClass commandClass = ccNull;
};

}}  // namespace Zorvan::Game
