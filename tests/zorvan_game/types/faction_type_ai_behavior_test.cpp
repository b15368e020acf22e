/*
 * Checks how a faction type reads the ai-behavior element of its file: numbered static values,
 * unit lists with minimum amounts, and upgrade lists. The two plain tests cover the lookup that
 * turns a static value's name into its number. The fixture writes one tree with two units and an
 * upgrade, and each load then rewrites the faction file and builds a fresh tree and faction from
 * it, so a test can go through many variants in a row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "faction_test_tree.h"
#include "types/ai_behavior_static_value_category.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

using namespace FactionTest;
using testing::HasSubstr;
using Zorvan::Game::FactionType;

namespace {

// What getAIBehaviorStaticValue answers for a number that no entry has set; a plain 0 would look
// like a configured value.
const int notSet = 2147483647;

class FactionTypeAIBehaviorTest : public testing::Test {
protected:
    void SetUp() override {
        writeTree(dir, "tree");
        writeUnit(dir, "tree", "alpha", "worker");
        writeUnit(dir, "tree", "alpha", "archer");
        writeUpgrade(dir, "tree", "alpha", "walls");
    }

    // Loads a faction whose file ends with these elements.
    const FactionType &load(const std::string &rest, bool validationMode = false) {
        // The music element is repeated because passing the last argument replaces factionXml's
        // default. Each call overwrites the same alpha.xml.
        dir.write(factionFolder("tree", "alpha") + "alpha.xml", factionXml("", "", "<music value=\"false\"/>" + rest));
        tree.reset(new LoadedTree(dir, "tree"));
        factionType.reset(new FactionType());
        factionType->load("alpha", &tree->tree, &checksum, &treeChecksum, tree->loadedFiles, validationMode);
        // The reference is good only until the next load, which replaces the faction it points to.
        return *factionType;
    }

    std::string loadError(const std::string &rest, bool validationMode = false) {
        try {
            load(rest, validationMode);
        } catch (const std::exception &error) {
            return error.what();
        }
        // Recorded as a failure without ending the test. The empty result then also fails the
        // caller's search for a message, so the broken entry is named twice and the remaining
        // entries still run.
        ADD_FAILURE() << "the load did not fail: " << rest;
        return std::string();
    }

    ZorvanTest::TempDir dir;
    // Declared before factionType: members are destroyed in reverse order, so at the end of a test
    // the faction goes before the tree it was loaded with.
    std::unique_ptr<LoadedTree> tree;
    std::unique_ptr<FactionType> factionType;
    Shared::Util::Checksum checksum;
    Shared::Util::Checksum treeChecksum;
};

TEST(AIBehaviorStaticValueNameTest, NamesMapToTheirNumbersExactly) {
    // The position in this array is the expected number, so the order is part of the test:
    // MaxExpansions is 7 and VillageRadius 8. Sorting the list, or moving Normal ahead of Mega,
    // would break it.
    const char *const names[] = {"MaxBuildRadius",
                                 "MinMinWarriors",
                                 "MinMinWarriorsExpandCpuEasy",
                                 "MinMinWarriorsExpandCpuMega",
                                 "MinMinWarriorsExpandCpuUltra",
                                 "MinMinWarriorsExpandCpuNormal",
                                 "MaxMinWarriors",
                                 "MaxExpansions",
                                 "VillageRadius",
                                 "MinStaticResourceCount",
                                 "ScoutResourceRange",
                                 "MinWorkerAttackersHarvesting",
                                 "MinBuildSpacing"};
    for (int number = 0; number < 13; ++number) {
        EXPECT_EQ(number, Zorvan::Game::aiBehaviorStaticValueFromName(names[number])) << names[number];
    }
    // Wrong case, a trailing space and an empty name are all refused, so the lookup neither trims
    // nor folds case.
    for (const char *wrong : {"villageradius", "VillageRadius ", ""}) {
        try {
            Zorvan::Game::aiBehaviorStaticValueFromName(wrong);
            ADD_FAILURE() << wrong;
        } catch (const Shared::Platform::talvor_runtime_error &) {
            // This handler has to come before the one for std::runtime_error. Handlers are tried
            // in order, so the broader one in front would also take an error type derived from it,
            // and the difference would go unnoticed.
            ADD_FAILURE() << "the lookup error is not the program's own error type";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ("unknown enum lookup [" + std::string(wrong) + "]", error.what());
        }
    }
}

TEST(AIBehaviorStaticValueNameTest, FirstLookupsFromSeveralThreadsAgree) {
    int results[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it, while results is
        // captured by reference. Each thread writes only its own slot, so no lock is needed.
        threads.emplace_back([&results, i] { results[i] = Zorvan::Game::aiBehaviorStaticValueFromName("MaxExpansions"); });
    }
    // Joining before the results are read makes the threads' writes visible here, and a thread
    // still joinable when destroyed would end the program.
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int result : results) {
        EXPECT_EQ(7, result);
    }
}

TEST_F(FactionTypeAIBehaviorTest, WithoutTheElementNothingIsSet) {
    const FactionType &faction = load("");
    for (int number = 0; number < 13; ++number) {
        EXPECT_EQ(notSet, faction.getAIBehaviorStaticValue(number));
    }
    for (int category = 0; category < Zorvan::Game::aibcCount; ++category) {
        EXPECT_TRUE(faction.getAIBehaviorUnits(static_cast<Zorvan::Game::AIBehaviorUnitCategory>(category)).empty());
    }
    EXPECT_TRUE(faction.getAIBehaviorUpgrades().empty());
}

TEST_F(FactionTypeAIBehaviorTest, StaticValuesByNumberOrNameTheLaterEntryWinning) {
    // The cases in turn: the attribute alone sets number 9; a static entry for 9 then overrides
    // it, giving 7 instead of 5; a type number wins over a type-name in the same entry, so 3
    // becomes 1 while the name alone sets 8 to 12; a number beyond the named ones, 99, is kept,
    // and the second entry for 0 replaces 30 with 31.
    const struct {
        const char *xml;
        std::map<int, int> expected;  // numbers not listed are not set
    } cases[] = {
        {"<ai-behavior min-static-resource-count=\"5\"/>", {{9, 5}}},
        {"<ai-behavior min-static-resource-count=\"5\"><static-values><static type=\"9\" value=\"7\"/>"
         "</static-values></ai-behavior>",
         {{9, 7}}},
        {"<ai-behavior><static-values><static type=\"3\" type-name=\"VillageRadius\" value=\"1\"/>"
         "<static type-name=\"VillageRadius\" value=\"12\"/></static-values></ai-behavior>",
         {{3, 1}, {8, 12}}},
        {"<ai-behavior><static-values><static type=\"99\" value=\"4\"/><static type=\"0\" value=\"30\"/>"
         "<static type=\"0\" value=\"31\"/></static-values></ai-behavior>",
         {{99, 4}, {0, 31}}},
        {"<ai-behavior><static-values/></ai-behavior>", {}},
    };
    for (const auto &entry : cases) {
        const FactionType &faction = load(entry.xml);
        // Runs up to 99 to take in the largest number used above. Numbers missing from the map
        // must read as notSet, so a value stored under the wrong number fails too.
        for (int number = 0; number < 100; ++number) {
            const auto found = entry.expected.find(number);
            EXPECT_EQ(found == entry.expected.end() ? notSet : found->second, faction.getAIBehaviorStaticValue(number))
                << entry.xml << " number " << number;
        }
    }
}

TEST_F(FactionTypeAIBehaviorTest, UnitListsKeepFileOrderAndRepeats) {
    const FactionType &faction = load(
        "<ai-behavior><worker-units/>"
        "<warrior-units><unit name=\"archer\" minimum=\"6\"/><unit name=\"worker\" minimum=\"2\"/>"
        "<unit name=\"archer\" minimum=\"1\"/></warrior-units>"
        "<building-units><unit name=\"worker\" minimum=\"3\"/></building-units>"
        "<upgrades><upgrade name=\"walls\"/><upgrade name=\"walls\"/></upgrades></ai-behavior>");
    // An empty list element and one that is abst from the file, as for the resource producers,
    // both read as an empty list.
    EXPECT_TRUE(faction.getAIBehaviorUnits(Zorvan::Game::aibcWorkerUnits).empty());
    EXPECT_TRUE(faction.getAIBehaviorUnits(Zorvan::Game::aibcResourceProducerUnits).empty());
    // The types are compared by the pointers this faction hands out. Archer appears twice with
    // different minimums, so merging repeats or sorting by name would fail the comparison.
    const FactionType::UnitTypeAmounts expectedWarriors = {
        {faction.getUnitType("archer"), 6}, {faction.getUnitType("worker"), 2}, {faction.getUnitType("archer"), 1}};
    EXPECT_EQ(expectedWarriors, faction.getAIBehaviorUnits(Zorvan::Game::aibcWarriorUnits));
    const FactionType::UnitTypeAmounts expectedBuildings = {{faction.getUnitType("worker"), 3}};
    EXPECT_EQ(expectedBuildings, faction.getAIBehaviorUnits(Zorvan::Game::aibcBuildingUnits));
    // Two copies of the same pointer, since the file names the upgrade twice.
    const std::vector<const Zorvan::Game::UpgradeType *> expectedUpgrades(2, faction.getUpgradeType("walls"));
    EXPECT_EQ(expectedUpgrades, faction.getAIBehaviorUpgrades());
}

TEST_F(FactionTypeAIBehaviorTest, BadEntriesFailEvenInValidationMode) {
    const struct {
        const char *xml;
        const char *message;
    } cases[] = {
        {"<ai-behavior><static-values><static type-name=\"villageradius\" value=\"1\"/></static-values>"
         "</ai-behavior>",
         "unknown enum lookup [villageradius]"},
        {"<ai-behavior><static-values><static value=\"1\"/></static-values></ai-behavior>", "type-name"},
        {"<ai-behavior><worker-units><unit name=\"knight\" minimum=\"1\"/></worker-units></ai-behavior>",
         "Unit type not found: [knight] in faction type [alpha]"},
        {"<ai-behavior><upgrades><upgrade name=\"towers\"/></upgrades></ai-behavior>",
         "Upgrade type not found: [towers] in faction type [alpha]"},
        {"<ai-behavior><worker-units><unit name=\"worker\"/></worker-units></ai-behavior>", "minimum"},
        {"<ai-behavior><worker-units><worker name=\"worker\" minimum=\"1\"/></worker-units></ai-behavior>",
         "children named  \"unit\""},
    };
    for (const auto &entry : cases) {
        // Validation mode is on to show that it does not turn these errors into something milder.
        // Only part of the message is compared, so "minimum" and "type-name" just require the
        // error to mention the attribute that is missing.
        EXPECT_THAT(loadError(entry.xml, true), HasSubstr(entry.message)) << entry.xml;
    }
}

}  // namespace
