/*
 * Checks the findings a loaded faction reports about itself: units nobody can make, commands that
 * lack a matching skill, upgrades nobody researches, sound rates above the limit and resources the
 * tech does not have, and also its text dump. Most cases start from baseUnits, a faction without
 * findings, and change one thing, so the expected texts come from that change alone. Each load
 * writes the files under a faction name, loads them in validation mode and hands back the faction
 * to be checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "faction_test_tree.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"

using namespace FactionTest;
using Zorvan::Game::FactionType;

namespace {

// Indexing with a new name creates a unit with the default UnitSpec, so a test sets only the
// fields it cares about.
typedef std::map<std::string, UnitSpec> Units;

// A faction in which every unit type has a maker: the hq produces workers and
// workers build the hq.
Units baseUnits() {
    Units units;
    // The hq has the be-built skill because the worker's build command names it as a building. It
    // has no move skill, which the case with a harvest skill depends on.
    units["hq"].skills = std::string(stopSkill) + dieSkill + beBuiltSkill + produceSkill;
    units["hq"].commands = stopCommand() + produceCommand("worker");
    units["worker"].skills = std::string(stopSkill) + dieSkill + moveSkill + buildSkill;
    units["worker"].commands = stopCommand() + buildCommand({"hq"});
    return units;
}

// text with its first from replaced by to; from must be there.
std::string replacedOnce(std::string text, const std::string &from, const std::string &to) {
    // If the text is not found, a failure is recorded and the input comes back unchanged; calling
    // replace with npos would throw instead. Without the check, a change to a skill's wording
    // would quietly leave a case testing the unmodified unit.
    const std::string::size_type at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string soundFixture(const std::string &name) {
    return ZorvanTest::readFileBytes(ZorvanTest::testSourceDir() + "/fixtures/types/faction/" + name);
}

class FactionTypeChecksTest : public testing::Test {
protected:
    void SetUp() override { writeTree(dir, "tree"); }

    const FactionType &load(const std::string &faction, const Units &units,
                            const std::vector<std::string> &upgrades = {},
                            const std::string &music = "<music value=\"false\"/>") {
        // Files from earlier loads in the same test stay in the folder. A faction's units and
        // upgrades are found through its folders, so each case needs its own faction name, or it
        // would also pick up what an earlier case wrote.
        for (const auto &unit : units) {
            writeUnit(dir, "tree", faction, unit.first, unit.second);
        }
        for (const std::string &upgrade : upgrades) {
            writeUpgrade(dir, "tree", faction, upgrade);
        }
        dir.write(factionFolder("tree", faction) + faction + ".xml", factionXml("", "", music));
        tree.reset(new LoadedTree(dir, "tree"));
        factionType.reset(new FactionType());
        factionType->load(faction, &tree->tree, &checksum, &treeChecksum, tree->loadedFiles, true);
        return *factionType;
    }

    ZorvanTest::TempDir dir;
    std::unique_ptr<LoadedTree> tree;
    std::unique_ptr<FactionType> factionType;
    Shared::Util::Checksum checksum;
    Shared::Util::Checksum treeChecksum;
};

TEST_F(FactionTypeChecksTest, EachBrokenFactionGivesItsFindingsInOrder) {
    // The two last lists hold the expected results of checkFactionContent and
    // checkUpgradeProducers, kept apart because one cause can show up in both.
    struct Case {
        std::string faction;
        Units units;
        std::vector<std::string> upgrades;
        std::vector<std::string> content;
        std::vector<std::string> upgradeProducers;
    };
    std::vector<Case> cases;
    // The unchanged base faction must give no findings; the other cases build on that.
    cases.push_back({"sound", baseUnits(), {}, {}, {}});

    // The worker can build the wall, so the wall does have a maker. Its default skills are only
    // stop and die, which leaves the missing be-built skill as the single finding.
    Case notBuildable{"notbuildable", baseUnits(), {}, {}, {}};
    notBuildable.units["worker"].commands = stopCommand() + buildCommand({"hq", "wall"});
    notBuildable.units["wall"] = UnitSpec();
    notBuildable.content = {
        "The Unit [worker] in Faction [notbuildable] has the command [build]\nwhich can build the Unit [wall] but the "
        "Unit to be built\ndoes not have the skill class [be_built_skill] in this faction!"};
    cases.push_back(notBuildable);

    // Nobody makes lonely, and cloner is made only by itself, which does not count as a maker. The
    // findings follow the unit names, so cloner comes first although lonely is added first.
    Case unmade{"unmade", baseUnits(), {}, {}, {}};
    unmade.units["lonely"] = UnitSpec();
    unmade.units["cloner"].skills = std::string(stopSkill) + dieSkill + produceSkill;
    unmade.units["cloner"].commands = stopCommand() + produceCommand("cloner");
    unmade.content = {
        "The Unit [cloner] in Faction [unmade] has no other units that can produce, build or morph into it in this "
        "faction!",
        "The Unit [lonely] in Faction [unmade] has no other units that can produce, build or morph into it in this "
        "faction!"};
    cases.push_back(unmade);

    // The imp can only come from the hq's attack skill. With an amount of 2 that counts as a way
    // to make it, while with 0 the same unit element is written but the imp is reported.
    for (int spawnCount : {2, 0}) {
        Case spawned{spawnCount > 0 ? "spawned" : "unspawned", baseUnits(), {}, {}, {}};
        // The move skill is added because the attack command names it and the base hq has none.
        spawned.units["hq"].skills += std::string(moveSkill) + attackSkill("summon", 0, "imp", spawnCount);
        spawned.units["hq"].commands += attackCommand("summon");
        spawned.units["imp"] = UnitSpec();
        if (spawnCount == 0) {
            spawned.content = {"The Unit [imp] in Faction [unspawned] has no other units that can produce, build or "
                               "morph into it in this faction!"};
        }
        cases.push_back(spawned);
    }

    // Six morph commands are still accepted and the seventh is too many. All of them lead to the
    // hq, which already has the skills it needs, so only their number matters, and the counter in
    // the name keeps the commands distinct.
    for (int morphCount : {6, 7}) {
        Case morphing{"morph" + std::to_string(morphCount), baseUnits(), {}, {}, {}};
        morphing.units["worker"].skills += morphSkill;
        for (int i = 0; i < morphCount; ++i) {
            morphing.units["worker"].commands += morphCommand("become_hq_" + std::to_string(i), "hq");
        }
        if (morphCount > 6) {
            morphing.content = {"The Unit [worker] in Faction [morph7] has more than 6 morph commands which is too "
                                "many to display in the UI!"};
        }
        cases.push_back(morphing);
    }

    Case skills{"skills", baseUnits(), {}, {}, {}};
    // One added skill causes two findings: the hq already has the be-built skill, and it has no
    // move skill. No harvest command is needed, because the skill itself is what is checked.
    skills.units["hq"].skills += harvestSkill;
    skills.content = {
        "The Unit [hq] in Faction [skills] has both a bebuilt and harvest skill which will cause AI problems for CPU "
        "players!",
        "The Unit [hq] in Faction [skills] has a harvest skill but no move skill so it cannot harvest!"};
    cases.push_back(skills);

    // Divisors of the panel's time and harvest-speed lines that are 0 or below.
    Case stalled{"stalled", baseUnits(), {}, {}, {}};
    // The hq keeps its be-built and produce skills, so the worker can still build it and it still
    // counts as the worker's maker; the speed of 0 is all that is left to report.
    stalled.units["hq"].skills = std::string(stopSkill) + dieSkill + beBuiltSkill +
                                 replacedOnce(produceSkill, "<speed value=\"250\"/>", "<speed value=\"0\"/>");
    stalled.units["worker"].skills += harvestSkill;
    // The empty resource list keeps the command free of resource references, so only its
    // hits-per-unit value stands out.
    stalled.units["worker"].commands +=
        replacedOnce(harvestCommand({}), "<hits-per-unit value=\"2\"/>", "<hits-per-unit value=\"-1\"/>");
    stalled.content = {
        "The Unit [hq] in Faction [stalled] has the command [produce_worker]\nwhose skill [produce_skill] has the "
        "speed [0] which is 0 or less, so it never finishes and its time cannot be shown!",
        "The Unit [worker] in Faction [stalled] has the command [harvest]\nwith hits-per-unit [-1] which is 0 or "
        "less, so its harvest speed cannot be shown!"};
    cases.push_back(stalled);

    // The upgrade exists as a type but no unit has a command for it. The stop command requires it,
    // so the content check reports the requirement while the other check reports the upgrade
    // itself.
    Case unresearched{"unresearched", baseUnits(), {"walls"}, {}, {}};
    unresearched.units["worker"].commands = stopCommand({"walls"}) + buildCommand({"hq"});
    unresearched.content = {
        "The Unit [worker] in Faction [unresearched] has the command [stop]\nwhich has upgrade requirement [walls] "
        "but there are no units able to perform the upgrade!"};
    unresearched.upgradeProducers = {
        "The Upgrade Type [walls] in Faction [unresearched] has no Unit able to produce this upgrade in this "
        "faction!"};
    cases.push_back(unresearched);

    // A copy of the failing case plus the missing skill and command. The faction has to be renamed
    // so that it gets its own folder, and the copied expectations have to be cleared because both
    // checks must now be silent.
    Case researched = unresearched;
    researched.faction = "researched";
    researched.units["hq"].skills += upgradeSkill;
    researched.units["hq"].commands += upgradeCommand("walls");
    researched.content.clear();
    researched.upgradeProducers.clear();
    cases.push_back(researched);

    for (const Case &entry : cases) {
        const FactionType &faction = load(entry.faction, entry.units, entry.upgrades);
        // Whole lists are compared, so an extra finding or a different order fails as well as a
        // missing one.
        EXPECT_EQ(entry.content, faction.checkFactionContent()) << entry.faction;
        EXPECT_EQ(entry.upgradeProducers, faction.checkUpgradeProducers()) << entry.faction;
    }
}

TEST_F(FactionTypeChecksTest, SoundRatesAboveTheLimitAreReportedInTheirOwnMeasure) {
    // The wave files sit on both sides of the limit: 200000 passes and 200001 is reported. They
    // are measured in bytes per second, the ogg files in bits per second, against the same number,
    // so 256000 bits is a finding although it is only 32000 bytes.
    const struct {
        const char *file;
        const char *rateText;  // empty: no finding
    } cases[] = {
        {"rate_200000.wav", ""},
        {"nominal_128k.ogg", ""},
        {"rate_200001.wav", "[200001] bytes per second"},
        {"nominal_256k.ogg", "[256000] bits per second"},
    };
    int caseNumber = 0;
    for (const auto &entry : cases) {
        const std::string faction = "music" + std::to_string(caseNumber++);
        // The last three characters of the name, so "rate_200000.wav" gives "wav" and the copy
        // keeps the extension of its format.
        const std::string extension = std::string(entry.file).substr(std::string(entry.file).size() - 3);
        // write returns the path of the file, which the finding is expected to quote in full.
        const std::string musicFile = dir.write(factionFolder("tree", faction) + "music/theme." + extension,
                                                soundFixture(entry.file));
        Units units = baseUnits();
        const std::string soundFile = dir.write(factionFolder("tree", faction) + "units/worker/sounds/hi." + extension,
                                                soundFixture(entry.file));
        // This path is relative to the unit's folder, while the music path passed to load is
        // relative to the faction's folder. Both hold the same sound, so a file above the limit
        // gives two findings.
        units["worker"].selectionSounds = "<sound path=\"sounds/hi." + extension + "\"/>";
        const FactionType &loaded =
            load(faction, units, {}, "<music value=\"true\" path=\"music/theme." + extension + "\"/>");

        std::vector<std::string> expected;
        if (*entry.rateText != '\0') {
            // Everything after the first space is the measure: "[256000] bits per second" gives
            // "bits per second", which the message repeats after the limit.
            const std::string unit = std::string(entry.rateText).substr(std::string(entry.rateText).find(' ') + 1);
            // The faction's music is reported before the sounds of its units.
            expected.push_back("The Faction [" + faction + "] has the music [" + musicFile +
                               "]\nwhich has a bitrate of " + entry.rateText +
                               " which may cause some sound drivers to crash, please use a bitrate of 200000 " + unit +
                               " or less!");
            expected.push_back("The Unit [worker] in Faction [" + faction + "] has the sound [" + soundFile +
                               "]\nwhich has a bitrate of " + entry.rateText +
                               " which may cause some sound drivers to crash, please use a bitrate of 200000 " + unit +
                               " or less!");
        }
        EXPECT_EQ(expected, loaded.checkFactionContent()) << entry.file;
    }
}

TEST_F(FactionTypeChecksTest, ResourcesTheTechDoesNotHaveAreReported) {
    Units units = baseUnits();
    // Gold and food are both in the written tree, so the faction loads without trouble; they
    // become unknown only through the empty list handed to the check.
    units["worker"].costs = "<resource name=\"gold\" amount=\"5\"/>";
    units["worker"].skills += harvestSkill;
    units["worker"].commands += harvestCommand({"food", "gold"});
    units["hq"].stores = "<resource name=\"food\" amount=\"20\"/>";
    const FactionType &faction = load("resources", units);

    // Against a tech without any resource every reference is a finding.
    const std::vector<Zorvan::Game::ResourceType> techResources;
    // Units come in name order, the hq before the worker. Within the worker its cost comes before
    // its commands, and the harvested resources keep the order of the command, food and then gold.
    const std::vector<std::string> expected = {
        "The Unit [hq] in Faction [resources] has the stored resource [food]\nbut there are no such resources in this "
        "tech!",
        "The Unit [worker] in Faction [resources] has the resource req [gold]\nbut there are no such resources in "
        "this tech!",
        "The Unit [worker] in Faction [resources] has the command [harvest] which can harvest the resource [food]\nbut "
        "there are no such resources in this tech!",
        "The Unit [worker] in Faction [resources] has the command [harvest] which can harvest the resource [gold]\nbut "
        "there are no such resources in this tech!"};
    EXPECT_EQ(expected, faction.checkResourceReferences(techResources));
}

TEST_F(FactionTypeChecksTest, TheDumpListsUnitsAndUpgradeRequirements) {
    const FactionType &faction = load("dumped", baseUnits(), {"walls"});
    const std::string dump = faction.toString();
    // The parts for units and upgrades are taken from the types themselves, so the test fixes only
    // the frame around them: the headings, the counts, the index and the line breaks. A change to
    // a unit's own dump does not break it.
    const std::string head = "Faction Name: dumped\nUnit Type List count = 2\n" +
                             faction.getUnitType(0)->toString() + "\n" + faction.getUnitType(1)->toString() +
                             "\nUpgrade Type List count = 1\nindex: 0 " +
                             faction.getUpgradeType(0)->getReqDesc(false) + "\n";
    EXPECT_EQ(head, dump);
}

}  // namespace
