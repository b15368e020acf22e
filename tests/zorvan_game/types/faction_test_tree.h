/*
 * Builds the XML of units, upgrades and factions from small string pieces and writes it into the
 * folder layout that the tree and faction loaders read. The pieces refer to each other by fixed
 * names, so a unit's skills must include each skill its commands name. A test writes the tree
 * first, then its units, upgrades and faction file, then constructs a LoadedTree, and finally
 * loads its own faction type against that tree.
 */
#pragma once

// A small tech tree written into a temporary folder for the faction type
// tests: one tree file, two resources, and factions whose files, units and
// upgrades each test puts together from the pieces below.

#include <set>
#include <string>
#include <vector>

#include "command_type_test_tree.h"
#include "temp_dir.h"
#include "types/tech_tree.h"
#include "util/checksum.h"

namespace FactionTest {

// The tree "<name>" below the folder, with the resources "gold" and "food".
inline void writeTree(const ZorvanTest::TempDir &dir, const std::string &treeName) {
    // The names declared here are used elsewhere: "slash" is the attack type in attackSkill and
    // "light" the armour type in unitXml, so renaming one means changing both places.
    dir.write(treeName + "/" + treeName + ".xml",
              "<tech-tree><description value=\"test\"/>"
              "<attack-types><attack-type name=\"slash\"/></attack-types>"
              "<armor-types><armor-type name=\"light\"/></armor-types>"
              "<damage-multipliers/></tech-tree>");
    // Folder and file share the resource's name, as in "tree/resources/gold/gold.xml". Harvest
    // commands, unit costs and stores can refer to these two names.
    for (const char *resource : {"gold", "food"}) {
        dir.write(treeName + "/resources/" + resource + "/" + resource + ".xml",
                  "<resource><image path=\"images/r.tga\"/><type value=\"consumable\"><interval value=\"60\"/>"
                  "</type><display value=\"false\"/></resource>");
    }
}

// The result is relative to the temporary folder and ends in a slash, so callers append straight
// to it: "tree" and "alpha" give "tree/factions/alpha/".
inline std::string factionFolder(const std::string &treeName, const std::string &faction) {
    return treeName + "/factions/" + faction + "/";
}

// A faction file with the given starting units and resources and any further
// elements (music, health bar, computer-player tables).
inline std::string factionXml(const std::string &startingUnits, const std::string &startingResources,
                              const std::string &rest = "<music value=\"false\"/>") {
    // The last argument replaces the default music element instead of adding to it, so a caller
    // passing other elements has to include a music element as well if the file is to have one.
    return "<faction><starting-resources>" + startingResources + "</starting-resources><starting-units>" +
           startingUnits + "</starting-units>" + rest + "</faction>";
}

// A whole file whose only content is a link to the named tree, to be written in place of a full
// definition.
inline std::string linkXml(const std::string &treeName) {
    return "<link><techtree name=\"" + treeName + "\"/></link>";
}

// Skills of a unit file.
const char *const stopSkill =
    "<skill><type value=\"stop\"/><name value=\"stop_skill\"/><speed value=\"1\"/><anim-speed value=\"30\"/>"
    "<animation path=\"models/a.z3m\"/></skill>";
// Together with the stop skill this makes up the default skills of a UnitSpec.
const char *const dieSkill =
    "<skill><type value=\"die\"/><name value=\"die_skill\"/><speed value=\"40\"/><anim-speed value=\"60\"/>"
    "<animation path=\"models/a.z3m\"/><fade value=\"true\"/></skill>";
// The build, attack and harvest commands below all name this move_skill, so a unit given one of
// them needs this skill too.
const char *const moveSkill =
    "<skill><type value=\"move\"/><name value=\"move_skill\"/><speed value=\"100\"/><anim-speed value=\"70\"/>"
    "<animation path=\"models/a.z3m\"/></skill>";
const char *const harvestSkill =
    "<skill><type value=\"harvest\"/><name value=\"harvest_skill\"/><speed value=\"100\"/>"
    "<anim-speed value=\"80\"/><animation path=\"models/a.z3m\"/></skill>";
// Units that others build need this one: checkFactionContent reports a building that lacks it.
const char *const beBuiltSkill =
    "<skill><type value=\"be_built\"/><name value=\"be_built_skill\"/><speed value=\"300\"/>"
    "<animation path=\"models/a.z3m\"/><anim-hp-bound value=\"true\"/></skill>";
const char *const buildSkill =
    "<skill><type value=\"build\"/><name value=\"build_skill\"/><speed value=\"100\"/><anim-speed value=\"80\"/>"
    "<animation path=\"models/a.z3m\"/></skill>";
// The speed element is also a search text: the checks test replaces it, exactly as written, with a
// speed of 0. Changing the number or the spacing here means changing it there.
const char *const produceSkill =
    "<skill><type value=\"produce\"/><name value=\"produce_skill\"/><speed value=\"250\"/>"
    "<animation path=\"models/a.z3m\"/><anim-progress-bound value=\"true\"/></skill>";
const char *const upgradeSkill =
    "<skill><type value=\"upgrade\"/><name value=\"upgrade_skill\"/><speed value=\"200\"/>"
    "<animation path=\"models/a.z3m\"/><anim-progress-bound value=\"false\"/></skill>";
const char *const morphSkill =
    "<skill><type value=\"morph\"/><name value=\"morph_skill\"/><speed value=\"150\"/>"
    "<animation path=\"models/a.z3m\"/><anim-progress-bound value=\"true\"/></skill>";

// An attack skill; spawnUnit empty for none.
inline std::string attackSkill(const std::string &skillName, int attackVar, const std::string &spawnUnit = "",
                               int spawnCount = 0) {
    // The unit element depends on the name alone, so a named unit with a count of 0 still gets one
    // with amount "0". The checks test needs this to tell a spawn of nothing from no spawn at all.
    // Element names such as attack-strenght are data handed to the loader, so spelling them
    // differently would hand it a different element.
    return "<skill><type value=\"attack\"/><name value=\"" + skillName +
           "\"/><speed value=\"100\"/><anim-speed value=\"90\"/><animation path=\"models/a.z3m\"/>"
           "<attack-strenght value=\"12\"/><attack-var value=\"" +
           std::to_string(attackVar) +
           "\"/><attack-range value=\"1\"/><attack-type value=\"slash\"/><attack-start-time value=\"0.4\"/>"
           "<attack-fields><field value=\"land\"/></attack-fields><projectile value=\"false\"/>"
           "<splash value=\"false\"/>" +
           (spawnUnit.empty() ? std::string()
                              : "<unit value=\"" + spawnUnit + "\" amount=\"" + std::to_string(spawnCount) + "\"/>") +
           "</skill>";
}

// An empty list still gives the enclosing element, just without children.
inline std::string upgradeReqs(const std::vector<std::string> &upgrades) {
    std::string text = "<upgrade-requirements>";
    for (const std::string &upgrade : upgrades) {
        text += "<upgrade name=\"" + upgrade + "\"/>";
    }
    return text + "</upgrade-requirements>";
}

inline std::string commandHead(const std::string &type, const std::string &commandName,
                               const std::vector<std::string> &requiredUpgrades = {}) {
    // The command element is left open on purpose: each caller appends what its own type needs and
    // then closes it. Used alone, this text is not well-formed XML.
    return "<command><type value=\"" + type + "\"/><name value=\"" + commandName +
           "\"/><image path=\"images/c.tga\"/><unit-requirements/>" + upgradeReqs(requiredUpgrades);
}

inline std::string stopCommand(const std::vector<std::string> &requiredUpgrades = {}) {
    return commandHead("stop", "stop", requiredUpgrades) + "<stop-skill value=\"stop_skill\"/></command>";
}

inline std::string produceCommand(const std::string &unit) {
    // The command name is derived from the unit, so "worker" gives "produce_worker", which is the
    // name the findings quote. The unit needs produceSkill among its skills.
    return commandHead("produce", "produce_" + unit) +
           "<produce-skill value=\"produce_skill\"/><produced-unit name=\"" + unit + "\"/></command>";
}

inline std::string upgradeCommand(const std::string &upgrade) {
    // The command is called "research_" plus the upgrade, so "walls" gives "research_walls"; it
    // relies on upgradeSkill.
    return commandHead("upgrade", "research_" + upgrade) +
           "<upgrade-skill value=\"upgrade_skill\"/><produced-upgrade name=\"" + upgrade + "\"/></command>";
}

// The command name is a parameter here, unlike in produceCommand, so that one unit can hold
// several morph commands to the same target under different names.
inline std::string morphCommand(const std::string &commandName, const std::string &unit) {
    return commandHead("morph", commandName) + "<morph-skill value=\"morph_skill\"/><morph-unit name=\"" + unit +
           "\"/><discount value=\"0\"/></command>";
}

inline std::string buildCommand(const std::vector<std::string> &buildings) {
    // Needs both moveSkill and buildSkill in the unit. The buildings keep the order of the
    // argument.
    std::string text = commandHead("build", "build") +
                       "<move-skill value=\"move_skill\"/><build-skill value=\"build_skill\"/><buildings>";
    for (const std::string &building : buildings) {
        text += "<building name=\"" + building + "\"/>";
    }
    return text + "</buildings><start-sound enabled=\"false\"/><built-sound enabled=\"false\"/></command>";
}

inline std::string attackCommand(const std::string &skillName) {
    // The skill name serves twice: "summon" gives a command "attack_summon" that uses the skill
    // "summon". The unit also needs moveSkill.
    return commandHead("attack", "attack_" + skillName) + "<move-skill value=\"move_skill\"/><attack-skill value=\"" +
           skillName + "\"/></command>";
}

inline std::string harvestCommand(const std::vector<std::string> &resources) {
    // The loaded states reuse stop_skill and move_skill, so a harvester needs the stop, move and
    // harvest skills but no separate ones for carrying a load. An empty argument gives a command
    // that harvests nothing. The checks test replaces the hits-per-unit element by its exact text.
    std::string text = commandHead("harvest", "harvest") +
                       "<move-skill value=\"move_skill\"/><harvest-skill value=\"harvest_skill\"/>"
                       "<stop-loaded-skill value=\"stop_skill\"/><move-loaded-skill value=\"move_skill\"/>"
                       "<harvested-resources>";
    for (const std::string &resource : resources) {
        text += "<resource name=\"" + resource + "\"/>";
    }
    return text + "</harvested-resources><max-load value=\"10\"/><hits-per-unit value=\"2\"/></command>";
}

// What a unit file holds beyond its fixed parameters.
struct UnitSpec {
    // The first literal is wrapped in a string because two character pointers cannot be added. A
    // test that assigns its own skills loses both defaults and has to list them again, at least
    // stop_skill while the default stop command stays.
    std::string skills = std::string(stopSkill) + dieSkill;
    std::string commands = stopCommand();
    std::string costs;   // "<resource .../>" entries
    std::string stores;  // "<resource .../>" entries
    std::string selectionSounds;  // "<sound path=.../>" entries
};

inline std::string unitXml(const UnitSpec &spec) {
    // The fixed parameters give a small land unit without levels or requirements, so that whatever
    // a check reports comes from the spec. The enabled flag of the selection sounds follows from
    // whether the spec has any entries, so a spec cannot list sounds and leave them switched off.
    return "<unit><parameters><size value=\"1\"/><height value=\"2\"/>"
           "<max-hp value=\"100\" regeneration=\"0\"/><max-ep value=\"0\"/><armor value=\"1\"/>"
           "<armor-type value=\"light\"/><sight value=\"8\"/><time value=\"30\"/>"
           "<multi-selection value=\"true\"/><cellmap value=\"false\"/><levels/>"
           "<fields><field value=\"land\"/></fields><properties/><light enabled=\"false\"/>"
           "<unit-requirements/><upgrade-requirements/><resource-requirements>" +
           spec.costs + "</resource-requirements><resources-stored>" + spec.stores +
           "</resources-stored><image path=\"images/u.tga\"/><image-cancel path=\"images/c.tga\"/>"
           "<meeting-point value=\"false\"/><selection-sounds enabled=\"" +
           (spec.selectionSounds.empty() ? "false" : "true") + "\">" + spec.selectionSounds +
           "</selection-sounds><command-sounds enabled=\"false\"/></parameters><skills>" + spec.skills +
           "</skills><commands>" + spec.commands + "</commands></unit>";
}

inline void writeUnit(const ZorvanTest::TempDir &dir, const std::string &treeName, const std::string &faction,
                      const std::string &unit, const UnitSpec &spec = UnitSpec()) {
    // The unit's name is used for both the folder and the file: "worker" ends up in
    // "units/worker/worker.xml". The faction file does not list its units, so writing this folder
    // is what adds the unit to the faction.
    dir.write(factionFolder(treeName, faction) + "units/" + unit + "/" + unit + ".xml", unitXml(spec));
    // Headless, the skills only check that their model file exists.
    dir.write(factionFolder(treeName, faction) + "units/" + unit + "/models/a.z3m", "model");
}

inline void writeUpgrade(const ZorvanTest::TempDir &dir, const std::string &treeName, const std::string &faction,
                         const std::string &upgrade) {
    // An upgrade that costs nothing, requires nothing and has no effects; only its name matters to
    // the tests. Like units, it joins the faction through its folder.
    dir.write(factionFolder(treeName, faction) + "upgrades/" + upgrade + "/" + upgrade + ".xml",
              "<upgrade><time value=\"45\"/><unit-requirements/><upgrade-requirements/><resource-requirements/>"
              "<effects/></upgrade>");
}

// A tree loaded over the folder with no faction, so that a test can load
// faction types itself and see their own errors.
struct LoadedTree {
    // The comma expression in the initialiser runs useProjectLanguageFiles before the TechTree is
    // constructed; in the constructor's body it would run only afterwards. The temporary folder is
    // the only search path, so no other tree can be picked up by name.
    LoadedTree(const ZorvanTest::TempDir &dir, const std::string &treeName)
        : tree((CommandTest::useProjectLanguageFiles(), Zorvan::Game::TechTree::SearchPaths(1, dir.path()))) {
        Shared::Util::Checksum checksum;
        // The empty set asks for no factions. The checksum is a local that is thrown away, since
        // tests pass their own ones when they load a faction.
        tree.loadByName(treeName, std::set<std::string>(), &checksum, loadedFiles, false);
    }
    Zorvan::Game::TechTree tree;
    Zorvan::Game::LoadedFileList loadedFiles;
};

}  // namespace FactionTest
