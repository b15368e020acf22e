/*
 * Loads upgrade types from XML written on the spot and checks what they report, which warnings
 * they print and how broken input fails. One tech tree and one faction are built for the whole
 * suite and reached by the tests through const pointers, so no test should depend on changing
 * them. A test composes the inside of an upgrade file with body, hands it to loadUpgrade, and then
 * inspects the returned object or the talvor_runtime_error that came out. The upgrade files go to
 * a folder that belongs to the running test alone.
 */
#include "types/upgrade_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "../global/lang_fixture.h"
#include "faction_test_tree.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "temp_dir.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::Checksum;
using namespace Zorvan::Game;

static_assert(!std::is_copy_constructible<UpgradeType>::value, "an upgrade type is held in place by its faction");
static_assert(!std::is_copy_assignable<UpgradeType>::value, "an upgrade type is held in place by its faction");

namespace {

// Names the language explicitly, so the expected text does not depend on which language is
// current.
std::string english(const char *key) { return Lang::getInstance().getString(key, "english"); }

// A small tree of our own gives the unit types (two of them tagged) and the
// resources; each test writes upgrade files and loads them against its
// faction.
class UpgradeTypeTest : public ZorvanTest::LanguageFolders {
protected:
    // Runs once before the first test. The unit and faction files have to be on disk before
    // factionType->load, because the faction is read from that folder.
    static void SetUpTestSuite() {
        LanguageFolders::SetUpTestSuite();
        Renderer::setLoaderInterface(nullptr);
        treeDir.reset(new ZorvanTest::TempDir());
        FactionTest::writeTree(*treeDir, "tree");
        const std::pair<const char *, const char *> units[] = {
            {"archer", "<tag value=\"ranged\"/><tag value=\"infantry\"/>"},
            {"knight", "<tag value=\"mounted\"/>"},
            {"castle", ""},
            {"tower", ""},
            {"worker", ""}};
        // The units share one template and differ only in folder name and tags, so a difference in
        // isAffected can only come from those two. An empty tag string still gives an empty tags
        // element.
        for (const auto &unit : units) {
            std::string xml = FactionTest::unitXml(FactionTest::UnitSpec());
            // Puts the tags just before the closing parameters tag. If the template had no such
            // tag, find would return npos and insert would throw std::out_of_range, stopping the
            // suite during set-up.
            xml.insert(xml.find("</parameters>"), std::string("<tags>") + unit.second + "</tags>");
            const std::string folder = FactionTest::factionFolder("tree", "alpha") + "units/" + unit.first + "/";
            treeDir->write(folder + unit.first + ".xml", xml);
            treeDir->write(folder + "models/a.z3m", "model");
            treeDir->write(folder + "images/u.tga", "image");
            treeDir->write(folder + "images/c.tga", "image");
        }
        treeDir->write(FactionTest::factionFolder("tree", "alpha") + "alpha.xml",
                       FactionTest::factionXml("<unit name=\"worker\" amount=\"1\"/>", ""));
        loaded.reset(new FactionTest::LoadedTree(*treeDir, "tree"));
        factionType.reset(new FactionType());
        Checksum checksum;
        Checksum techChecksum;
        factionType->load("alpha", &loaded->tree, &checksum, &techChecksum, loaded->loadedFiles, false);
        // These two are borrowed views into loaded and factionType. They hold only until
        // TearDownTestSuite releases the owners.
        tree = &loaded->tree;
        faction = factionType.get();
    }
    static void TearDownTestSuite() {
        // The faction goes first because it was loaded against the tree, and the folder with the
        // files goes last.
        factionType.reset();
        loaded.reset();
        treeDir.reset();
    }

    // Writes <name>/<name>.xml with body inside the root and loads it.
    std::unique_ptr<UpgradeType> loadUpgrade(const std::string &name, const std::string &body,
                                             bool validationMode = false) {
        dir.write(name + "/" + name + ".xml", "<?xml version=\"1.0\"?>\n<upgrade>" + body + "</upgrade>\n");
        // The unique_ptr also frees the upgrade when load throws, which the failure tests rely on
        // as the exception passes through here.
        std::unique_ptr<UpgradeType> upgrade(new UpgradeType());
        // preLoad comes before load and gets the folder with a trailing slash, while load gets the
        // same folder without one.
        upgrade->preLoad(dir.file(name) + "/");
        Checksum checksum;
        Checksum techChecksum;
        upgrade->load(dir.file(name), tree, faction, &checksum, &techChecksum, files, validationMode);
        return upgrade;
    }

    // Builds a complete set of sections in a fixed order with a time of 30, so a test spells out
    // only what it cares about. Sections passed as empty strings are still written as empty
    // elements. The stats text lands after the effects, directly under the root.
    static std::string body(const std::string &units, const std::string &upgrades, const std::string &resources,
                            const std::string &effects, const std::string &stats = "") {
        return "<time value=\"30\"/><unit-requirements>" + units + "</unit-requirements><upgrade-requirements>" +
               upgrades + "</upgrade-requirements><resource-requirements>" + resources +
               "</resource-requirements><effects>" + effects + "</effects>" + stats;
    }

    static std::unique_ptr<ZorvanTest::TempDir> treeDir;
    static std::unique_ptr<FactionTest::LoadedTree> loaded;
    static std::unique_ptr<FactionType> factionType;
    static const TechTree *tree;
    static const FactionType *faction;
    // Not static: gtest constructs a new fixture object per test, so files and folder entries from
    // one test cannot reach another.
    ZorvanTest::TempDir dir;
    LoadedFileList files;
};

std::unique_ptr<ZorvanTest::TempDir> UpgradeTypeTest::treeDir;
std::unique_ptr<FactionTest::LoadedTree> UpgradeTypeTest::loaded;
std::unique_ptr<FactionType> UpgradeTypeTest::factionType;
const TechTree *UpgradeTypeTest::tree = nullptr;
const FactionType *UpgradeTypeTest::faction = nullptr;

}  // namespace

TEST_F(UpgradeTypeTest, LoadsTimeRequirementsCostsEffectsAndValues) {
    // Capturing has to start before the load, since the duplicate warnings are printed while the
    // file is read.
    testing::internal::CaptureStdout();
    const std::unique_ptr<UpgradeType> upgrade = loadUpgrade(
        "war_drums",
        body("<unit name=\"tower\"/><unit name=\"castle\"/><unit name=\"tower\"/>", "",
             "<resource name=\"gold\" amount=\"100\"/><resource name=\"food\" amount=\"20\"/>"
             "<resource name=\"gold\" amount=\"50\"/>",
             "<unit name=\"archer\"/><tag name=\"mounted\"/><unit name=\"archer\"/>",
             "<armor value=\"3\"/><attack-speed value=\"10\" value-percent-multiplier=\"true\"/>"));
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(upgrade->getName(false), "war_drums");
    EXPECT_EQ(upgrade->getUpgradeName(), "war_drums");
    EXPECT_EQ(upgrade->getProductionTime(), 30);
    // Requirements and costs in name order, each name once.
    ASSERT_EQ(upgrade->getUnitReqCount(), 2);
    EXPECT_EQ(upgrade->getUnitReq(0), faction->getUnitType("castle"));
    EXPECT_EQ(upgrade->getUnitReq(1), faction->getUnitType("tower"));
    // Three resource entries collapse to two. Gold is given as 100 and later as 50, and the later
    // amount is the one that stays.
    ASSERT_EQ(upgrade->getCostCount(), 2);
    EXPECT_EQ(upgrade->getCost(0)->getType(), tree->getResourceType("food"));
    EXPECT_EQ(upgrade->getCost(1)->getType(), tree->getResourceType("gold"));
    EXPECT_EQ(upgrade->getCost(1)->getAmount(), 50);
    EXPECT_NE(out.find("WARNING, upgrade type [war_drums] has one or more duplicate unit requirements"),
              std::string::npos);
    EXPECT_NE(out.find("WARNING, upgrade type [war_drums] has one or more duplicate resource requirements"),
              std::string::npos);
    // The effects section names archer twice and the tag mounted once, yet a single entry is
    // expected here.
    EXPECT_EQ(upgrade->getEffects().size(), 1u);
    EXPECT_EQ(upgrade->getArmor(), 3);
    EXPECT_TRUE(upgrade->getAttackSpeedIsMultiplier());

    struct Affected {
        const char *unit;
        bool affected;
    };
    // Archer is named directly and knight is reached through its mounted tag. Castle is a unit
    // requirement of this upgrade, which must not make it affected.
    for (const Affected &a : {Affected{"archer", true}, Affected{"knight", true}, Affected{"castle", false},
                              Affected{"worker", false}}) {
        EXPECT_EQ(upgrade->isAffected(faction->getUnitType(a.unit)), a.affected) << a.unit;
    }
    EXPECT_EQ(files.count(dir.file("war_drums") + "/war_drums.xml"), 1u);
}

TEST_F(UpgradeTypeTest, RequirementTextShowsAffectedUnitsOnlyWhenThereAreAny) {
    struct Case {
        const char *name;
        const char *effects;
        std::vector<std::string> affectedLines;  // empty: no header at all
    };
    // The XML order is deliberately not the output order: tower, archer, then the tag ranged must
    // come out as archer, tower, ranged. Units precede tags, and both groups are sorted by name.
    const std::vector<Case> cases = {
        {"plain", "", {}},
        {"tagged", "<tag name=\"ranged\"/><tag name=\"mounted\"/>",
         {"  " + english("TagDesc") + " mounted\n", "  " + english("TagDesc") + " ranged\n"}},
        {"units", "<unit name=\"tower\"/><unit name=\"archer\"/><tag name=\"ranged\"/>",
         {"  archer\n", "  tower\n", "  " + english("TagDesc") + " ranged\n"}},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<UpgradeType> upgrade =
            loadUpgrade(c.name, body("", "", "", c.effects, "<sight value=\"2\"/>"));
        // The qualified call bypasses the override and yields the base class text. Calling
        // getReqDesc plainly would compare the result with itself.
        std::string expected = upgrade->ProducibleType::getReqDesc(false);
        // Without affected units both the heading and the list disappear, but the text of getDesc
        // is still expected.
        if (!c.affectedLines.empty()) {
            expected += "\n" + english("Upgrades") + "\n";
        }
        expected += upgrade->getDesc(false);
        if (!c.affectedLines.empty()) {
            expected += english("AffectedUnits") + "\n";
            for (const std::string &line : c.affectedLines) {
                expected += line;
            }
        }
        EXPECT_EQ(upgrade->getReqDesc(false), expected) << c.name;
    }
}

TEST_F(UpgradeTypeTest, ValidationModeSkipsAnUnknownCostWithoutAPlaceholder) {
    const std::string costs = "<resource name=\"aether\" amount=\"5\"/><resource name=\"food\" amount=\"7\"/>";
    const std::unique_ptr<UpgradeType> upgrade = loadUpgrade("mystic", body("", "", costs, ""), true);
    // The tree has no aether, so food must move up to index 0; an empty slot left for aether would
    // make the count 2.
    ASSERT_EQ(upgrade->getCostCount(), 1);
    EXPECT_EQ(upgrade->getCost(0)->getType(), tree->getResourceType("food"));
    EXPECT_EQ(upgrade->getCost(0)->getAmount(), 7);

    try {
        // Writes the same file again and loads it strictly, so the validation flag is the only
        // difference between the two outcomes.
        loadUpgrade("mystic", body("", "", costs, ""), false);
        FAIL() << "an unknown resource must fail outside validation mode";
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("Error loading UpgradeType: " + dir.file("mystic") + "/"),
                  std::string::npos);
    }
}

TEST_F(UpgradeTypeTest, BrokenFilesFailWithTheUpgradeFolder) {
    // The first entry is written by hand because body always supplies a time. In wrong_child the
    // name castle is a real unit, so what is wrong is the element kind. In not_portable the name
    // differs from archer only by its capital letter.
    const std::vector<std::pair<const char *, std::string>> broken = {
        {"no_time", "<unit-requirements/><upgrade-requirements/><resource-requirements/><effects/>"},
        {"unknown_unit", body("<unit name=\"dragon\"/>", "", "", "")},
        {"unknown_upgrade", body("", "<upgrade name=\"flight\"/>", "", "")},
        {"wrong_child", body("<upgrade name=\"castle\"/>", "", "", "")},
        {"not_portable", body("", "", "", "<unit name=\"Archer\"/>")},
        {"bad_value", body("", "", "", "", "<armor value=\"thick\"/>")},
    };
    for (const auto &b : broken) {
        try {
            loadUpgrade(b.first, b.second);
            // ADD_FAILURE lets the loop go on to the remaining files, whereas FAIL would leave the
            // test at the first one that loads.
            ADD_FAILURE() << b.first << " loaded";
        } catch (const talvor_runtime_error &error) {
            EXPECT_NE(std::string(error.what()).find("Error loading UpgradeType: " + dir.file(b.first) + "/"), std::string::npos)
                << b.first << ": " << error.what();
        }
    }
}
