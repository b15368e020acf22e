// The shipped tech tree loads headless through the game's own loaders, as a
// match and the command-line content check load it, and checks clean; the
// shipped match set-ups name the shipped content.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "demo_content_fixture.h"
#include "global/game_settings.h"
#include "global/game_settings_file.h"
#include "graphics/renderer.h"
#include "types/ai_behavior_unit_category.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "util/properties.h"
#include "xml/xml_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace Zorvan::Game;

// Ends in a slash, so the tests join folder names straight onto it.
const std::string dataRoot = ZorvanTest::demoDataRoot();
// Serves both as the list of factions to load and as the set that the set-ups' and the scenario's
// faction names are looked up in.
const std::set<std::string> factionNames = {"highguard", "marshfolk"};

// Googletest builds a new fixture object for each test, so every test starts with an empty file
// list and loads its own tree.
class DemoTechTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The loaders get their renderer through this interface, so it is cleared before the first
        // load() of the suite.
        Renderer::setLoaderInterface(nullptr);
        ZorvanTest::setUpDemoContentGame();
    }

    // Builds a fresh tree on each call and hands it to the caller. The checksum is needed for the
    // call and then dropped, while the files read are gathered in the fixture's loadedFiles, where
    // a test can look at them afterwards.
    std::unique_ptr<TechTree> load(bool validationMode = false) {
        auto tree = std::make_unique<TechTree>(TechTree::SearchPaths{dataRoot + "techs/"});
        Shared::Util::Checksum checksum;
        tree->loadByName("emberfield", factionNames, &checksum, loadedFiles, validationMode);
        return tree;
    }

    // Filled by load(); the key of each entry is the path of a file.
    LoadedFileList loadedFiles;
};

TEST_F(DemoTechTree, LoadsAndChecksWithoutFindings) {
    const auto tree = load(true);
    // A fatal check: the lookups and validation below make sense only on a tree that took its
    // name. The plain name is the identifier, the one asked for with true is the translated text,
    // hence the capital letter in the next check.
    ASSERT_EQ("emberfield", tree->getName());
    EXPECT_EQ("Emberfield", tree->getName(true));
    ASSERT_EQ(2, tree->getTypeCount());
    // Each finding becomes a failure of its own without ending the test, so one run lists them
    // all.
    for (const std::string &finding : tree->validateFactionTypes()) {
        ADD_FAILURE() << finding;
    }
    for (const std::string &finding : tree->validateResourceTypes()) {
        ADD_FAILURE() << finding;
    }
    // Every file the content names exists.
    EXPECT_GT(loadedFiles.size(), 150u);
    // The lower bound above keeps this loop from passing on an empty or nearly empty list.
    for (const auto &entry : loadedFiles) {
        EXPECT_TRUE(fs::is_regular_file(entry.first)) << entry.first;
    }
}

TEST_F(DemoTechTree, ResourcesAndTheDamageTableAreComplete) {
    const auto tree = load();
    const struct {
        const char *name;
        ResourceClass resourceClass;
    } resources[] = {{"ore", rcTech}, {"timber", rcTileset}, {"shelter", rcStatic}, {"provisions", rcConsumable}};
    // With the count fixed at four, the four distinct names in the table leave no room for a
    // further resource.
    ASSERT_EQ(4, tree->getResourceTypeCount());
    for (const auto &r : resources) {
        EXPECT_EQ(r.resourceClass, tree->getResourceType(r.name)->getClass()) << r.name;
        // The comparison is by content, since one side is a std::string; a translated name equal
        // to the identifier is taken as a missing text.
        EXPECT_NE(r.name, tree->getResourceType(r.name)->getName(true)) << "translated: " << r.name;
    }
    EXPECT_EQ(1, tree->getResourceType("timber")->getTilesetObject());
    // Ore is the one rcTech row in the table above, so the search for the first such resource has
    // to end at the same object.
    EXPECT_EQ(tree->getResourceType("ore"), tree->getFirstTechResourceType());
    ASSERT_EQ(3, tree->getAttackTypeCount());
    ASSERT_EQ(4, tree->getArmorTypeCount());
    // Every pair was given its own value: none of them is the default of 1 by
    // accident of a missing entry, except the ones the table sets to 1.
    int neutral = 0;
    // Three attack types by four armour types give 12 pairs. Three may be exactly 1, so the other
    // nine must differ; one lost entry falling back to the default would raise the count to 4.
    for (int a = 0; a < tree->getAttackTypeCount(); ++a) {
        for (int r = 0; r < tree->getArmorTypeCount(); ++r) {
            const double m = tree->getDamageMultiplier(tree->getAttackTypeByIndex(a), tree->getArmorTypeByIndex(r));
            EXPECT_GT(m, 0.0);
            neutral += m == 1.0;
        }
    }
    EXPECT_EQ(3, neutral);
    // Pins one known pair by name, which also fixes the argument order: attack first, armour
    // second.
    EXPECT_DOUBLE_EQ(1.5, tree->getDamageMultiplier(tree->getAttackType("crush"), tree->getArmorType("stone")));
}

// Each faction has every role a match and the computer player need.
TEST_F(DemoTechTree, EachFactionHasEveryRole) {
    const auto tree = load();
    for (const std::string &name : factionNames) {
        SCOPED_TRACE(name);
        const FactionType *faction = tree->getTypeByName(name);
        EXPECT_EQ(9, faction->getUnitTypeCount());
        EXPECT_EQ(2, faction->getUpgradeTypeCount());
        // Declared inside the loop, so they restart at zero for each faction. They overlap: a unit
        // with both a be-built and a produce skill raises builders and producers, so the counts
        // are not meant to add up to the nine units.
        int workers = 0, flyers = 0, morphs = 0, boosts = 0, producers = 0, researchers = 0, builders = 0;
        for (int i = 0; i < faction->getUnitTypeCount(); ++i) {
            const UnitType *unit = faction->getUnitType(i);
            EXPECT_NE(unit->getName(false), unit->getName(true)) << "no English name: " << unit->getName(false);
            workers += unit->hasSkillClass(scHarvest);
            builders += unit->hasSkillClass(scBeBuilt);
            producers += unit->hasSkillClass(scProduce);
            researchers += unit->hasSkillClass(scUpgrade);
            flyers += unit->getField(fAir);
            // Counts commands, not units: two morph commands on one unit would give 2. The boosts
            // below count skills in the same way.
            for (int c = 0; c < unit->getCommandTypeCount(); ++c) {
                morphs += unit->getCommandType(c)->getClass() == ccMorph;
            }
            for (int s = 0; s < unit->getSkillTypeCount(); ++s) {
                boosts += unit->getSkillType(s)->isAttackBoostEnabled();
            }
        }
        EXPECT_EQ(1, workers);
        EXPECT_EQ(4, builders);
        EXPECT_EQ(2, producers);
        EXPECT_EQ(1, researchers);
        EXPECT_EQ(1, flyers);
        EXPECT_EQ(1, morphs);
        EXPECT_EQ(1, boosts);
        EXPECT_FALSE(faction->getAIBehaviorUnits(aibcWorkerUnits).empty());
        EXPECT_FALSE(faction->getAIBehaviorUnits(aibcWarriorUnits).empty());
        EXPECT_FALSE(faction->getAIBehaviorUnits(aibcBuildingUnits).empty());
        // As many as the upgrade types counted above.
        EXPECT_EQ(2u, faction->getAIBehaviorUpgrades().size());
    }
}

TEST_F(DemoTechTree, DefaultSetUpsNameTheShippedContent) {
    for (const char *file : {"defaultGameSetup.qvg", "defaultNetworkGameSetup.qvg"}) {
        SCOPED_TRACE(file);
        // Made anew for each file, so no value from the first set-up can stand in for one absent
        // from the second.
        GameSettings settings;
        ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile(dataRoot + "data/" + file, settings));
        EXPECT_TRUE(fs::is_regular_file(dataRoot + "maps/" + settings.getMap() + ".qvm"));
        // The settings hold bare names, and a tileset's XML file is named after its folder:
        // fenland gives tilesets/fenland/fenland.xml.
        EXPECT_TRUE(fs::is_regular_file(dataRoot + "tilesets/" + settings.getTileset() + "/" + settings.getTileset() +
                                        ".xml"));
        EXPECT_EQ("emberfield", settings.getTech());
        EXPECT_TRUE(settings.getNetworkAllowNativeLanguageTechtree())
            << "a custom game names commands as the tech tree does (Train Pikeman), as the scenarios do";
        // Fatal, because the loop below and the read of slot 0 rely on this count.
        ASSERT_EQ(2, settings.getFactionCount());
        EXPECT_EQ(ctHuman, settings.getFactionControl(0));
        for (int i = 0; i < settings.getFactionCount(); ++i) {
            EXPECT_EQ(1u, factionNames.count(settings.getFactionTypeName(i))) << settings.getFactionTypeName(i);
        }
    }
}

// Every effect sound decodes whole, and every piece of music and ambient loop
// streams, through the game's sound classes.
TEST_F(DemoTechTree, EverySoundDecodes) {
    int wavs = 0, oggs = 0;
    for (const char *folder : {"techs/emberfield", "tilesets/fenland"}) {
        // Walks all subfolders; entries with other extensions, folders among them, match neither
        // branch.
        for (const auto &entry : fs::recursive_directory_iterator(dataRoot + folder)) {
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            if (entry.path().extension() == ".wav") {
                ++wavs;
                Shared::Sound::StaticSound sound;
                sound.load(path);
                EXPECT_EQ(1u, sound.getInfo()->getChannels());
                EXPECT_EQ(22050u, sound.getInfo()->getSamplesPerSecond());
                EXPECT_GT(sound.getInfo()->getSize(), 1000u);
                EXPECT_NE(nullptr, sound.getSamples());
            } else if (entry.path().extension() == ".ogg") {
                ++oggs;
                Shared::Sound::StrSound sound;
                sound.open(path);
                int8_t samples[4096];
                // A full buffer of 4,096 bytes shows that the stream opens and decodes; the rest
                // of the file is not read.
                EXPECT_EQ(sizeof(samples), sound.read(samples, sizeof(samples)));
            }
        }
    }
    // Exact totals, so adding or removing a sound means changing these numbers too. They also
    // catch a walk that finds nothing.
    EXPECT_EQ(10, wavs);
    EXPECT_EQ(6, oggs);
}

// The scenario names shipped content and a faction of the tree for each
// player, asks for its script file, and has its own English texts.
TEST_F(DemoTechTree, TheScenarioNamesTheShippedContent) {
    const std::string folder = dataRoot + "scenarios/first_watch/";
    Shared::Xml::XmlTree scenario;
    scenario.load(folder + "first_watch.xml");
    const Shared::Xml::XmlNode *root = scenario.getRootNode();
    // Reads the value attribute of a direct child of the root, the form in which the scenario
    // stores its map, tileset and tech tree.
    const auto text = [root](const char *element) { return root->getChild(element)->getAttribute("value")->getValue(); };
    EXPECT_TRUE(fs::is_regular_file(dataRoot + "maps/" + text("map") + ".qvm"));
    EXPECT_TRUE(fs::is_directory(dataRoot + "tilesets/" + text("tileset")));
    EXPECT_EQ("emberfield", text("tech-tree"));
    const int difficulty = root->getChild("difficulty")->getAttribute("value")->getIntValueInRange(0, 5);
    EXPECT_EQ(2, difficulty);
    const Shared::Xml::XmlNode *players = root->getChild("players");
    ASSERT_EQ(2u, players->getChildCount());
    EXPECT_EQ("human", players->getChild("player", 0)->getAttribute("control")->getValue());
    // The bound counts all children while the lookup goes by the name player, so the two agree as
    // long as the players element holds nothing else.
    for (unsigned int i = 0; i < players->getChildCount(); ++i) {
        const std::string faction = players->getChild("player", i)->getAttribute("faction")->getValue();
        EXPECT_EQ(1u, factionNames.count(faction)) << faction;
    }
    EXPECT_TRUE(root->getChild("scripts")->getAttribute("external")->getBoolValue());
    EXPECT_TRUE(fs::is_regular_file(folder + "script.lua"));
    Shared::Util::Properties texts;
    texts.load(folder + "first_watch_english.lng");
    EXPECT_EQ("First Watch", texts.getString("SCENARIO_NAME"));
    EXPECT_FALSE(texts.getString("DESCRIPTION").empty());
    // The script's message boxes, console lines and display text show
    // scenario texts: each key it names is there.
    const std::string script = ZorvanTest::readFileBytes(folder + "script.lua");
    // Group 1 is the first quoted key, after an optional one-digit argument; group 2 is a second
    // key directly following it. So showMessage('Text', 'Header') yields both, and a call whose
    // second argument is a number yields just the first. Keys are letters only: a new key with a
    // digit or underscore, or a new message function, needs a change here.
    const std::regex message(
        "(?:showMessage|addConsoleText|displayFormattedLangText|decide)\\((?:\\d, )?'([A-Za-z]+)'(?:, '([A-Za-z]+)')?");
    int messages = 0;
    // The iterator refers to both the script text and the pattern, so they are named variables
    // that outlive the loop.
    for (auto it = std::sregex_iterator(script.begin(), script.end(), message); it != std::sregex_iterator(); ++it) {
        ++messages;
        EXPECT_TRUE(texts.hasKey((*it)[1])) << (*it)[1];
        // The second key is optional; without this test an unmatched group would be looked up as
        // an empty key.
        if ((*it)[2].matched) {
            EXPECT_TRUE(texts.hasKey((*it)[2])) << (*it)[2];
        }
    }
    // The opening, a war band, the time left; the watch held, the longhouse
    // razed, the citadel lost.
    EXPECT_EQ(6, messages);
}

}  // namespace
