#pragma once

// A tech tree written into a temporary folder for the command type tests: the
// tree "tree" with the resources "gold" and "wood", the faction "alpha" with
// the unit types "worker" (whose commands a test chooses) and "castle", and
// the upgrade "walls". Skill figures are chosen so that every panel line of
// the descriptions has a value of its own.

#include <cstdlib>
#include <set>
#include <string>

#include "../global/test_game_config.h"
#include "build_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "temp_dir.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"

namespace CommandTest {

// The game settings over files of a temporary folder, and the project's own
// language files as the data path, so that labels are the shipped English
// texts. Made once per test program, before anything asks for the settings.
inline void useProjectLanguageFiles() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    ZorvanTest::testGameConfig();
    setenv(Zorvan::Game::gameDataEnvironmentVariable, ZorvanTest::sourceRootDir(), 1);
}

inline std::string skill(const std::string &type, const std::string &name, int speed, int epCost, int hpCost,
                         const std::string &rest = "") {
    return "<skill><type value=\"" + type + "\"/><name value=\"" + name + "\"/><ep-cost value=\"" +
           std::to_string(epCost) + "\"/><hp-cost value=\"" + std::to_string(hpCost) + "\"/><speed value=\"" +
           std::to_string(speed) + "\"/><anim-speed value=\"50\"/><animation path=\"models/a.z3m\"/>" + rest +
           "</skill>";
}

inline std::string attackSkill(const std::string &name, int speed, int hpCost, int strength, int variance, int range,
                               const std::string &fields, const std::string &splash) {
    return skill("attack", name, speed, 0, hpCost,
                 "<attack-strenght value=\"" + std::to_string(strength) + "\"/><attack-var value=\"" +
                     std::to_string(variance) + "\"/><attack-range value=\"" + std::to_string(range) +
                     "\"/><attack-type value=\"slash\"/><attack-start-time value=\"0.5\"/><attack-fields>" + fields +
                     "</attack-fields><projectile value=\"false\"/>" + splash);
}

// Every skill the worker's commands name.
inline std::string workerSkills() {
    return skill("stop", "stop_skill", 40, 0, 0) + skill("move", "move_skill", 100, 3, 0) +
           skill("move", "move_loaded", 60, 0, 0) +
           attackSkill("attack_skill", 90, -5, 100, 20, 4, "<field value=\"air\"/>", "<splash value=\"false\"/>") +
           attackSkill("splash_attack", 70, 0, 50, 0, 3, "<field value=\"land\"/><field value=\"air\"/>",
                       "<splash value=\"true\"><radius value=\"2\"/><damage-all value=\"true\"/>"
                       "<particle value=\"false\"/></splash>") +
           skill("build", "build_skill", 100, 0, 0) + skill("harvest", "harvest_skill", 100, 0, 0) +
           skill("repair", "repair_skill", 80, 0, 0) + skill("produce", "produce_skill", 150, 0, 2) +
           skill("upgrade", "upgrade_skill", 200, 0, 0) + skill("morph", "morph_skill", 150, 0, 0) +
           skill("fog_of_war", "fog_skill", 1, 0, 0,
                 "<enable-fog value=\"false\"/><apply-team value=\"true\"/><duration value=\"2.5\"/>") +
           skill("die", "die_skill", 40, 0, 0, "<fade value=\"true\"/>");
}

// The start of a command element; rest follows the requirement lists.
inline std::string command(const std::string &type, const std::string &name, const std::string &rest,
                           const std::string &requirements = "<unit-requirements/><upgrade-requirements/>") {
    return "<command><type value=\"" + type + "\"/><name value=\"" + name + "\"/><image path=\"images/c.tga\"/>" +
           requirements + rest + "</command>";
}

inline std::string unitXml(const std::string &skills, const std::string &commands, int productionTime) {
    return "<unit><parameters><size value=\"1\"/><height value=\"2\"/>"
           "<max-hp value=\"100\" regeneration=\"0\"/><max-ep value=\"0\"/><armor value=\"1\"/>"
           "<armor-type value=\"light\"/><sight value=\"8\"/><time value=\"" +
           std::to_string(productionTime) +
           "\"/><multi-selection value=\"true\"/><cellmap value=\"false\"/><levels/>"
           "<fields><field value=\"land\"/></fields><properties/><light enabled=\"false\"/>"
           "<unit-requirements/><upgrade-requirements/><resource-requirements>"
           "<resource name=\"gold\" amount=\"100\"/></resource-requirements><resources-stored/>"
           "<image path=\"images/u.tga\"/><image-cancel path=\"images/c.tga\"/>"
           "<meeting-point value=\"false\"/><selection-sounds enabled=\"false\"/><command-sounds enabled=\"false\"/>"
           "</parameters><skills>" +
           skills + "</skills><commands>" + commands + "</commands></unit>";
}

const char *const factionPath = "tree/factions/alpha/";
const char *const workerPath = "tree/factions/alpha/units/worker/";

// Writes the tree with the worker's commands.
inline void writeTree(const ZorvanTest::TempDir &dir, const std::string &workerCommands) {
    dir.write("tree/tree.xml",
              "<tech-tree><description value=\"test\"/>"
              "<attack-types><attack-type name=\"slash\"/></attack-types>"
              "<armor-types><armor-type name=\"light\"/></armor-types><damage-multipliers/></tech-tree>");
    for (const char *resource : {"gold", "wood"}) {
        dir.write(std::string("tree/resources/") + resource + "/" + resource + ".xml",
                  "<resource><image path=\"images/r.tga\"/><type value=\"consumable\"><interval "
                  "value=\"60\"/></type><display value=\"true\"/>"
                  "</resource>");
    }
    dir.write(std::string(factionPath) + "alpha.xml",
              "<faction><starting-resources><resource name=\"gold\" amount=\"500\"/></starting-resources>"
              "<starting-units><unit name=\"worker\" amount=\"1\"/></starting-units><music value=\"false\"/>"
              "</faction>");
    dir.write(std::string(workerPath) + "worker.xml", unitXml(workerSkills(), workerCommands, 30));
    dir.write(
        std::string(factionPath) + "units/castle/castle.xml",
        unitXml(skill("stop", "stop_skill", 1, 0, 0) + skill("die", "die_skill", 40, 0, 0, "<fade value=\"true\"/>"),
                command("stop", "stop", "<stop-skill value=\"stop_skill\"/>"), 300));
    // Run headless, the skills only check that their model files exist.
    dir.write(std::string(workerPath) + "models/a.z3m", "model");
    dir.write(std::string(factionPath) + "units/castle/models/a.z3m", "model");
    dir.write(std::string(factionPath) + "upgrades/walls/walls.xml",
              "<upgrade><time value=\"45\"/><unit-requirements/><upgrade-requirements/><resource-requirements/>"
              "<effects/></upgrade>");
}

// The tree loaded with the faction "alpha".
struct LoadedTree {
    explicit LoadedTree(const ZorvanTest::TempDir &dir, bool validationMode = false)
        : tree(Zorvan::Game::TechTree::SearchPaths(1, dir.path())) {
        Shared::Util::Checksum checksum;
        tree.loadByName("tree", std::set<std::string>{"alpha"}, &checksum, loadedFiles, validationMode);
    }
    const Zorvan::Game::FactionType *faction() const { return tree.getTypeByName("alpha"); }
    const Zorvan::Game::UnitType *unit(const std::string &name) const { return faction()->getUnitType(name); }
    const Zorvan::Game::CommandType *workerCommand(int i) const { return unit("worker")->getCommandType(i); }

    Zorvan::Game::TechTree tree;
    Zorvan::Game::LoadedFileList loadedFiles;
};

}  // namespace CommandTest
