/*
 * Loads one tech tree twice from the same temporary folder, with the faction file rewritten in
 * between, and checks that the second load reports the new contents. Each pass builds its own
 * tree, checksum and list of loaded files, so an old value could only come from state that
 * outlives a load.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "faction_test_tree.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"

using namespace FactionTest;

namespace {

// A load keeps the faction file it read and the names of its unit types for
// its own use only: a later load of the same tree sees the files as they are
// then.
TEST(FactionTypeReload, FilesChangedBetweenTwoLoadsAreReadAfresh) {
    ZorvanTest::TempDir dir;
    writeTree(dir, "tree");
    writeUnit(dir, "tree", "alpha", "castle");
    writeUnit(dir, "tree", "alpha", "worker");
    const std::string factionFile = factionFolder("tree", "alpha") + "alpha.xml";
    struct Expected {
        std::string startingUnits;
        std::string startingResources;
        std::string firstUnit;
        int firstAmount;
        int gold;
    };
    // The rows differ in unit, amount and gold, so a value left over from the first pass fails
    // whichever check it reaches.
    const Expected loads[] = {
        {"<unit name=\"castle\" amount=\"1\"/>", "<resource name=\"gold\" amount=\"500\"/>", "castle", 1, 500},
        {"<unit name=\"worker\" amount=\"3\"/>", "<resource name=\"gold\" amount=\"25\"/>", "worker", 3, 25},
    };
    for (const Expected &expected : loads) {
        dir.write(factionFile, factionXml(expected.startingUnits, expected.startingResources));
        // The comma expression runs useProjectLanguageFiles before the TechTree constructor is
        // entered.
        Zorvan::Game::TechTree tree((CommandTest::useProjectLanguageFiles(),
                                     Zorvan::Game::TechTree::SearchPaths(1, dir.path())));
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        tree.loadByName("tree", std::set<std::string>{"alpha"}, &checksum, loadedFiles, false);
        const Zorvan::Game::FactionType *faction = tree.getTypeByName("alpha");
        ASSERT_EQ(1, faction->getStartingUnitCount());
        EXPECT_EQ(expected.firstUnit, faction->getStartingUnit(0)->getName(false));
        EXPECT_EQ(expected.firstAmount, faction->getStartingUnitAmount(0));
        EXPECT_EQ(expected.gold, faction->getStartingResourceAmount(tree.getResourceType("gold")));
        // The unit folders stay the same in both passes: castle sorts before worker, which puts
        // worker at index 1.
        EXPECT_EQ(faction->getUnitType(1), faction->getUnitType("worker"));
    }
}

}  // namespace
