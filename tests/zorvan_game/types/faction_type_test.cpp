/*
 * Writes small tech trees into a temporary folder, loads a faction from them and compares what the
 * loaded type reports with the XML that was written. SetUp lays down the tree with its unit and
 * upgrade folders but no faction file, so a test that needs one writes it before loading. A
 * successful load leaves its results in tree and factionType, which the checks read together,
 * while loadError turns a failed load into its message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

#include "faction_test_tree.h"
#include "global/logger.h"
#include "sound/str_sound.h"
#include "type_instances/resource.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"

using namespace FactionTest;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using Zorvan::Game::FactionType;

namespace {

static_assert(!std::is_copy_constructible<FactionType>::value, "a faction type owns what others point into");
static_assert(!std::is_copy_assignable<FactionType>::value, "a faction type owns what others point into");

// The amounts differ, 1 and 3, so a swapped or shifted index shows up in the checks.
const std::string twoUnits = "<unit name=\"castle\" amount=\"1\"/><unit name=\"worker\" amount=\"3\"/>";
const std::string twoResources = "<resource name=\"gold\" amount=\"500\"/><resource name=\"food\" amount=\"25\"/>";

// GoogleTest builds a new fixture object for each test, so the folder, tree and checksums of one
// test do not reach the next.
class FactionTypeTest : public testing::Test {
protected:
    void SetUp() override {
        writeTree(dir, "tree");
        // Worker is written before castle although it sorts after it, so the order the tests
        // expect cannot simply be the order of writing.
        writeUnit(dir, "tree", "alpha", "worker");
        writeUnit(dir, "tree", "alpha", "castle");
        writeUpgrade(dir, "tree", "alpha", "walls");
    }

    // Replaces the whole file, so a test can call this again to change the faction between two
    // loads.
    void writeFaction(const std::string &xml, const std::string &treeName = "tree",
                      const std::string &faction = "alpha") const {
        dir.write(factionFolder(treeName, faction) + faction + ".xml", xml);
    }

    // Loads the faction of the tree "tree" into factionType->
    void load(const std::string &faction = "alpha", bool validationMode = false) {
        // Tree and faction are both replaced on each call, which lets one test load several times.
        // Pointers taken from the previous tree or faction must not be used after this.
        tree.reset(new LoadedTree(dir, "tree"));
        factionType.reset(new FactionType());
        factionType->load(faction, &tree->tree, &checksum, &treeChecksum, tree->loadedFiles, validationMode);
    }

    // Returns the text of the exception that ends the load. If the load succeeds, the test is
    // marked as failed and an empty string comes back, so the caller still runs its own
    // comparison. After an exception factionType holds an object whose load did not finish;
    // callers should look at the message only.
    std::string loadError(const std::string &faction = "alpha", bool validationMode = false) {
        try {
            load(faction, validationMode);
        } catch (const std::exception &error) {
            return error.what();
        }
        ADD_FAILURE() << "the load did not fail";
        return std::string();
    }

    ZorvanTest::TempDir dir;
    // Members are destroyed in reverse order, so factionType goes before the tree whose resource
    // types its starting resources refer to.
    std::unique_ptr<LoadedTree> tree;
    std::unique_ptr<FactionType> factionType;
    // load() does not reset these two sums, so they run on across repeated loads. The test that
    // compares them loads once.
    Shared::Util::Checksum checksum;
    Shared::Util::Checksum treeChecksum;
};

TEST_F(FactionTypeTest, LoadsEveryElementOfTheFactionFile) {
    // The music path in the XML is relative to the faction folder, so the sound is copied there
    // before the load.
    dir.write(factionFolder("tree", "alpha") + "music/theme.ogg",
              ZorvanTest::readFileBytes(ZorvanTest::testSourceDir() + "/fixtures/types/faction/nominal_128k.ogg"));
    writeFaction(factionXml(twoUnits, twoResources,
                            "<music value=\"true\" path=\"music/theme.ogg\"/>"
                            "<flat-particle-positions value=\"true\"/>"
                            "<healthbar><height value=\"4.5\"/><thickness value=\"0.2\"/>"
                            "<visible value=\" always | selected \"/><borderTexture enabled=\"true\"/>"
                            "<backgroundTexture enabled=\"false\" path=\"images/none.tga\"/>"
                            "<lineBorder enabled=\"false\"/></healthbar>"));
    load();

    EXPECT_EQ("alpha", factionType->getName(false));
    EXPECT_FALSE(factionType->getIsLinked());
    EXPECT_EQ(Zorvan::Game::fptNormal, factionType->getPersonalityType());
    // Unit and upgrade types in sorted folder order, each unit's id its place.
    ASSERT_EQ(2, factionType->getUnitTypeCount());
    EXPECT_EQ("castle", factionType->getUnitType(0)->getName(false));
    EXPECT_EQ("worker", factionType->getUnitType(1)->getName(false));
    EXPECT_EQ(1, factionType->getUnitType("worker")->getId());
    ASSERT_EQ(1, factionType->getUpgradeTypeCount());
    EXPECT_EQ(factionType->getUpgradeType(0), factionType->getUpgradeType("walls"));

    ASSERT_EQ(2, factionType->getStartingUnitCount());
    // The starting unit is the very object held in the unit type list, not a second one of the
    // same name.
    EXPECT_EQ(factionType->getUnitType("castle"), factionType->getStartingUnit(0));
    EXPECT_EQ(3, factionType->getStartingUnitAmount(1));
    ASSERT_EQ(2, factionType->getStartingResourceCount());
    // This amount is looked up by resource type and the next one by position; gold is listed
    // first, hence 500 at index 0.
    EXPECT_EQ(25, factionType->getStartingResourceAmount(tree->tree.getResourceType("food")));
    EXPECT_EQ(500, factionType->getStartingResource(0)->getAmount());

    ASSERT_NE(nullptr, factionType->getMusic());
    EXPECT_EQ(dir.file(factionFolder("tree", "alpha") + "music/theme.ogg"), factionType->getMusic()->getFileName());
    EXPECT_TRUE(factionType->getFlatParticlePositions());
    EXPECT_FLOAT_EQ(4.5f, factionType->getHealthBarHeight());
    EXPECT_FLOAT_EQ(0.2f, factionType->getHealthBarThickness());
    // The XML value has blanks around both words and the bar; they are ignored and the two flags
    // are combined.
    EXPECT_EQ(Zorvan::Game::hbvAlways | Zorvan::Game::hbvSelected, factionType->getHealthBarVisible());
    EXPECT_TRUE(factionType->isHealthBarBorderTextureEnabled());
    // The border element is enabled but names no path, so the switch is on while there is no
    // texture to return.
    EXPECT_EQ(nullptr, factionType->getHealthBarTexture());
    // The disabled background names images/none.tga, which this test never creates, and the load
    // still succeeds.
    EXPECT_FALSE(factionType->isHealthBarBackgroundTextureEnabled());
    EXPECT_FALSE(factionType->isHealthBarLineBorder());

    const std::string factionFile = dir.file(factionFolder("tree", "alpha") + "alpha.xml");
    const std::string musicFile = dir.file(factionFolder("tree", "alpha") + "music/theme.ogg");
    // This must stop the test when the entry is absent, because operator[] below would insert an
    // empty list and at(0) would then throw.
    ASSERT_EQ(1u, tree->loadedFiles.count(musicFile));
    // An entry pairs the file that asked for the sound with the path as it was written in the XML.
    EXPECT_EQ(factionFile, tree->loadedFiles[musicFile].at(0).first);
    EXPECT_EQ("music/theme.ogg", tree->loadedFiles[musicFile].at(0).second);
    EXPECT_EQ(1u, tree->loadedFiles.count(factionFile));
    EXPECT_NE(0u, checksum.getSum());
    // Both sums start equal and receive the same contributions during the load, so they must end
    // equal.
    EXPECT_EQ(checksum.getSum(), treeChecksum.getSum());
}

TEST_F(FactionTypeTest, AFactionFileWithoutOptionalElementsKeepsTheDefaults) {
    // With two arguments the helper still supplies a music element: an explicitly empty third
    // argument makes the load fail, as the table of broken files shows.
    writeFaction(factionXml("", ""));
    load();
    EXPECT_EQ(nullptr, factionType->getMusic());
    EXPECT_FALSE(factionType->getFlatParticlePositions());
    EXPECT_FLOAT_EQ(-100.0f, factionType->getHealthBarHeight());
    EXPECT_FLOAT_EQ(0.11f, factionType->getHealthBarThickness());
    EXPECT_EQ(0, factionType->getHealthBarVisible());
    EXPECT_TRUE(factionType->isHealthBarLineBorder());
    EXPECT_FALSE(factionType->isHealthBarBorderTextureEnabled());
    EXPECT_EQ(0, factionType->getStartingUnitCount());
    EXPECT_EQ(0, factionType->getStartingResourceCount());
    // A resource the faction does not list counts as an amount of 0 and is not an error.
    EXPECT_EQ(0, factionType->getStartingResourceAmount(tree->tree.getResourceType("gold")));
}

TEST_F(FactionTypeTest, AFactionWithoutUnitFolderHasNoUnitTypes) {
    // SetUp creates unit and upgrade folders for alpha only, so this faction consists of nothing
    // but its XML file.
    writeFaction(factionXml("", ""), "tree", "empty");
    load("empty");
    EXPECT_EQ(0, factionType->getUnitTypeCount());
    EXPECT_EQ(0, factionType->getUpgradeTypeCount());
    EXPECT_EQ("Faction Name: empty\nUnit Type List count = 0\nUpgrade Type List count = 0\n", factionType->toString());
}

// No faction file is written here, so the load could not succeed if it looked for one.
TEST_F(FactionTypeTest, TheObserverReadsNoFileButShowsItsLoadingLine) {
    load("*Observer*");
    EXPECT_EQ(Zorvan::Game::fptObserver, factionType->getPersonalityType());
    EXPECT_EQ("*Observer*", factionType->getName(false));
    EXPECT_EQ(0, factionType->getUnitTypeCount());
    EXPECT_EQ(0, factionType->getStartingUnitCount());
    // The logger is shared by the whole process and calling back() on an empty container is
    // undefined, so the test stops here if there are no lines. Only the last line is compared,
    // since earlier loads may have left others.
    ASSERT_FALSE(Zorvan::Game::Logger::getInstance().getLines().empty());
    EXPECT_THAT(Zorvan::Game::Logger::getInstance().getLines().back(), HasSubstr("*Observer*"));
}

TEST_F(FactionTypeTest, ALinkLoadsTheFactionOfTheSameNameFromTheOtherTree) {
    writeTree(dir, "other");
    writeFaction(linkXml("other"));
    dir.write("other/commondata/theme.wav",
              ZorvanTest::readFileBytes(ZorvanTest::testSourceDir() + "/fixtures/types/faction/rate_176400.wav"));
    // The linked faction has a unit the first tree lacks. Finding scout as the sole unit type
    // shows that the castle and worker folders beside the link are not mixed in.
    writeFaction(factionXml("<unit name=\"scout\" amount=\"2\"/>", "",
                            "<music value=\"true\" path=\"$COMMONDATAPATH/theme.wav\"/>"),
                 "other", "alpha");
    writeUnit(dir, "other", "alpha", "scout");
    load();

    EXPECT_TRUE(factionType->getIsLinked());
    EXPECT_EQ("alpha", factionType->getName(false));
    ASSERT_EQ(1, factionType->getUnitTypeCount());
    EXPECT_EQ("scout", factionType->getUnitType(0)->getName(false));
    ASSERT_NE(nullptr, factionType->getMusic());
    // The common data path resolves inside the linked tree, other, and not in the tree that holds
    // the link. The doubled slashes are part of the resulting name and are compared as they stand.
    EXPECT_THAT(factionType->getMusic()->getFileName(), HasSubstr("/other//commondata//theme.wav"));
    const std::string linkedFile = dir.file(factionFolder("other", "alpha") + "alpha.xml");
    // Both the file that holds the link and the file it leads to are recorded.
    EXPECT_EQ(1u, tree->loadedFiles.count(linkedFile));
    EXPECT_EQ(1u, tree->loadedFiles.count(dir.file(factionFolder("tree", "alpha") + "alpha.xml")));
}

TEST_F(FactionTypeTest, LinksThatGoRoundInALoopFailNamingEveryTreeOfTheLoop) {
    writeTree(dir, "second");
    writeTree(dir, "third");
    const struct {
        std::vector<std::string> chain;  // each tree links to the next, the last to "tree"
    } cases[] = {{{"tree", "second"}}, {{"tree", "second", "third"}}};
    for (const auto &entry : cases) {
        for (std::size_t i = 0; i < entry.chain.size(); ++i) {
            // For the chain tree, second, third the links are tree to second, second to third and
            // third to tree. The second case overwrites the link that the first one left in
            // second.
            const std::string next = i + 1 < entry.chain.size() ? entry.chain[i + 1] : "tree";
            writeFaction(linkXml(next), entry.chain[i]);
        }
        const std::string message = loadError();
        EXPECT_THAT(message, HasSubstr("faction [alpha]"));
        for (const std::string &treeName : entry.chain) {
            // The brackets belong to the match, so a tree name that merely appears in a folder
            // path does not satisfy it.
            EXPECT_THAT(message, HasSubstr("[" + treeName + "]")) << message;
        }
    }
}

TEST_F(FactionTypeTest, ALinkToAMissingTreeFailsAtOnce) {
    writeFaction(linkXml("nowhere"));
    EXPECT_THAT(loadError(), HasSubstr("linked tech tree [nowhere] not found for faction [alpha]"));
}

TEST_F(FactionTypeTest, ALinkedNameWithAFolderPartIsNotSearched) {
    writeTree(dir, "other");
    writeFaction(factionXml("", ""), "other", "alpha");
    writeFaction(linkXml("../" + std::string("tree") + "/../other"));
    // The tree other does hold a faction alpha, yet the link fails, and the message repeats the
    // name as it was written in the link.
    EXPECT_THAT(loadError(), HasSubstr("linked tech tree [../tree/../other] not found for faction [alpha]"));
}

TEST_F(FactionTypeTest, FactionNamesThatAreNotOneFolderNameAreRefused) {
    // The second name would lead back to the existing alpha folder if it were resolved as a path,
    // and the empty one would name the parent folder. Both are refused for their form, before a
    // missing faction file could be reported.
    for (const char *name : {"../alpha", "alpha/../alpha", "", "/alpha"}) {
        EXPECT_THAT(loadError(name), HasSubstr("is not a single folder name")) << name;
    }
}

TEST_F(FactionTypeTest, BrokenFactionFilesFailTheLoad) {
    // Each row breaks one thing and expects the message for that fault. Worker with a capital
    // letter is rejected for its character and not as an unknown unit, unlike knight, which is
    // well formed but has no folder. A thickness of 1.5 lies outside the accepted range.
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {factionXml("", "", "<music value=\"false\"/><healthbar><visible value=\"always|sometimes\"/></healthbar>"),
         "Unknown Healthbar Visible Option: sometimes"},
        {factionXml("", "", "<music value=\"false\"/><healthbar><thickness value=\"1.5\"/></healthbar>"),
         "Xml attribute float out of range"},
        {factionXml("", "", ""), "children named  \"music\""},
        {factionXml("", "", "<music value=\"yes\"/>"), "Not a valid bool value (true or false)"},
        {factionXml("<unit name=\"knight\" amount=\"1\"/>", ""), "Unit type not found: [knight] in faction type [alpha]"},
        {factionXml("<unit name=\"Worker\" amount=\"1\"/>", ""), "contains a character that is not allowed"},
        {factionXml("", "<resource name=\"silver\" amount=\"1\"/>"), "Resource Type not found: silver"},
        {factionXml("", "<food name=\"food\" amount=\"1\"/>"), "children named  \"resource\""},
        {factionXml("", "", "<music value=\"true\" path=\"../../../music.ogg\"/>"), "music.ogg"},
    };
    // Every row overwrites the same faction file and loads into new objects, so the order of the
    // rows does not matter.
    for (const auto &entry : cases) {
        writeFaction(entry.xml);
        EXPECT_THAT(loadError(), HasSubstr(entry.message)) << entry.xml;
    }
}

TEST_F(FactionTypeTest, AnUnknownStartingResourceIsLeftOutInValidationMode) {
    writeFaction(factionXml("", "<resource name=\"silver\" amount=\"7\"/><resource name=\"gold\" amount=\"9\"/>"));
    load("alpha", true);
    // The unknown silver is dropped and takes no slot, so gold moves from second place in the file
    // to index 0. Outside validation mode the same kind of entry ends the load with an exception.
    ASSERT_EQ(1, factionType->getStartingResourceCount());
    EXPECT_EQ(tree->tree.getResourceType("gold"), factionType->getStartingResource(0)->getType());
    EXPECT_EQ(9, factionType->getStartingResourceAmount(tree->tree.getResourceType("gold")));
}

TEST_F(FactionTypeTest, ABrokenUnitTypeFailsTheLoadUnlessValidating) {
    dir.write(factionFolder("tree", "alpha") + "units/broken/broken.xml", "<unit><parameters/></unit>");
    writeFaction(factionXml("<unit name=\"worker\" amount=\"1\"/>", ""));
    const std::string message = loadError();
    // Only the start of the message is compared; what follows it is the text of the underlying
    // unit error.
    EXPECT_THAT(message, HasSubstr("Error loading units: " + dir.file(factionFolder("tree", "alpha")) + "\nMessage: "));

    load("alpha", true);
    // In validation mode the broken unit keeps its place in the list: broken, castle, worker gives
    // three types and worker the id 2 instead of 1.
    ASSERT_EQ(3, factionType->getUnitTypeCount());
    EXPECT_EQ(2, factionType->getUnitType("worker")->getId());
    EXPECT_EQ(1, factionType->getStartingUnitCount());
}

TEST_F(FactionTypeTest, NameLookupsCompareExactly) {
    writeFaction(factionXml("", ""));
    load();
    EXPECT_EQ(factionType->getUnitType(1), factionType->getUnitType("worker"));
    try {
        // The lookup must throw; if it returns, the next line marks the test as failed.
        factionType->getUnitType("WORKER");
        ADD_FAILURE();
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(std::string("Unit type not found: [WORKER] in faction type [alpha]"), error.what());
    }
    try {
        factionType->getUpgradeType("Walls");
        ADD_FAILURE();
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(std::string("Upgrade type not found: [Walls] in faction type [alpha]"), error.what());
    }
}

TEST_F(FactionTypeTest, UsesTheResourcesItsUnitsCostOrHarvest) {
    UnitSpec harvester;
    // Food is connected to this faction only through the harvest command, since no unit has a cost
    // in it.
    harvester.skills += std::string(moveSkill) + harvestSkill;
    harvester.commands += harvestCommand({"food"});
    writeUnit(dir, "tree", "alpha", "worker", harvester);
    writeFaction(factionXml("", ""));
    load();
    EXPECT_TRUE(factionType->usesResourceType(tree->tree.getResourceType("food")));
    EXPECT_FALSE(factionType->usesResourceType(tree->tree.getResourceType("gold")));
    // A null resource type is a valid question with the answer false.
    EXPECT_FALSE(factionType->usesResourceType(nullptr));

    UnitSpec buyer;
    buyer.costs = "<resource name=\"gold\" amount=\"5\"/>";
    // Replaces the castle file, so the second load finds gold as a cost while worker still
    // harvests food.
    writeUnit(dir, "tree", "alpha", "castle", buyer);
    load();
    EXPECT_TRUE(factionType->usesResourceType(tree->tree.getResourceType("gold")));
}

}  // namespace
