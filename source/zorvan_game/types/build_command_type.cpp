/*
 * Reads a build order's skills, building list and sounds from its command element and then hands
 * them to the unit updater, which carries out each step. Loading needs the unit type's skills in
 * place, because both skills are found there by name. The skills and buildings are only pointed
 * at, while the sounds belong to the command and live until its destructor.
 */
#include "types/build_command_type.h"

#include "facilities/content_file_path.h"
#include "platform/common/file_utils.h"
#include "sound/static_sound.h"
#include "types/build_skill_type.h"
#include "types/command_skill_reference.h"
#include "types/faction_type.h"
#include "types/move_skill_type.h"
#include "types/skill_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_updater.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

BuildCommandType::BuildCommandType() {
    commandClass = ccBuild;
    clicks = twoClicks;
}

BuildCommandType::~BuildCommandType() {
    deleteSounds(startSounds);
    deleteSounds(builtSounds);
}

// Works on one set at a time and is static, since it needs nothing from the command but the set
// passed in.
void BuildCommandType::deleteSounds(RandomSoundSet &sounds) {
    for (Shared::Sound::StaticSound *sound : sounds.getSounds()) {
        delete sound;
    }
    // The set no longer points at anything, so nothing is freed twice.
    sounds.clear();
}

void BuildCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateBuild(unit, frameIndex);
}

std::string BuildCommandType::toString(bool translated) const {
    return classLabel("Build", "Build", translated);
}

void BuildCommandType::load(int idValue, const XmlNode *n, const std::string &dir, const TechTree *techTree,
                            const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
                            const std::string &parentLoader) {
    CommandType::load(idValue, n, dir, techTree, factionType, unitType, loadedFileList, parentLoader);
    // The template type and the class constant belong together: the cast to MoveSkillType is
    // unchecked and relies on the lookup having compared the skill's class with scMove. The same
    // holds for the build skill.
    moveSkillType = commandSkillReference<MoveSkillType>(n, "move-skill", unitType, scMove);
    buildSkillType = commandSkillReference<BuildSkillType>(n, "build-skill", unitType, scBuild);

    const XmlNode *buildingsNode = n->getChild("buildings");
    for (unsigned int i = 0; i < buildingsNode->getChildCount(); ++i) {
        const XmlNode *buildingNode = buildingsNode->getChild("building", i);
        // Kept in the order of the elements, so getBuilding(0) is the first building listed. A
        // name listed twice is stored twice.
        buildings.push_back(factionType->getUnitType(buildingNode->getAttribute("name")->getPortableValue()));
    }
    loadSounds(n->getChild("start-sound"), dir, startSounds, loadedFileList, parentLoader);
    loadSounds(n->getChild("built-sound"), dir, builtSounds, loadedFileList, parentLoader);
}

void BuildCommandType::loadSounds(const XmlNode *soundNode, const std::string &dir, RandomSoundSet &sounds,
                                  LoadedFileList &loadedFileList, const std::string &parentLoader) {
    // A disabled sound leaves its set as it was, and its sound-file children are not read at all.
    if (!soundNode->getAttribute("enabled")->getBoolValue()) {
        return;
    }
    std::string currentPath = dir;
    Shared::PlatformCommon::ensureTrailingSlash(currentPath);
    // Sized before the loop because setSound fills slots by index. The count is taken over the
    // element's children, while the loop asks for sound-file children, so the element is expected
    // to hold nothing else.
    sounds.resize(soundNode->getChildCount());
    for (unsigned int j = 0; j < soundNode->getChildCount(); ++j) {
        const XmlAttribute *pathAttribute = soundNode->getChild("sound-file", j)->getAttribute("path");
        const std::string soundPath = contentFilePath(*pathAttribute, currentPath, true);
        // The set owns the sound from here on, also when loading it fails.
        Shared::Sound::StaticSound *sound = new Shared::Sound::StaticSound();
        sounds.setSound(j, sound);
        sound->load(soundPath);
        // Filed under the resolved path, with the path as the content wrote it kept beside the
        // parent. A file used by several sounds gets one entry for each use.
        loadedFileList[soundPath].push_back(std::make_pair(parentLoader, pathAttribute->getPortableValue()));
    }
}

std::string BuildCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    const SkillType *skill = buildSkillType;
    std::string desc = descHead(translated);
    // This is the skill's own speed. The upgrades are not consulted, so the line reads the same
    // whatever the unit has researched.
    appendDescLine(desc, "BuildSpeed", formatInt64(skill->getSpeed()), translated);
    appendSkillCosts(desc, skill, translated);
    return desc + skill->getBoostDesc(translated);
}

}}  // namespace Zorvan::Game
