#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "tech_tree_test_support.h"
#include "temp_dir.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"

namespace ZorvanTest {

// The small tech tree of the tech-tree tests (resources "gold", "wood" and
// "housing", armour types "leather", "plate" and "stone") loaded without
// factions, and a unit file writer: the tests load unit types straight from
// files of their own against it. The faction type is empty, so requirement
// lists stay empty here.
class UnitTypeFixture : public TechTreeFolders {
protected:
    // A unit that loads: size 2, height 3, 300 hp regenerating 2, no energy,
    // one gold cost of 100, on land, with a stop and a die skill and no
    // commands. Tests change it with replaced().
    static std::string baseUnitXml() {
        return "<?xml version=\"1.0\" standalone=\"no\"?>\n"
               "<unit>\n"
               " <parameters>\n"
               "  <size value=\"2\"/>\n"
               "  <height value=\"3\"/>\n"
               "  <max-hp value=\"300\" regeneration=\"2\"/>\n"
               "  <max-ep value=\"0\"/>\n"
               "  <armor value=\"5\"/>\n"
               "  <armor-type value=\"plate\"/>\n"
               "  <sight value=\"9\"/>\n"
               "  <time value=\"40\"/>\n"
               "  <multi-selection value=\"true\"/>\n"
               "  <cellmap value=\"false\"/>\n"
               "  <levels/>\n"
               "  <fields><field value=\"land\"/></fields>\n"
               "  <properties/>\n"
               "  <light enabled=\"false\"/>\n"
               "  <unit-requirements/>\n"
               "  <upgrade-requirements/>\n"
               "  <resource-requirements><resource name=\"gold\" amount=\"100\"/></resource-requirements>\n"
               "  <resources-stored/>\n"
               "  <image path=\"images/unit.bmp\"/>\n"
               "  <image-cancel path=\"images/cancel.bmp\"/>\n"
               "  <meeting-point value=\"false\"/>\n"
               "  <selection-sounds enabled=\"false\"/>\n"
               "  <command-sounds enabled=\"false\"/>\n"
               " </parameters>\n"
               " <skills>\n"
               "  <skill><type value=\"stop\"/><name value=\"stop_skill\"/></skill>\n"
               "  <skill><type value=\"die\"/><name value=\"die_skill\"/><fade value=\"false\"/></skill>\n"
               " </skills>\n"
               " <commands/>\n"
               "</unit>\n";
    }

    // text with its first occurrence of from replaced by to; fails the test
    // when from is not there, so that a fixture change cannot go unnoticed.
    static std::string replaced(std::string text, const std::string &from, const std::string &to) {
        const std::string::size_type pos = text.find(from);
        EXPECT_NE(pos, std::string::npos) << from;
        if (pos != std::string::npos) {
            text.replace(pos, from.size(), to);
        }
        return text;
    }

    void SetUp() override {
        TechTreeFolders::SetUp();
        useEnglishTexts("Limits=Limits\nMaxUnitCount=Max unit count\nReqs=Requirements\n");
        writeSmallTree("tree");
        techTree.reset(new Zorvan::Game::TechTree(Zorvan::Game::TechTree::SearchPaths{searchPath()}));
        Shared::Util::Checksum treeLoadChecksum;
        Shared::Util::Checksum treeOwnChecksum;
        techTree->load(treeFolder("tree"), std::set<std::string>(), &treeLoadChecksum, &treeOwnChecksum,
                       loadedFiles);
    }

    // Writes units/<name>/<name>.xml below the temporary folder; returns the
    // unit's folder.
    std::string writeUnit(const std::string &name, const std::string &xml) {
        const std::string folder = units.path() + "units/" + name;
        units.write("units/" + name + "/" + name + ".xml", xml);
        return folder;
    }

    // Writes and loads the unit file as the faction type would: name from the
    // folder, then the file.
    void loadUnit(Zorvan::Game::UnitType &unitType, const std::string &xml, bool validationMode = false,
                  const std::string &name = "soldier", int id = 3) {
        const std::string folder = writeUnit(name, xml);
        unitType.preLoad(folder);
        unitType.loaddd(id, folder, techTree.get(), techTree->getPath(), &factionType, &checksum, &treeChecksum,
                        loadedFiles, validationMode);
    }

    // The text of the error that loading xml raises; empty when it loads.
    std::string loadError(const std::string &xml, bool validationMode = false) {
        Zorvan::Game::UnitType unitType;
        try {
            loadUnit(unitType, xml, validationMode);
        } catch (const std::exception &error) {
            return error.what();
        }
        return std::string();
    }

    std::string unitFile(const std::string &name = "soldier") const {
        return units.path() + "units/" + name + "/" + name + ".xml";
    }

    TempDir units;
    std::unique_ptr<Zorvan::Game::TechTree> techTree;
    Zorvan::Game::FactionType factionType;
    Zorvan::Game::LoadedFileList loadedFiles;
    Shared::Util::Checksum checksum;
    Shared::Util::Checksum treeChecksum;
};

}  // namespace ZorvanTest
