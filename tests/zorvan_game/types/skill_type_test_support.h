#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "tech_tree_test_support.h"
#include "types/skill_type.h"
#include "types/skill_type_factory.h"
#include "types/tech_tree.h"
#include "util/checksum.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

namespace ZorvanTest {

// Skills loaded from a unit file written into a temporary unit folder, with a
// small tech tree (attack types "sword" and "arrow") behind them. Model files
// only need to be readable: tests run headless.
class SkillTypeTest : public TechTreeFolders {
protected:
    void SetUp() override {
        TechTreeFolders::SetUp();
        Zorvan::Game::SkillType::resetNextAttackBoostId();
        writeSmallTree("skilltree");
        techTree.reset(new Zorvan::Game::TechTree(Zorvan::Game::TechTree::SearchPaths{searchPath()}));
        Shared::Util::Checksum checksum;
        techTree->load(treeFolder("skilltree"), std::set<std::string>(), &checksum, nullptr, loadedFiles);
        unitDir = unit.path() + "warrior";
        unit.write("warrior/models/idle.z3m", "model");
        unit.write("warrior/models/walk.z3m", "model");
        unit.write("warrior/models/run.z3m", "model");
    }

    // skillBody goes inside <skill>, with <type> and <name> put in front;
    // skillsExtra inside <skills> before the skill, unitExtra at unit level.
    Zorvan::Game::SkillType *load(const std::string &className, const std::string &skillBody,
                                  const std::string &unitExtra = "", const std::string &skillsExtra = "") {
        const std::string path =
            unit.write("warrior/warrior.xml", "<?xml version=\"1.0\"?>\n<unit>" + unitExtra + "<skills>" + skillsExtra +
                                                  "<skill><type value=\"" + className + "\"/><name value=\"" +
                                                  className + "_skill\"/>" + skillBody + "</skill></skills></unit>\n");
        tree.reset(new Shared::Xml::XmlTree());
        tree->load(path);
        const Shared::Xml::XmlNode *root = tree->getRootNode();
        const Shared::Xml::XmlNode *boosts =
            root->hasChild("attack-boosts") ? root->getChild("attack-boosts") : nullptr;
        skill.reset(Zorvan::Game::SkillTypeFactory::getInstance().newInstance(className));
        skill->load(root->getChild("skills")->getChild("skill"), boosts, unitDir, techTree.get(), nullptr, loadedFiles,
                    path);
        return skill.get();
    }

    // The message of the error that loading raises; fails when none is raised.
    std::string loadError(const std::string &className, const std::string &skillBody,
                          const std::string &unitExtra = "") {
        try {
            load(className, skillBody, unitExtra);
        } catch (const std::exception &e) {
            return e.what();
        }
        ADD_FAILURE() << "no error for " << skillBody;
        return std::string();
    }

    // Copies a particle file of the shared particle fixtures into the unit
    // folder.
    void copyParticle(const std::string &fixture, const std::string &name) {
        unit.write("warrior/" + name, readFileBytes(testSourceDir() + "/fixtures/particles/" + fixture));
    }

    TempDir unit;
    std::string unitDir;
    Zorvan::Game::LoadedFileList loadedFiles;
    std::unique_ptr<Zorvan::Game::TechTree> techTree;
    std::unique_ptr<Shared::Xml::XmlTree> tree;
    std::unique_ptr<Zorvan::Game::SkillType> skill;
};

// The common elements every attack skill requires, with strength 10.
inline std::string attackBasics(const std::string &fields = "<field value=\"land\"/>") {
    return "<attack-strength value=\"10\"/><attack-var "
           "value=\"2\"/><attack-range value=\"3\"/>"
           "<attack-type value=\"sword\"/><attack-start-time "
           "value=\"0.25\"/><attack-fields>" +
           fields + "</attack-fields>";
}

inline const std::string noProjectile = "<projectile value=\"false\"/><splash value=\"false\"/>";

}  // namespace ZorvanTest
