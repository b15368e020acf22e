// Loads the shared test tech trees whole, headless, through the same entry the
// world uses, and reads back through the types' getters the values that the
// fixture files set; then loads broken copies and checks their failure texts.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../global/test_game_config.h"
#include "build_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/renderer.h"
#include "temp_dir.h"
#include "types/attack_boost.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/build_command_type.h"
#include "types/command_type.h"
#include "types/die_skill_type.h"
#include "types/faction_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/harvest_command_type.h"
#include "types/morph_command_type.h"
#include "types/move_skill_type.h"
#include "types/produce_command_type.h"
#include "types/progress_bound_skill_type.h"
#include "types/projectile_type.h"
#include "types/repair_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"

namespace {

namespace fs = std::filesystem;
using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;

// A file that cannot be opened yields an empty string instead of an error. In editFile that shows
// up as a search text that is not found, so the assertion there names the path. Binary mode keeps
// line endings as they are, so an edited copy differs from its source in the replaced text alone.
std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncation makes the given text the whole content of the file. The folder has to exist already,
// since an output stream does not create one and a failed open is not reported here; SetUp creates
// data/lang before it calls writeEnglish for that reason.
void writeText(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first `from` in a file; the fixture must hold it.
void editFile(const std::string &path, const std::string &from, const std::string &to) {
    std::string text = readText(path);
    const size_t at = text.find(from);
    // A fatal assertion returns from this helper and not from the test that called it. The file
    // then stays as it was and the caller goes on with an unedited tree, so a fixture text that no
    // longer matches is reported here first and often by a later expectation as well. The helper
    // must return void for ASSERT_NE to compile.
    ASSERT_NE(std::string::npos, at) << path << ": " << from;
    text.replace(at, from.size(), to);
    writeText(path, text);
}

// An installation laid out in a temporary folder: data/lang/english.lng (the
// game's own) and techs/ holding copies of the fixture trees, found through the
// data-path variable as at start-up.
class TechTreeFixture : public testing::Test {
protected:
    // The test framework runs this once per suite, before the first SetUp, and the derived chain
    // suite inherits it. Every SetUp below then works on the same shared config object.
    static void SetUpTestSuite() { gameConfig(); }

    // The order matters: the files have to lie in the temporary folder before the data-path
    // variable points there, and both have to be in place before the language is loaded. A fatal
    // assertion in SetUp makes the framework skip the test body.
    void SetUp() override {
        // Several expectations rest on this precondition, such as the null health bar texture of
        // the northmen. With a graphics loader present they would no longer describe what a load
        // gives.
        ASSERT_EQ(nullptr, Renderer::getLoaderInterface()) << "the fixture loads headless";
        // The path is built by plain concatenation here and in the lines below, so root.path() has
        // to end with a separator. The trailing slash on techs serves the same purpose for the
        // tests, which append relative paths to it.
        techs = root.path() + "techs/";
        // The tests edit and delete files, so they work on copies and leave the shared fixtures
        // untouched. The recursive option is needed because each tree is a hierarchy of folders;
        // the contents of the source folder land directly below techs.
        fs::copy(ZorvanTest::testSourceDir() + "/fixtures/techtree", techs, fs::copy_options::recursive);
        fs::create_directories(root.path() + "data/lang");
        writeEnglish(readText(std::string(ZorvanTest::sourceRootDir()) + "/data/lang/english.lng"));
        // The last argument makes the call overwrite the value that the previous test left, which
        // names that test's own temporary folder.
        setenv(gameDataEnvironmentVariable, root.path().c_str(), 1);
        gameConfig().setString("UserData_Root", "", true);
        Lang::getInstance().loadLanguage("english", false, true);
    }

    // This changes the file alone. A new text takes effect once loadLanguage runs again, which is
    // why both SetUp and the hostile text test call it right after writing.
    void writeEnglish(const std::string &text) const { writeText(root.path() + "data/lang/english.lng", text); }

    static Config &gameConfig() { return ZorvanTest::testGameConfig(); }

    // Builds a new tree on each call and leaves its by-products in the fixture's members for the
    // test to inspect. The tests hold the returned pointer for as long as they read factions,
    // units or resources taken from the tree. An error from loadByName passes through to the
    // caller, and the unique pointer frees the half-loaded tree on the way. The file list is not
    // cleared here between calls.
    std::unique_ptr<TechTree> load(const std::set<std::string> &factions = {"exiles", "northmen", "southmen"},
                                   bool validationMode = false, const std::string &treeName = "fixture_tree") {
        auto tree = std::make_unique<TechTree>(TechTree::SearchPaths{techs});
        Shared::Util::Checksum checksum;
        // The loader hands out the checksum twice, as its return value and through the pointer.
        // Both are kept so that a test can compare them. When the load throws, neither member is
        // assigned and both keep their former state.
        treeChecksum = tree->loadByName(treeName, factions, &checksum, loadedFiles, validationMode);
        callerChecksum = checksum;
        return tree;
    }

    std::string unitFile(const std::string &faction, const std::string &unit) const {
        return techs + "fixture_tree/factions/" + faction + "/units/" + unit + "/" + unit + ".xml";
    }

    // The text of the error that loading the tree raises, or "" when it loads.
    std::string loadError(const std::set<std::string> &factions = {"exiles", "northmen", "southmen"},
                          const std::string &treeName = "fixture_tree") {
        // Just this one error type is turned into text. Any other exception leaves the function
        // and fails the test in the framework, so a wrong kind of error is not mistaken for the
        // expected one. The loaded tree is dropped at once, as the callers need the text alone.
        try {
            load(factions, false, treeName);
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    // The framework constructs a new fixture object for each test, so each test gets its own
    // folder and its edits cannot reach another test.
    ZorvanTest::TempDir root;
    std::string techs;
    // Filled by load and keyed by full path. The tests count entries by exact spelling, so a path
    // that is written with a doubled slash is a different key from the same path with a single
    // one.
    LoadedFileList loadedFiles;
    Shared::Util::Checksum treeChecksum;
    // Receives what loadByName wrote through the pointer argument, while treeChecksum holds what
    // it returned.
    Shared::Util::Checksum callerChecksum;
};

const UnitType *unitType(const FactionType *faction, const std::string &name) {
    return faction->getUnitType(name);
}

// Both a null pointer and a skill of another type come out of the dynamic cast as null. The check
// has to be a non-fatal EXPECT_NE because a function that returns a value cannot use the fatal
// form. Callers therefore repeat it as ASSERT_NE before they dereference the result; without that,
// a failure would become a crash.
template <class T>
const T *skillAs(const UnitType *unit, const std::string &name, SkillClass skillClass) {
    const T *skill = dynamic_cast<const T *>(unit->getSkillType(name, skillClass));
    EXPECT_NE(nullptr, skill) << name;
    return skill;
}

// Looks a command up by its id, which is not the same as its position in the unit's list: the
// worker's command at position 6 has the id -10. As with skillAs, the result can be null after a
// recorded failure, and the caller has to assert on it.
template <class T>
const T *commandAs(const UnitType *unit, int id) {
    const T *command = dynamic_cast<const T *>(unit->getCommandTypeById(id));
    EXPECT_NE(nullptr, command) << unit->getName() << " command " << id;
    return command;
}

// Uses the default set of all three factions, because the file count at the end includes their
// definitions, units and upgrades.
TEST_F(TechTreeFixture, TreeFileResourcesAndChecksumsLoad) {
    const auto tree = load();
    // The world tells a missing tree by an empty name, so a loaded one keeps it.
    EXPECT_EQ("fixture_tree", tree->getName());
    EXPECT_EQ("Fixture Tree", tree->getName(true));

    // Resources: every class, values under "type" and one under the root.
    ASSERT_EQ(5, tree->getResourceTypeCount());
    // Each class has a column of its own: the number belongs to the tech resources, the tileset
    // object to wood and the interval to food. The other rows expect 0 there, so a value read for
    // the wrong class shows up. Energy and food each differ from the rest in one of the two flags,
    // which proves that the flags are read and not merely constant.
    const struct {
        const char *name;
        ResourceClass resourceClass;
        int number, tilesetObject, interval, defaultAmount;
        bool recoupCost, display;
    } resources[] = {
        {"gold", rcTech, 1, 0, 0, 1500, true, true},
        {"stone", rcTech, 2, 0, 0, 700, true, true},
        {"wood", rcTileset, 0, 1, 0, 300, true, true},
        {"energy", rcStatic, 0, 0, 0, 0, false, true},
        {"food", rcConsumable, 0, 0, 60, 0, true, false},
    };
    for (const auto &r : resources) {
        const ResourceType *type = tree->getResourceType(r.name);
        EXPECT_EQ(r.resourceClass, type->getClass()) << r.name;
        EXPECT_EQ(r.number, type->getResourceNumber()) << r.name;
        EXPECT_EQ(r.tilesetObject, type->getTilesetObject()) << r.name;
        EXPECT_EQ(r.interval, type->getInterval()) << r.name;
        EXPECT_EQ(r.defaultAmount, type->getDefaultAmount()) << r.name;
        EXPECT_EQ(r.recoupCost, type->getRecoupCost()) << r.name;
        EXPECT_EQ(r.display, type->getDisplayInHud()) << r.name;
    }
    EXPECT_EQ("Gold Ore", tree->getResourceType("gold")->getName(true));
    EXPECT_EQ(tree->getResourceType("stone"), tree->getTechResourceType(2));
    // The tech resources in the table carry the numbers 1 and 2, so 9 matches none of them. The
    // lookup is expected to answer with gold in that case and not with null.
    EXPECT_EQ(tree->getResourceType("gold"), tree->getTechResourceType(9));

    // Damage kinds: ids by position, multipliers stored as 32-bit floats, the
    // later entry of a pair wins, pairs without an entry keep 1.
    ASSERT_EQ(2, tree->getAttackTypeCount());
    ASSERT_EQ(3, tree->getArmorTypeCount());
    // Ids count from 0. Of two attack types pierce is the second and gets 1; of three armor types
    // stone is the third and gets 2.
    EXPECT_EQ(1, tree->getAttackType("pierce")->getId());
    EXPECT_EQ(2, tree->getArmorType("stone")->getId());
    const struct {
        const char *attack, *armor;
        // The comparison below is exact. 0.5, 0.25, 1.75 and 1.0 have exact binary forms and
        // survive storage as a float. 0.1 does not: as a float it becomes about 0.1000000015, so
        // the expected value has to take the same way through 0.1f before it is widened to double.
        double multiplier;
    } multipliers[] = {{"pierce", "heavy", 0.5}, {"slash", "stone", 0.25}, {"pierce", "stone", double(0.1f)},
                       {"pierce", "light", 1.75}, {"slash", "light", 1.0}, {"slash", "heavy", 1.0}};
    for (const auto &m : multipliers) {
        EXPECT_EQ(m.multiplier,
                  tree->getDamageMultiplier(tree->getAttackType(m.attack), tree->getArmorType(m.armor)))
            << m.attack << " against " << m.armor;
    }

    // The checksum holds the definition files only: tree file, 5 resources,
    // 3 factions (the linked one from the other tree), 9 units, 2 upgrades.
    const std::set<std::string> &files = treeChecksum.getFileList();
    // The sum is 1 + 5 + 3 + 9 + 2 = 20. Of the nine units five belong to the northmen and two to
    // the exiles, as other tests check, which leaves two for the southmen. A definition file added
    // to the shared fixtures changes this number.
    EXPECT_EQ(20u, files.size());
    EXPECT_EQ(files, callerChecksum.getFileList());
    // For a linked faction the file in the other tree is the one that counts. The linking file in
    // fixture_tree is not an entry of its own, or the total would be 21.
    EXPECT_EQ(1u, files.count(techs + "linked_tree/factions/exiles/exiles.xml"));
    for (const std::string &file : files) {
        // Particle definitions are XML files too, so the extension alone would let them through.
        // The second check on the folder name is what keeps them out of the checksum.
        EXPECT_EQ(".xml", fs::path(file).extension()) << file;
        EXPECT_EQ(std::string::npos, file.find("/particles/")) << file;
    }
    // The sum itself is not pinned; it has to differ from zero, which shows that file contents
    // went into it.
    EXPECT_NE(0u, treeChecksum.getSum());
}

TEST_F(TechTreeFixture, FactionsLoadWithTheirLinkMusicHealthBarAndComputerPlayerTables) {
    const auto tree = load();
    // The names are passed in as a std::set, which is sorted, and the factions are expected in
    // that same order. The index-based reads below depend on it.
    ASSERT_EQ(3, tree->getTypeCount());
    EXPECT_EQ("exiles", tree->getType(0)->getName());
    EXPECT_EQ("northmen", tree->getType(1)->getName());
    EXPECT_EQ("southmen", tree->getType(2)->getName());
    EXPECT_EQ("The Northmen", tree->getTypeByName("northmen")->getName(true));

    const FactionType *exiles = tree->getTypeByName("exiles");
    EXPECT_TRUE(exiles->getIsLinked());
    // The units come from the linked tree along with the faction, so they can be read through this
    // tree as if they were its own.
    ASSERT_EQ(2, exiles->getUnitTypeCount());
    EXPECT_EQ("camp", exiles->getUnitType(0)->getName());
    ASSERT_NE(nullptr, exiles->getMusic());
    // The music path may be joined with single or doubled slashes. Adding the two counts accepts
    // either spelling but demands that exactly one of them is recorded.
    EXPECT_EQ(1u, loadedFiles.count(techs + "linked_tree//commondata//exile_theme.wav") +
                      loadedFiles.count(techs + "linked_tree/commondata/exile_theme.wav"));

    const FactionType *north = tree->getTypeByName("northmen");
    EXPECT_FALSE(north->getIsLinked());
    EXPECT_TRUE(north->getFlatParticlePositions());
    ASSERT_NE(nullptr, north->getMusic());
    ASSERT_EQ(4, north->getStartingResourceCount());
    EXPECT_EQ(300, north->getStartingResourceAmount(tree->getResourceType("wood")));
    EXPECT_EQ(25, north->getStartingResourceAmount(tree->getResourceType("food")));
    ASSERT_EQ(2, north->getStartingUnitCount());
    EXPECT_EQ(north->getUnitType("castle"), north->getStartingUnit(0));
    EXPECT_EQ(3, north->getStartingUnitAmount(1));
    EXPECT_FLOAT_EQ(4.5f, north->getHealthBarHeight());
    EXPECT_FLOAT_EQ(0.2f, north->getHealthBarThickness());
    // The visibility is a set of bit flags, here 2 and 8, which make 10. Comparing the whole
    // number also fails when a further flag is set.
    EXPECT_EQ(2 | 8, north->getHealthBarVisible());
    EXPECT_EQ(nullptr, north->getHealthBarTexture());  // headless: no textures
    // The texture is null above, yet its file is listed. The record of files thus does not depend
    // on whether graphics are present.
    EXPECT_EQ(1u, loadedFiles.count(techs + "fixture_tree/factions/northmen/images/bar_border.tga"));

    // Computer player: "type" wins over "type-name"; a later entry replaces the
    // attribute value of the element; unset numbers answer the largest int.
    const struct {
        int category, value;
    } statics[] = {{0, 30}, {7, 4}, {8, 12}, {9, 7}, {1, 2147483647}, {12, 2147483647}};
    for (const auto &s : statics) {
        EXPECT_EQ(s.value, north->getAIBehaviorStaticValue(s.category)) << s.category;
    }
    const auto warriors = north->getAIBehaviorUnits(aibcWarriorUnits);
    // This has to be fatal, because the lines below read element 1 directly and an index past the
    // end of a vector is undefined behaviour.
    ASSERT_EQ(2u, warriors.size());
    EXPECT_EQ(north->getUnitType("knight"), warriors[1].first);
    EXPECT_EQ(2, warriors[1].second);
    EXPECT_EQ(2u, north->getAIBehaviorUnits(aibcBuildingUnits).size());
    EXPECT_EQ(1u, north->getAIBehaviorUnits(aibcResourceProducerUnits).size());
    // The size of this list is not asserted first, so at() is used: on an empty list it throws and
    // fails the test, where the index operator would read out of bounds.
    EXPECT_EQ(4, north->getAIBehaviorUnits(aibcWorkerUnits).at(0).second);
    EXPECT_EQ(2u, north->getAIBehaviorUpgrades().size());

    // The counter-case for the tables above: a faction without music and without such entries
    // answers null, the largest int and an empty list. Category 9 is chosen although the northmen
    // set it to 7, so the check also shows that values do not pass from one faction to another.
    const FactionType *south = tree->getTypeByName("southmen");
    EXPECT_EQ(nullptr, south->getMusic());
    EXPECT_EQ(2147483647, south->getAIBehaviorStaticValue(9));
    EXPECT_TRUE(south->getAIBehaviorUnits(aibcWorkerUnits).empty());
}

TEST_F(TechTreeFixture, UnitParametersLoad) {
    // Loads a single faction, which is enough for this test. It also shows that a subset of the
    // factions can be loaded by itself.
    const auto tree = load({"northmen"});
    const FactionType *north = tree->getTypeByName("northmen");
    ASSERT_EQ(5, north->getUnitTypeCount());

    const UnitType *archer = unitType(north, "archer");
    EXPECT_EQ(250, archer->getMaxHp());
    EXPECT_EQ(2, archer->getHpRegeneration());
    // A starting amount is stored as a kind plus a number, and the getter has to match the kind.
    // The archer covers both: its hit points start at the fixed value 200 of 250, while its energy
    // is given as 25 percent of 40, which is 10. The test reads the stored percentage, not the
    // computed amount.
    EXPECT_EQ(svkValue, archer->getStartHpType());
    EXPECT_EQ(200, archer->getStartHpValue());
    EXPECT_EQ(40, archer->getMaxEp());
    EXPECT_EQ(2, archer->getEpRegeneration());
    EXPECT_EQ(svkPercentage, archer->getStartEpType());
    EXPECT_EQ(25, archer->getStartEpPercentage());
    EXPECT_TRUE(archer->getField(fLand));
    EXPECT_TRUE(archer->getField(fAir));
    EXPECT_TRUE(archer->getProperty(pBurnable));
    EXPECT_TRUE(archer->getProperty(pRotatedClimb));
    EXPECT_EQ(tree->getArmorType("light"), archer->getArmorType());
    EXPECT_TRUE(archer->getLight());
    EXPECT_FLOAT_EQ(3.5f, archer->getHealthBarHeight());
    EXPECT_FLOAT_EQ(0.25f, archer->getHealthBarThickness());
    EXPECT_EQ(2 | 4, archer->getHealthBarVisible());
    EXPECT_TRUE(archer->getUniformSelect());
    EXPECT_FALSE(archer->getRotationAllowed());
    EXPECT_EQ(vcsCounts, archer->getCountInVictoryConditions());
    ASSERT_EQ(2, archer->getLevelCount());
    EXPECT_EQ(8, archer->getLevel("elite")->getKills());
    EXPECT_TRUE(archer->hasTag("ranged"));
    EXPECT_TRUE(archer->hasTag("infantry"));
    ASSERT_EQ(2, archer->getLootableResourceCount());
    const LootableResource *loot = archer->getLootableResource(0);
    EXPECT_EQ(10, loot->getAmountValue());
    EXPECT_EQ(5, loot->getAmountFactionPercent());
    EXPECT_EQ(3, loot->getLossValue());
    EXPECT_EQ(1, loot->getLossFactionPercent());
    EXPECT_TRUE(loot->isNegativeAllowed());
    // The second entry is there for contrast: the permission belongs to each lootable resource and
    // not to the unit.
    EXPECT_FALSE(archer->getLootableResource(1)->isNegativeAllowed());
    // Requirements come out once per name, in name order.
    ASSERT_EQ(2, archer->getUnitReqCount());
    EXPECT_EQ("castle", archer->getUnitReq(0)->getName());
    EXPECT_EQ(north->getUpgradeType("sharp_arrows"), archer->getUpgradeReq(0));
    ASSERT_EQ(3, archer->getCostCount());
    EXPECT_EQ(5, archer->getCost(tree->getResourceType("energy"))->getAmount());
    EXPECT_EQ(60, archer->getProductionTime());
    EXPECT_EQ("Archer", archer->getName(true));

    const UnitType *castle = unitType(north, "castle");
    // The castle keeps three separate sizes. The first is 3 and the other two are 4, so a getter
    // that answered with the plain size would fail here.
    EXPECT_EQ(3, castle->getSize());
    EXPECT_EQ(4, castle->getRenderSize());
    EXPECT_EQ(4, castle->getAiBuildSize());
    EXPECT_EQ(3, castle->getTargetHeight());
    EXPECT_EQ(2, castle->getBurnHeight());
    EXPECT_EQ(2, castle->getMaxUnitCount());
    EXPECT_FALSE(castle->getMultiSelect());
    EXPECT_TRUE(castle->hasMeetingPoint());
    ASSERT_TRUE(castle->hasCellMap());
    // For a unit of size 3 the indices run from 0 to 2, so (1, 1) is the centre of the map. It has
    // to be false while its neighbour (2, 1) is true, which shows that the map comes from the rows
    // in the file and is not simply filled for the whole size.
    EXPECT_FALSE(castle->getCellMapCell(1, 1, 0));
    EXPECT_TRUE(castle->getCellMapCell(2, 1, 0));
    EXPECT_EQ(1000, castle->getStore(tree->getResourceType("gold")));
    EXPECT_EQ(20, castle->getStore(tree->getResourceType("food")));

    const UnitType *worker = unitType(north, "worker");
    EXPECT_EQ(svkPercentage, worker->getStartHpType());
    EXPECT_EQ(50, worker->getStartHpPercentage());
    EXPECT_EQ(vcsDoesNotCount, worker->getCountInVictoryConditions());
    EXPECT_FALSE(worker->getCountUnitProductionInStats());
    EXPECT_FALSE(worker->getCountKillForUnitUpgrade());
    EXPECT_FALSE(worker->getCountUnitKillInStats());  // follows count-kill-for-unit-upgrade
    EXPECT_FALSE(worker->hasCellMap());

    const UnitType *knight = unitType(north, "knight");
    EXPECT_TRUE(knight->getAllowEmptyCellMap());
    EXPECT_EQ(tree->getArmorType("heavy"), knight->getArmorType());
    // The expected value is read from the knight itself, so this states a relation and not a
    // number: whatever height the fixture gives, the burn height equals it.
    EXPECT_EQ(knight->getHeight(), knight->getBurnHeight());
}

TEST_F(TechTreeFixture, SkillsLoadWithProjectilesSplashBoostsShakeAndSpawns) {
    const auto tree = load({"northmen"});
    const FactionType *north = tree->getTypeByName("northmen");
    const UnitType *archer = unitType(north, "archer");

    const auto *shoot = skillAs<AttackSkillType>(archer, "shoot_skill", scAttack);
    // Stops the test here when the lookup failed, since skillAs records the failure but still
    // returns null.
    ASSERT_NE(nullptr, shoot);
    EXPECT_EQ(20, shoot->getAttackStrength());
    EXPECT_EQ(5, shoot->getAttackVar());
    EXPECT_EQ(7, shoot->getAttackRange());
    EXPECT_EQ(tree->getAttackType("pierce"), shoot->getAttackType());
    EXPECT_FLOAT_EQ(0.5f, shoot->getAttackStartTime());
    EXPECT_TRUE(shoot->getAttackField(fLand));
    EXPECT_TRUE(shoot->getAttackField(fAir));
    EXPECT_EQ(5, shoot->getEpCost());
    EXPECT_EQ(1, shoot->getHpCost());
    EXPECT_EQ(80, shoot->getSpeed());
    EXPECT_EQ(110, shoot->getAnimSpeed());
    EXPECT_EQ(3, shoot->getAnimationRandomCycleMaxcount());
    ASSERT_EQ(2, shoot->getAnimationCount());
    // The two animations split the range of hit points between them: the first applies from 50
    // upwards and the second up to 49. The limits are adjacent whole numbers, so no value falls
    // between them and none belongs to both.
    EXPECT_EQ(50, shoot->getAnimationAttribute(0).minHp);
    EXPECT_EQ(49, shoot->getAnimationAttribute(1).maxHp);
    EXPECT_EQ("worker", shoot->getSpawnUnit());
    EXPECT_EQ(1, shoot->getSpawnUnitCount());
    EXPECT_TRUE(shoot->getProjectile());
    // Both projectiles are read by index below, so the count has to be checked fatally first.
    // Their damage shares are 60 and 40 percent and together make 100.
    ASSERT_EQ(2u, shoot->getProjectileTypes().size());
    const ProjectileType *first = shoot->getProjectileTypes()[0];
    EXPECT_FLOAT_EQ(0.3f, first->getAttackStartTime());
    EXPECT_EQ(60, first->getDamagePercentage());
    // Particle types are definitions and exist without graphics, unlike the faction's health bar
    // texture, which is null in a headless load.
    EXPECT_NE(nullptr, first->getProjectileParticleSystemType());
    EXPECT_EQ("worker", first->getSpawnUnit());
    EXPECT_EQ(2, first->getSpawnUnitcount());
    EXPECT_TRUE(first->getSpawnUnitAtTarget());
    EXPECT_TRUE(first->isShake());
    EXPECT_EQ(40, first->getShakeIntensity());
    EXPECT_EQ(250, first->getShakeDuration());
    EXPECT_FALSE(first->isShakeInCameraView());
    EXPECT_TRUE(first->isShakeCameraDistanceAffected());
    const ProjectileType *second = shoot->getProjectileTypes()[1];
    EXPECT_EQ(40, second->getDamagePercentage());
    EXPECT_FALSE(second->isShake());
    EXPECT_TRUE(shoot->getSplash());
    EXPECT_EQ(2, shoot->getSplashRadius());
    EXPECT_FALSE(shoot->getSplashDamageAll());
    EXPECT_NE(nullptr, shoot->getSplashParticleType());
    EXPECT_TRUE(shoot->getShake());
    // The skill's shake and the projectile's shake are separate settings: 30 here against 40 on
    // the first projectile, while the second projectile has none. Different numbers make a mix-up
    // between them visible.
    EXPECT_EQ(30, shoot->getShakeIntensity());
    EXPECT_FLOAT_EQ(0.25f, shoot->getShakeStartTime());
    EXPECT_TRUE(shoot->getShakeSelfCameraAffected());
    EXPECT_FALSE(shoot->getShakeTeamVisible());
    EXPECT_FALSE(shoot->getShakeEnemyEnabled());
    EXPECT_NE(nullptr, shoot->getSound());  // the disabled second sound adds no item

    // The named boost takes its definition from the unit's "attack-boosts".
    const AttackBoost *rally = shoot->getAttackBoost();
    EXPECT_TRUE(rally->isEnabled());
    EXPECT_EQ("rally", rally->getName());
    EXPECT_EQ(abtAlly, rally->getTargetType());
    EXPECT_EQ(5, rally->getRadius());
    EXPECT_TRUE(rally->isAllowMultipleBoosts());
    EXPECT_TRUE(rally->isIncludeSelf());
    EXPECT_EQ(1u, rally->getBoostUnitList().count(north->getUnitType("worker")));
    EXPECT_EQ(1u, rally->getTags().count("ranged"));
    // The bonus and the way it applies are kept apart: the number stays 10, and the flag on the
    // next line marks it as a multiplier.
    EXPECT_EQ(10, rally->getBoostUpgrade().getMaxHp());
    EXPECT_TRUE(rally->getBoostUpgrade().getMaxHpIsMultiplier());
    EXPECT_EQ(3, rally->getBoostUpgrade().getAttackStrength());
    EXPECT_NE(nullptr, rally->getOriginatorParticleType());
    EXPECT_NE(nullptr, rally->getAffectedParticleType());

    const UnitType *knight = unitType(north, "knight");
    const auto *lance = skillAs<AttackSkillType>(knight, "lance_skill", scAttack);
    ASSERT_NE(nullptr, lance);
    EXPECT_TRUE(lance->getAttackField(fLand));
    EXPECT_FALSE(lance->getAttackField(fAir));
    ASSERT_EQ(1u, lance->getProjectileTypes().size());
    // A single projectile carries the full damage, in contrast to the archer's split of 60 and 40.
    EXPECT_EQ(100, lance->getProjectileTypes()[0]->getDamagePercentage());
    EXPECT_FLOAT_EQ(0.6f, lance->getProjectileTypes()[0]->getAttackStartTime());
    const AttackBoost *unnamed = lance->getAttackBoost();
    // Searching backwards from position 0 can match at the very start alone, so this is a
    // starts-with test: 0 means the prefix is there, and otherwise the result is npos. What
    // follows the prefix is left open, because a boost without a name gets a generated one.
    EXPECT_EQ(0u, unnamed->getName().rfind("attack-boost-autoname-", 0)) << unnamed->getName();
    EXPECT_EQ(abtUnitTypes, unnamed->getTargetType());
    EXPECT_EQ(2, unnamed->getBoostUpgrade().getArmor());
    // The archer's boost has both particle types, the knight's has none for its originator. The
    // absence is expressed as null, so code that uses the getter has to test for it.
    EXPECT_EQ(nullptr, unnamed->getOriginatorParticleType());

    const auto *death = skillAs<DieSkillType>(knight, "die_skill", scDie);
    ASSERT_NE(nullptr, death);
    EXPECT_TRUE(death->getFade());
    EXPECT_TRUE(death->getSpawn());
    EXPECT_FLOAT_EQ(0.5f, death->getSpawnStartTime());
    EXPECT_EQ("worker", death->getSpawnUnit());
    EXPECT_EQ(1, death->getSpawnUnitCount());
    // The health of the spawned unit is a range with two ends, 20 to 60 percent, and the
    // probability of 75 is a setting of its own.
    EXPECT_EQ(20, death->getSpawnUnitHealthPercentMin());
    EXPECT_EQ(60, death->getSpawnUnitHealthPercentMax());
    EXPECT_EQ(75, death->getSpawnProbability());

    const UnitType *castle = unitType(north, "castle");
    const auto *fog = skillAs<FogOfWarSkillType>(castle, "fog_skill", scFogOfWar);
    ASSERT_NE(nullptr, fog);
    EXPECT_FALSE(fog->getFowEnable());
    EXPECT_TRUE(fog->getApplyToTeam());
    EXPECT_FLOAT_EQ(12.5f, fog->getDuration());
    // A fog skill loads without any animation, so code that picks an animation by index cannot
    // assume that a skill has at least one.
    EXPECT_EQ(0, fog->getAnimationCount());
    // These skill classes share the base type that the loop casts to, and the flag lives there.
    // The upgrade skill is the one row that expects false, which shows that the flag is read for
    // each skill and does not default to true.
    const struct {
        const char *unit, *skill;
        SkillClass skillClass;
        bool bound;
    } progress[] = {{"castle", "be_built_skill", scBeBuilt, true},  // from anim-hp-bound
                    {"castle", "produce_skill", scProduce, true},
                    {"castle", "upgrade_skill", scUpgrade, false},
                    {"archer", "morph_skill", scMorph, true},
                    {"tower", "be_built_skill", scBeBuilt, true}};
    for (const auto &p : progress) {
        const auto *skill =
            dynamic_cast<const ProgressBoundSkillType *>(unitType(north, p.unit)->getSkillType(p.skill, p.skillClass));
        // A failed fatal check inside the loop ends the whole test, so the rows after it are not
        // examined until the failing one is mended.
        ASSERT_NE(nullptr, skill) << p.unit << " " << p.skill;
        EXPECT_EQ(p.bound, skill->getAnimProgressBound()) << p.unit << " " << p.skill;
    }

    const UnitType *worker = unitType(north, "worker");
    EXPECT_EQ(120, worker->getSkillType("stop_skill", scStop)->getSpeed());
    EXPECT_EQ(100, worker->getSkillType("attack_skill", scAttack)->getSpeed());
    // Walks the skill classes by their numbers, 0 to 11, and asks that at least one of three units
    // has each. The bound is written out by hand, so a class with a higher number goes unchecked
    // until it is raised. The aim is that the fixture exercises the loading of each class in this
    // range.
    for (int c = 0; c < 12; ++c) {
        const SkillClass skillClass = static_cast<SkillClass>(c);
        const bool someUnitHasIt = worker->hasSkillClass(skillClass) || castle->hasSkillClass(skillClass) ||
                                   archer->hasSkillClass(skillClass);
        EXPECT_TRUE(someUnitHasIt) << "skill class " << c;
    }
}

TEST_F(TechTreeFixture, CommandsLoadWithTheirTargetsSoundsAndFogAttachments) {
    const auto tree = load({"northmen"});
    const FactionType *north = tree->getTypeByName("northmen");
    const UnitType *worker = unitType(north, "worker");
    // Seven commands occupy the positions 0 to 6, and the reads of position 6 below rely on this
    // count.
    ASSERT_EQ(7, worker->getCommandTypeCount());

    const auto *build = commandAs<BuildCommandType>(worker, 3);
    ASSERT_NE(nullptr, build);
    ASSERT_EQ(2, build->getBuildingCount());
    EXPECT_EQ(north->getUnitType("tower"), build->getBuilding(1));
    EXPECT_EQ(2, build->getStartSounds().getSounds().size());
    const auto *harvest = commandAs<HarvestCommandType>(worker, 4);
    ASSERT_NE(nullptr, harvest);
    EXPECT_EQ(10, harvest->getMaxLoad());
    EXPECT_EQ(2, harvest->getHitsPerUnit());
    EXPECT_TRUE(harvest->canHarvest(tree->getResourceType("wood")));
    EXPECT_FALSE(harvest->canHarvest(tree->getResourceType("stone")));
    // Reads by position, while the line below shows that the id of this command is -10. Positions
    // and ids therefore cannot be used in place of each other.
    EXPECT_EQ(ccHarvestEmergencyReturn, worker->getCommandType(6)->getClass());
    EXPECT_EQ(-10, worker->getCommandType(6)->getId());
    // Sound paths written with a leading slash are taken below the unit folder.
    const std::string unitDir = techs + "fixture_tree/factions/northmen/units/worker/";
    EXPECT_EQ(1u, loadedFiles.count(unitDir + "sounds/start2.wav"));

    const UnitType *castle = unitType(north, "castle");
    const auto *research = commandAs<UpgradeCommandType>(castle, 3);
    ASSERT_NE(nullptr, research);
    EXPECT_EQ(north->getUpgradeType("sharp_arrows"), research->getProducedUpgrade());
    ASSERT_NE(nullptr, research->getFogOfWarSkillType());
    EXPECT_TRUE(research->hasFogOfWarSkillAttachment("upgrade_skill"));
    EXPECT_TRUE(research->hasFogOfWarSkillAttachment("stop_skill"));
    // The castle does have a skill of this name, as the skill test shows, but the command does not
    // attach it. The answer depends on the attachment list and not on whether the unit knows the
    // skill.
    EXPECT_FALSE(research->hasFogOfWarSkillAttachment("produce_skill"));
    const auto *produce = commandAs<ProduceCommandType>(castle, 2);
    ASSERT_NE(nullptr, produce);
    EXPECT_EQ(north->getUnitType("archer"), produce->getProducedUnit());
    // This requirement sits on the command itself and is asked of it, apart from the requirements
    // of the unit that it produces.
    EXPECT_EQ(north->getUnitType("tower"), produce->getUnitReq(0));

    const UnitType *archer = unitType(north, "archer");
    const auto *morph = commandAs<MorphCommandType>(archer, 4);
    ASSERT_NE(nullptr, morph);
    EXPECT_EQ(north->getUnitType("knight"), morph->getMorphUnit());
    EXPECT_EQ(25, morph->getDiscount());
    EXPECT_TRUE(morph->getIgnoreResourceRequirements());
    EXPECT_EQ(ccAttackStopped, archer->getCommandType(3)->getClass());
    EXPECT_EQ(ccSwitchTeam, archer->getCommandType(5)->getClass());
    EXPECT_EQ("Hold And Shoot", archer->getCommandType(3)->getName(true));
}

TEST_F(TechTreeFixture, UpgradesLoadEveryBonusAndTheirRequirements) {
    const auto tree = load({"northmen"});
    const FactionType *north = tree->getTypeByName("northmen");
    ASSERT_EQ(2, north->getUpgradeTypeCount());
    const UpgradeType *sharp = north->getUpgradeType("sharp_arrows");
    EXPECT_EQ(45, sharp->getProductionTime());
    // Each bonus is a number with its own multiplier flag. Move speed, 15, is expected without the
    // flag and attack speed, 20, with it, so a flag shared between the two would be noticed.
    EXPECT_EQ(20, sharp->getMaxHp());
    EXPECT_TRUE(sharp->getMaxHpIsMultiplier());
    EXPECT_EQ(2, sharp->getMaxHpRegeneration());
    EXPECT_EQ(10, sharp->getMaxEp());
    EXPECT_EQ(1, sharp->getMaxEpRegeneration());
    EXPECT_EQ(1, sharp->getSight());
    EXPECT_EQ(10, sharp->getAttackStrength());
    EXPECT_TRUE(sharp->getAttackStrengthIsMultiplier());
    EXPECT_EQ(1, sharp->getAttackRange());
    // Bonuses are signed, so an upgrade may lower a value.
    EXPECT_EQ(-2, sharp->getArmor());
    EXPECT_EQ(15, sharp->getMoveSpeed());
    EXPECT_FALSE(sharp->getMoveSpeedIsMultiplier());
    EXPECT_EQ(5, sharp->getProdSpeed());
    EXPECT_EQ(20, sharp->getAttackSpeed());
    EXPECT_TRUE(sharp->getAttackSpeedIsMultiplier());
    // Costs once per name, the last amount winning, in name order.
    ASSERT_EQ(2, sharp->getCostCount());
    EXPECT_EQ(120, sharp->getCost(tree->getResourceType("gold"))->getAmount());
    EXPECT_TRUE(sharp->isAffected(north->getUnitType("archer")));
    EXPECT_FALSE(sharp->isAffected(north->getUnitType("knight")));
    EXPECT_EQ("Sharp Arrows", sharp->getName(true));

    const UpgradeType *walls = north->getUpgradeType("thick_walls");
    // The requirement is compared by address with the upgrade read above: it has to be the
    // faction's own object and not an equal copy.
    EXPECT_EQ(sharp, walls->getUpgradeReq(0));
    EXPECT_TRUE(walls->getArmorIsMultiplier());
    EXPECT_TRUE(walls->isAffected(north->getUnitType("castle")));
}

TEST_F(TechTreeFixture, LoadedFileListRecordsPicturesModelsSoundsAndParticleFiles) {
    const auto tree = load();
    const std::string north = techs + "fixture_tree/factions/northmen/";
    const std::string archer = north + "units/archer/";
    // The paths are relative to the techs folder, which is put in front of them in the loop. They
    // take samples of each kind of file and are not a full list.
    const char *const expected[] = {
        "fixture_tree/resources/gold/images/gold.tga", "fixture_tree/resources/gold/models/gold.z3m",
        "fixture_tree/resources/gold/particles/glitter.xml",
        "fixture_tree/factions/northmen/units/archer/models/attack_hurt.z3m",
        "fixture_tree/factions/northmen/units/archer/particles/arrow.xml",
        "fixture_tree/factions/northmen/units/archer/particles/smoke.xml",
        "fixture_tree/factions/northmen/units/archer/particles/boost_source.xml",
        "fixture_tree/factions/northmen/units/archer/particles/muzzle.xml",
        "fixture_tree/factions/northmen/units/archer/sounds/hit2.wav",
        "fixture_tree/factions/northmen/units/archer/images/meeting_point.tga",
        "fixture_tree/factions/northmen/units/castle/images/meeting_point.tga",
        "fixture_tree/factions/northmen/music/theme.wav",
        "fixture_tree/factions/northmen/units/worker/sounds/select.wav",
    };
    for (const char *file : expected) {
        // This entry is the exception in the table: it must not be recorded. A meeting point
        // picture is read for units that have such a point, so the castle's is expected and the
        // archer's is not.
        if (std::string(file).find("archer/images/meeting_point") != std::string::npos) {
            EXPECT_EQ(0u, loadedFiles.count(techs + file)) << "the archer has no meeting point";
            continue;
        }
        EXPECT_EQ(1u, loadedFiles.count(techs + file)) << file;
    }
    EXPECT_EQ(0u, loadedFiles.count(archer + "sounds/never_read.wav"));
    // Every recorded file is the tree's own: nothing outside the copied trees.
    for (const auto &entry : loadedFiles) {
        // The same starts-with test as for the generated boost name: a result of 0 means the path
        // begins with the techs folder. The language file in data/lang is also read during these
        // tests but lies outside that folder, so it must not turn up in the list.
        EXPECT_EQ(0u, entry.first.rfind(techs, 0)) << entry.first;
    }
}

TEST_F(TechTreeFixture, LoadingLinesShowTranslatedNames) {
    // The logger is a single shared object and may still hold lines from SetUp or earlier tests.
    // Clearing it right before the load ensures that the lines examined below come from this load.
    Logger::getInstance().clear();
    const auto tree = load();
    bool treeLine = false;
    for (const std::string &line : Logger::getInstance().getLines()) {
        treeLine = treeLine || line.find("Fixture Tree") != std::string::npos;
        // A placeholder that is still visible means that a loading text was shown without its name
        // being filled in. This holds for each line, while the tree's name has to appear in just
        // one of them.
        EXPECT_EQ(std::string::npos, line.find("%s")) << line;
    }
    EXPECT_TRUE(treeLine);
    EXPECT_EQ("The Northmen", tree->getTranslatedFactionName("fixture_tree", "northmen"));
    EXPECT_EQ("Exiles", tree->getTranslatedFactionName("fixture_tree", "exiles"));
}

// Language texts come from outside the program and must never act as printf
// formats: a hostile tree name and a hostile loading text show as written.
TEST_F(TechTreeFixture, HostileFormatTextsShowAsWritten) {
    // As a printf format, this text would fetch arguments that were never passed and, through %n,
    // write to memory. Treated as plain text it has to come out character for character.
    const std::string hostile = "%s%n%x";
    editFile(techs + "fixture_tree/lang/fixture_tree_english.lng", "TechTreeName=Fixture Tree",
             "TechTreeName=" + hostile);
    std::string english = readText(root.path() + "data/lang/english.lng");
    // The entry is appended to the game's own texts, so the other keys stay available. Its format
    // holds the hostile text and two further placeholders, which the expectation on the shown line
    // traces.
    english += "\nLogScreenGameLoadingFactionType=Faction " + hostile + " %d %s\n";
    writeEnglish(english);
    // SetUp has already loaded the former file, so the new entry needs a second load. The logger
    // is cleared after it and before the tree is loaded, which leaves the lines of the tree alone.
    Lang::getInstance().loadLanguage("english", false, true);
    Logger::getInstance().clear();
    const auto tree = load({"northmen"});
    // The name without translation stays the folder's name and is not touched by the language
    // text.
    EXPECT_EQ("fixture_tree", tree->getName());
    EXPECT_EQ(hostile, tree->getName(true));
    bool nameShown = false;
    bool factionLineShown = false;
    for (const std::string &line : Logger::getInstance().getLines()) {
        nameShown = nameShown || line.find(hostile) != std::string::npos;
        // The format reads "Faction %s%n%x %d %s". The first %s takes the faction's name and
        // nothing else is interpreted, so the remaining "%n%x %d %s" is shown as it stands.
        // Filling in more than that first place would break this match.
        factionLineShown = factionLineShown || line.find("Faction Northmen%n%x %d %s") != std::string::npos;
    }
    EXPECT_TRUE(nameShown);
    EXPECT_TRUE(factionLineShown);
}

// One way to damage the tree and the texts that its error must contain. breakTree is a plain
// function pointer, so the lambdas in the table cannot capture anything and get the folder as an
// argument. Each expected text is searched for on its own; their order in the message is not
// checked.
struct BrokenCase {
    const char *title;
    void (*breakTree)(const std::string &techs);
    std::vector<std::string> expectedTexts;
};

// The removal answers false when there was no such file. Asserting on it catches a renamed
// fixture, which would otherwise leave the tree unbroken.
void removeFile(const std::string &path) { ASSERT_TRUE(fs::remove(path)) << path; }

// Lies at namespace scope because the lambdas without captures need to reach it. It is relative to
// the techs folder.
const std::string northUnits = "fixture_tree/factions/northmen/units/";

TEST_F(TechTreeFixture, BrokenTreesFailWithTheirTexts) {
    const BrokenCase cases[] = {
        {"missing unit file",
         [](const std::string &t) { removeFile(t + northUnits + "knight/knight.xml"); },
         {"Error loading Faction Types: ", "Error loading units: ", "knight.xml"}},
        {"faction link loop",
         [](const std::string &t) {
             // The exiles of fixture_tree already link to linked_tree. Pointing that tree's file
             // back to fixture_tree closes the circle, and the loader has to notice it instead of
             // following the links for ever.
             writeText(t + "linked_tree/factions/exiles/exiles.xml",
                       "<link><techtree name=\"fixture_tree\"/></link>\n");
         },
         {"Error loading Faction Types: ", "the links of faction [exiles] go round in a loop"}},
        {"dangling link",
         [](const std::string &t) {
             // Replaces the linking file itself with one that names a tree found nowhere below
             // techs.
             writeText(t + "fixture_tree/factions/exiles/exiles.xml", "<link><techtree name=\"lost_tree\"/></link>\n");
         },
         {"linked tech tree [lost_tree] not found for faction [exiles]"}},
        {"cell map row shorter than the unit size",
         [](const std::string &t) {
             // The castle has size 3, so each row needs three characters; "10" has two. One row is
             // shortened and the others keep their length.
             editFile(t + northUnits + "castle/castle.xml", "<row value=\"101\" />", "<row value=\"10\" />");
         },
         {"Error loading UnitType: ", "castle.xml", "Cellmap row has not the same length as unit size"}},
        {"negative unit size",
         [](const std::string &t) {
             // The rows of the cell map still fit a size of 3, yet the error expected is the one
             // about the size itself, with the allowed range from 1 to 64 and the refused number
             // in its text.
             editFile(t + northUnits + "castle/castle.xml", "<size value=\"3\" />", "<size value=\"-2\" />");
         },
         {"Error loading UnitType: ", "castle.xml", "Unit size -2 is outside 1 to 64"}},
        {"unknown skill class",
         [](const std::string &t) {
             // The name is changed just slightly, and the error has to repeat it as written so
             // that the faulty entry can be found in the file.
             editFile(t + northUnits + "tower/tower.xml", "<type value=\"be_built\" />",
                      "<type value=\"be_builded\" />");
         },
         {"Error loading UnitType: ", "Unknown class identifier: be_builded"}},
        {"unknown command class",
         [](const std::string &t) {
             editFile(t + northUnits + "archer/archer.xml", "<type value=\"switch_team\" />",
                      "<type value=\"switch_side\" />");
         },
         {"Error loading UnitType: ", "Unknown class identifier: switch_side"}},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from fresh copies, as the previous one left its damage behind. The
        // removal is also needed for the copy to work: without an overwrite option it raises an
        // error on files that already exist.
        fs::remove_all(techs);
        fs::copy(ZorvanTest::testSourceDir() + "/fixtures/techtree", techs, fs::copy_options::recursive);
        c.breakTree(techs);
        // All three factions are loaded, because the link cases damage the exiles and the other
        // cases damage the northmen.
        const std::string error = loadError();
        // Fatal, since an empty text would make the searches below fail without telling why. It
        // also ends the remaining cases, whereas a text that is not found lets the loop go on.
        ASSERT_FALSE(error.empty()) << "the broken tree loaded";
        for (const std::string &text : c.expectedTexts) {
            EXPECT_NE(std::string::npos, error.find(text)) << "missing [" << text << "] in:\n" << error;
        }
    }
}

// The tree whose optional elements sit on enclosing elements: each is read
// from the nearest element that has it, while lists, attributes and the
// child counts of list elements stay the element's own.
class ChainTreeFixture : public TechTreeFixture {
protected:
    void SetUp() override {
        TechTreeFixture::SetUp();
        // The base SetUp has to run first, because it sets techs and creates the folder. The chain
        // tree is then added beside the shared trees; its folder name is new there, so the copy
        // meets no existing files.
        fs::copy(ZorvanTest::testSourceDir() + "/fixtures/chain_techtree", techs, fs::copy_options::recursive);
    }

    std::unique_ptr<TechTree> loadChain() { return load({"clan"}, false, "chain_tree"); }
    std::string soldierFile() const { return techs + "chain_tree/factions/clan/units/soldier/soldier.xml"; }
};

TEST_F(ChainTreeFixture, OptionalElementsComeFromTheNearestEnclosingElement) {
    const auto tree = loadChain();

    const ResourceType *gold = tree->getResourceType("gold");
    EXPECT_EQ(900, gold->getDefaultAmount());
    EXPECT_EQ(1, gold->getResourceNumber());
    EXPECT_EQ(1u, loadedFiles.count(techs + "chain_tree/resources/gold/models/gold.z3m"));
    EXPECT_FALSE(tree->getResourceType("stone")->getRecoupCost());

    const FactionType *clan = tree->getTypeByName("clan");
    // These are the faction's own bar settings. The soldier below expects other values, 0.25 for
    // the thickness and 3.0 for the height, so the unit does not simply take over what its faction
    // says.
    EXPECT_FLOAT_EQ(2.5f, clan->getHealthBarHeight());
    EXPECT_FLOAT_EQ(0.4f, clan->getHealthBarThickness());
    EXPECT_EQ(hbvSelected, clan->getHealthBarVisible());
    EXPECT_FALSE(clan->isHealthBarLineBorder());
    const UnitType *soldier = clan->getUnitType("soldier");
    ASSERT_EQ(1u, clan->getAIBehaviorUnits(aibcWorkerUnits).size());
    ASSERT_EQ(1u, clan->getAIBehaviorUnits(aibcWarriorUnits).size());
    EXPECT_EQ(std::make_pair(soldier, 3), clan->getAIBehaviorUnits(aibcWarriorUnits)[0]);

    // Parameters: from the unit root; the bar's height is the unit's own
    // "height" element, the nearest one along the chain.
    EXPECT_EQ(2, soldier->getRenderSize());
    EXPECT_EQ(1, soldier->getAiBuildSize());
    // Compares the whole set, so a further tag picked up from elsewhere would fail as well.
    EXPECT_EQ(std::set<std::string>{"thrower"}, soldier->getTags());
    EXPECT_EQ(hbvAlways, soldier->getHealthBarVisible());
    EXPECT_FLOAT_EQ(0.25f, soldier->getHealthBarThickness());
    EXPECT_FLOAT_EQ(3.0f, soldier->getHealthBarHeight());

    // Skills: a speed of their own wins over the unit root's.
    const struct {
        // The unit root carries the speed 77. The stop and repair skills are expected to show
        // exactly that number, while move, throw and die show 150, 120 and 40 from elements of
        // their own.
        const char *name;
        SkillClass skillClass;
        int speed;
    } speeds[] = {{"stop_skill", scStop, 77}, {"move_skill", scMove, 150}, {"throw_skill", scAttack, 120},
                  {"repair_skill", scRepair, 77}, {"die_skill", scDie, 40}};
    for (const auto &s : speeds) {
        EXPECT_EQ(s.speed, soldier->getSkillType(s.name, s.skillClass)->getSpeed()) << s.name;
    }
    const auto *attack = skillAs<AttackSkillType>(soldier, "throw_skill", scAttack);
    ASSERT_NE(nullptr, attack);
    EXPECT_TRUE(attack->getShake());
    EXPECT_TRUE(attack->getShakeSelfEnabled());
    EXPECT_FALSE(attack->getShakeSelfVisible());
    EXPECT_FALSE(attack->getShakeTeamEnabled());

    // Projectiles: the one without its own hit shake takes the skill's; both
    // take the skill's spawned unit and hit sounds.
    ASSERT_EQ(2u, attack->getProjectileTypes().size());
    const ProjectileType *own = attack->getProjectileTypes()[0];
    const ProjectileType *inherited = attack->getProjectileTypes()[1];
    // The first projectile stays without a shake although the skill around it has one. An element
    // of its own wins even when it switches something off.
    EXPECT_FALSE(own->isShake());
    EXPECT_TRUE(inherited->isShake());
    EXPECT_EQ(7, inherited->getShakeIntensity());
    for (const ProjectileType *projectile : attack->getProjectileTypes()) {
        EXPECT_EQ("soldier", projectile->getSpawnUnit());
        EXPECT_EQ(2, projectile->getSpawnUnitcount());
        EXPECT_EQ(2u, projectile->getHitSounds().getSounds().size());
    }

    // The boost inherits a setting, but its bonuses are its own element's:
    // the skill's attack strength and range around it are no bonus.
    const AttackBoost *boost = attack->getAttackBoost();
    EXPECT_TRUE(boost->isAllowMultipleBoosts());
    EXPECT_EQ(3, boost->getBoostUpgrade().getArmor());
    EXPECT_EQ(0, boost->getBoostUpgrade().getAttackStrength());
    EXPECT_EQ(0, boost->getBoostUpgrade().getAttackRange());

    // Commands: a move skill from the unit root, required or optional.
    const auto *attackCommand = commandAs<AttackCommandType>(soldier, 1);
    const auto *repairCommand = commandAs<RepairCommandType>(soldier, 2);
    ASSERT_NE(nullptr, attackCommand);
    ASSERT_NE(nullptr, repairCommand);
    const SkillType *move = soldier->getSkillType("move_skill", scMove);
    // Both commands have to point to the very skill object that the unit holds, so the addresses
    // are compared and not the contents.
    EXPECT_EQ(move, attackCommand->getMoveSkillType());
    EXPECT_EQ(move, repairCommand->getMoveSkillType());
}

TEST_F(ChainTreeFixture, ListsAndAnimationsStayTheElementsOwn) {
    // These strings have to match the soldier's file character for character, since editFile
    // searches for them as plain text. Changing the spacing or the speed in the fixture means
    // changing them here too.
    const std::string stopAnimation = "<animation path=\"models/stop.z3m\" />";
    const std::string rootSpeed = "<speed value=\"77\" />";
    // In the first case the five skills named in the previous test and the added speed make six
    // children, so the loader asks for a sixth skill and fails. The other two cases form a pair:
    // an animation that sits on the unit root alone is not taken over by the stop skill and makes
    // the load fail, while with the animation in neither place the tree loads.
    const struct {
        const char *title;
        // Applied in order, each on the result of the one before. In the second case the animation
        // is removed before it is added at the root: an edit hits the first match, and with two
        // equal texts in the file the wrong one could go.
        std::vector<std::pair<std::string, std::string>> edits;
        const char *expected;  // empty: the tree loads
    } cases[] = {
        // "skills" counts the element among its children, so the lookup of
        // its last skill fails.
        {"speed under skills", {{"<skills>", "<skills>" + rootSpeed}}, "Node \"skills\" doesn't have 6 children named"},
        {"animation only on the unit root",
         {{stopAnimation, ""}, {rootSpeed, rootSpeed + stopAnimation}},
         "Error no animations found for skill [stop_skill]"},
        {"no animation anywhere", {{stopAnimation, ""}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Removes the chain tree alone, as the edits touch nothing else; the shared trees beside
        // it stay. The copy that follows would fail on files left from the previous case.
        fs::remove_all(techs + "chain_tree");
        fs::copy(ZorvanTest::testSourceDir() + "/fixtures/chain_techtree", techs, fs::copy_options::recursive);
        for (const auto &edit : c.edits) {
            editFile(soldierFile(), edit.first, edit.second);
        }
        const std::string error = loadError({"clan"}, "chain_tree");
        // An empty expectation cannot go through the search below, because an empty text is found
        // in any string and the check would pass for every error. It is compared for equality
        // instead.
        if (*c.expected == '\0') {
            EXPECT_EQ("", error);
        } else {
            EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        }
    }
}

}  // namespace
