/*
 * Test skills are built here from XML fragments: load() wraps a fragment in a one-skill unit file,
 * parses it and passes the skill node to an object from the factory. SetUp() has to run first,
 * because loading needs the tech tree and the unit folder it prepares. The fixture owns the parsed
 * tree and the skill, and each load() replaces both. unitWithHp() sets up a live match on its
 * first call and adds a unit to it on every call; TearDown() releases the units before the match.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <string>

#include "../type_instances/live_unit_support.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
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
        // The counter is static and would carry on from an earlier test in the same process.
        // Resetting it lets each test expect its first unnamed boost to end in 1.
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
        // The same file is written again on each call, so the last definition replaces the one
        // before. For class stop the skill is named stop_skill.
        const std::string path =
            unit.write("warrior/warrior.xml", "<?xml version=\"1.0\"?>\n<unit>" + unitExtra + "<skills>" + skillsExtra +
                                                  "<skill><type value=\"" + className + "\"/><name value=\"" +
                                                  className + "_skill\"/>" + skillBody + "</skill></skills></unit>\n");
        tree.reset(new Shared::Xml::XmlTree());
        tree->load(path);
        const Shared::Xml::XmlNode *root = tree->getRootNode();
        // Stays null for a unit without a boost list; only a body that refers to a boost by name
        // needs one.
        const Shared::Xml::XmlNode *boosts =
            root->hasChild("attack-boosts") ? root->getChild("attack-boosts") : nullptr;
        // Deletes the skill of the previous call, which leaves pointers from earlier load() calls
        // dangling.
        skill.reset(Zorvan::Game::SkillTypeFactory::getInstance().newInstance(className));
        skill->load(root->getChild("skills")->getChild("skill"), boosts, unitDir, techTree.get(), nullptr, loadedFiles,
                    path);
        // The fixture keeps ownership; callers must not delete the result.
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
        // Records the failure without leaving the function, so a return value is still needed.
        ADD_FAILURE() << "no error for " << skillBody;
        return std::string();
    }

    // Copies a particle file of the shared particle fixtures into the unit
    // folder.
    void copyParticle(const std::string &fixture, const std::string &name) {
        unit.write("warrior/" + name, readFileBytes(testSourceDir() + "/fixtures/particles/" + fixture));
    }

    // A live unit of a plain unit type with the given hit points, for the
    // animation picks that read them.
    Zorvan::Game::Unit *unitWithHp(int hp) {
        // The unit type, match and faction are made on the first call and shared by all later
        // units of the test. Tests that need no live unit skip this cost.
        if (!hpUnitType) {
            const std::string folder = unit.path() + "units/plain";
            // A complete unit definition with a stop and a die skill and a maximum of 100 hit
            // points. Callers may ask for more: the picking tests use 200 to land outside both
            // health ranges.
            unit.write("units/plain/plain.xml",
                       "<?xml version=\"1.0\"?>\n<unit><parameters><size value=\"1\"/><height value=\"1\"/>"
                       "<max-hp value=\"100\" regeneration=\"0\"/><max-ep value=\"0\"/><armor value=\"0\"/>"
                       "<armor-type value=\"plate\"/><sight value=\"4\"/><time value=\"10\"/>"
                       "<multi-selection value=\"true\"/><cellmap value=\"false\"/><levels/>"
                       "<fields><field value=\"land\"/></fields><properties/><light enabled=\"false\"/>"
                       "<unit-requirements/><upgrade-requirements/><resource-requirements/><resources-stored/>"
                       "<image path=\"images/unit.bmp\"/><image-cancel path=\"images/cancel.bmp\"/>"
                       "<meeting-point value=\"false\"/><selection-sounds enabled=\"false\"/>"
                       "<command-sounds enabled=\"false\"/></parameters><skills>"
                       "<skill><type value=\"stop\"/><name value=\"stop_skill\"/></skill>"
                       "<skill><type value=\"die\"/><name value=\"die_skill\"/><fade value=\"false\"/></skill></skills>"
                       "<commands/></unit>\n");
            hpUnitType.reset(new Zorvan::Game::UnitType());
            hpUnitType->preLoad(folder);
            Shared::Util::Checksum checksum;
            Shared::Util::Checksum treeChecksum;
            hpUnitType->loaddd(1, folder, techTree.get(), techTree->getPath(), &hpFactionType, &checksum,
                               &treeChecksum, loadedFiles, false);
            match.reset(new LiveMatch());
            hpFaction = match->addFaction(&hpFactionType, 0);
        }
        // Unit ids start at 1 and grow with the list. All units stand on the same cell, as only
        // their hit points matter here.
        hpUnits.push_back(match->newUnit(static_cast<int>(hpUnits.size()) + 1, hpUnitType.get(), hpFaction,
                                         Zorvan::Game::Vec2i(0, 0)));
        // Set after creation, so the requested value replaces whatever the unit started with.
        hpUnits.back()->setHp(hp);
        return hpUnits.back().get();
    }

    void TearDown() override {
        // The units go first, while the match and faction they were created in still exist; the
        // base folders are cleared last.
        hpUnits.clear();
        match.reset();
        TechTreeFolders::TearDown();
    }

    TempDir unit;
    std::string unitDir;
    Zorvan::Game::FactionType hpFactionType;
    std::unique_ptr<Zorvan::Game::UnitType> hpUnitType;
    std::unique_ptr<LiveMatch> match;
    // Not owned here; it comes from match and is set together with it.
    Zorvan::Game::Faction *hpFaction = nullptr;
    // Holds the units through pointers, so those returned by unitWithHp() stay valid when the list
    // grows.
    std::vector<std::unique_ptr<Zorvan::Game::Unit>> hpUnits;
    Zorvan::Game::LoadedFileList loadedFiles;
    // Declared before skill and therefore destroyed after it, so the skill never outlives the tree
    // it was loaded with.
    std::unique_ptr<Zorvan::Game::TechTree> techTree;
    std::unique_ptr<Shared::Xml::XmlTree> tree;
    std::unique_ptr<Zorvan::Game::SkillType> skill;
};

// The common elements every attack skill requires, with strength 10.
inline std::string attackBasics(const std::string &fields = "<field value=\"land\"/>") {
    // The argument becomes the whole content of attack-fields, so passing air alone drops the
    // default land. Projectile and splash are left out and must be added by the caller.
    return "<attack-strength value=\"10\"/><attack-var "
           "value=\"2\"/><attack-range value=\"3\"/>"
           "<attack-type value=\"sword\"/><attack-start-time "
           "value=\"0.25\"/><attack-fields>" +
           fields + "</attack-fields>";
}

// Completes attackBasics() for an attack that neither shoots nor splashes. Being inline, it is a
// single object even when several test files include this header.
inline const std::string noProjectile = "<projectile value=\"false\"/><splash value=\"false\"/>";

}  // namespace ZorvanTest
