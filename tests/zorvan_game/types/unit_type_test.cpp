/*
 * Loads unit files and checks what the load stores: defaults, optional values, command numbering,
 * the record of files read, the checksums, and the errors for broken input. Each test edits the
 * base unit XML by text replacement and passes it either to loadUnit, which fills a UnitType, or
 * to loadError, which returns the message of a failed load. Expected armour and resource types
 * come from the same tech tree the load uses, so pointers can be compared directly. Validation
 * mode is the exception to failing at the first fault: it goes on past broken entries, and the
 * tests fix which lists then shrink and which keep an empty place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "type_instances/resource.h"
#include "types/armor_type.h"
#include "types/command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "unit_type_fixture.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;

namespace {

// A mono 8-bit PCM WAV file of 8000 samples a second with four samples.
std::string tinyWav() {
    // Builds the string from a list of chars so that zero bytes are kept. The number 16, for
    // example, becomes the bytes 10 00 00 00 in hex, lowest first, and a plain C string would end
    // after the first of them.
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    };
    auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
    // Unsigned 8-bit PCM has its middle level at 0x80, so the four samples are silence.
    const std::string samples(4, static_cast<char>(0x80));
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 4 samples gives 40. With one channel of one byte, the byte
    // rate equals the sample rate of 8000 and a frame takes 1 byte.
    return "RIFF" + le32(36 + static_cast<uint32_t>(samples.size())) + "WAVE" + "fmt " + le32(16) + le16(1) +
           le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8) + "data" +
           le32(static_cast<uint32_t>(samples.size())) + samples;
}

class UnitTypeLoadTest : public ZorvanTest::UnitTypeFixture {};

TEST_F(UnitTypeLoadTest, ValuesTheFileLeavesOutTakeTheirDefaults) {
    UnitType unitType;
    loadUnit(unitType, baseUnitXml());

    EXPECT_EQ(unitType.getName(), "soldier");
    EXPECT_EQ(unitType.getId(), 3);
    EXPECT_EQ(unitType.getSize(), 2);
    // Render size and build size for the computer player fall back to the unit size, just as
    // target height and burn height below fall back to the height of 3.
    EXPECT_EQ(unitType.getRenderSize(), 2);
    EXPECT_EQ(unitType.getAiBuildSize(), 2);
    EXPECT_EQ(unitType.getTargetHeight(), 3);
    EXPECT_EQ(unitType.getBurnHeight(), 3);
    EXPECT_EQ(unitType.getMaxHp(), 300);
    EXPECT_EQ(unitType.getHpRegeneration(), 2);
    // No start attributes: full hit points, no energy.
    EXPECT_EQ(unitType.getStartHpType(), svkPercentage);
    EXPECT_EQ(unitType.getStartHpPercentage(), 100);
    EXPECT_EQ(unitType.getStartEpType(), svkValue);
    EXPECT_EQ(unitType.getStartEpValue(), 0);
    EXPECT_EQ(unitType.getEpRegeneration(), 0);
    EXPECT_EQ(unitType.getArmorType(), techTree->getArmorType("plate"));
    EXPECT_EQ(unitType.getProductionTime(), 40);
    // Leaving the element out is a state of its own and not the same as false.
    EXPECT_EQ(unitType.getCountInVictoryConditions(), vcsNotSet);
    EXPECT_TRUE(unitType.getRotationAllowed());
    EXPECT_TRUE(unitType.isCommandable());
    EXPECT_FALSE(unitType.getUniformSelect());
    EXPECT_TRUE(unitType.getCountUnitDeathInStats());
    EXPECT_TRUE(unitType.getCountUnitProductionInStats());
    EXPECT_TRUE(unitType.getCountUnitKillInStats());
    EXPECT_TRUE(unitType.getCountKillForUnitUpgrade());
    EXPECT_EQ(unitType.getField(), fLand);
    EXPECT_FALSE(unitType.hasCellMap());
    // Without a healthbar element both sizes stay negative, which no real height or thickness
    // would be.
    EXPECT_EQ(unitType.getHealthBarHeight(), -100.0f);
    EXPECT_EQ(unitType.getHealthBarThickness(), -1.0f);
    ASSERT_EQ(unitType.getCostCount(), 1);
    EXPECT_EQ(unitType.getCost(0)->getType(), techTree->getResourceType("gold"));
    EXPECT_EQ(unitType.getCost(0)->getAmount(), 100);
    EXPECT_EQ(unitType.getSkillTypeCount(), 2);
    EXPECT_EQ(unitType.getFirstSkillTypeOfClass(scStop)->getName(), "stop_skill");
    EXPECT_EQ(unitType.getFirstSkillTypeOfClass(scDie)->getName(), "die_skill");
}

TEST_F(UnitTypeLoadTest, ReadsTheOptionalParameters) {
    std::string xml = baseUnitXml();
    // Target height gets its own value here while burn height is left out. Burn height then still
    // follows the height of 3 and not the target height of 7.
    xml = replaced(xml, "<height value=\"3\"/>",
                   "<count-in-victory-conditions value=\"true\"/><height value=\"3\"/>"
                   "<target-height value=\"7\"/>");
    // Giving a start value switches the hit points from the percentage default to a value. The
    // energy line below does the reverse with start-percentage, so both switches are covered.
    xml = replaced(xml, "<max-hp value=\"300\" regeneration=\"2\"/>",
                   "<max-hp value=\"300\" regeneration=\"2\" start-value=\"50\"/>");
    // An energy maximum other than 0 needs its regeneration attribute, which the base unit with 0
    // may leave out. The failure table has the case without it.
    xml = replaced(xml, "<max-ep value=\"0\"/>", "<max-ep value=\"80\" regeneration=\"4\" start-percentage=\"25\"/>");
    xml = replaced(xml, "<levels/>",
                   "<levels><level name=\"veteran\" kills=\"5\"/><level name=\"elite\" kills=\"12\"/></levels>");
    xml = replaced(xml, "<field value=\"land\"/>", "<field value=\"air\"/>");
    xml = replaced(xml, "<properties/>", "<properties><property value=\"rotated_climb\"/></properties>");
    // The option list is split at the bar and the blanks around each word are dropped, so the odd
    // spacing still gives both flags. Case does matter: Always with a capital is refused in the
    // failure table.
    xml = replaced(xml, "<light enabled=\"false\"/>",
                   "<healthbar><height value=\"4.5\"/><visible value=\" always |selected \"/></healthbar>"
                   "<light enabled=\"true\" red=\"1\" green=\"0.5\" blue=\"0\"/>");
    // The loot entry leaves out the faction percentage of the amount, which then reads as 0. Gold
    // is left out of the stores, and getStore gives 0 for it instead of an error.
    xml = replaced(xml, "<resources-stored/>",
                   "<resources-stored><resource name=\"wood\" amount=\"40\"/></resources-stored>"
                   "<resources-death><resource name=\"gold\" amount-value=\"10\" loss-faction-percent=\"3\""
                   " allow-negative=\"true\"/></resources-death>"
                   "<tags><tag value=\"mounted\"/><tag value=\"human\"/></tags>");
    // The first flag is switched on by the file, so the false result at the end of the test can
    // come only from the second flag overriding it.
    xml = replaced(xml, "<selection-sounds",
                   "<count-unit-kill-in-stats value=\"true\"/><count-kill-for-unit-upgrade value=\"false\"/>"
                   "<selection-sounds");
    UnitType unitType;
    loadUnit(unitType, xml);

    EXPECT_EQ(unitType.getCountInVictoryConditions(), vcsCounts);
    EXPECT_EQ(unitType.getTargetHeight(), 7);
    EXPECT_EQ(unitType.getBurnHeight(), 3);
    EXPECT_EQ(unitType.getStartHpType(), svkValue);
    EXPECT_EQ(unitType.getStartHpValue(), 50);
    EXPECT_EQ(unitType.getEpRegeneration(), 4);
    EXPECT_EQ(unitType.getStartEpType(), svkPercentage);
    EXPECT_EQ(unitType.getStartEpPercentage(), 25);
    ASSERT_EQ(unitType.getLevelCount(), 2);
    EXPECT_EQ(unitType.getLevel(1)->getName(), "elite");
    EXPECT_EQ(unitType.getLevel(1)->getKills(), 12);
    EXPECT_EQ(unitType.getField(), fAir);
    EXPECT_FALSE(unitType.getField(fLand));
    EXPECT_TRUE(unitType.getProperty(pRotatedClimb));
    EXPECT_FALSE(unitType.getProperty(pBurnable));
    EXPECT_EQ(unitType.getHealthBarHeight(), 4.5f);
    // The visible options are bits that combine, so the value is compared with both joined by a
    // bitwise or.
    EXPECT_EQ(unitType.getHealthBarVisible(), hbvAlways | hbvSelected);
    EXPECT_TRUE(unitType.getLight());
    EXPECT_EQ(unitType.getLightColor(), Shared::Graphics::Vec3f(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(unitType.getStore(techTree->getResourceType("wood")), 40);
    EXPECT_EQ(unitType.getStore(techTree->getResourceType("gold")), 0);
    ASSERT_EQ(unitType.getLootableResourceCount(), 1);
    const LootableResource *loot = unitType.getLootableResource(0);
    EXPECT_EQ(loot->getResourceType(), techTree->getResourceType("gold"));
    EXPECT_EQ(loot->getAmountValue(), 10);
    EXPECT_EQ(loot->getAmountFactionPercent(), 0);
    EXPECT_EQ(loot->getLossFactionPercent(), 3);
    EXPECT_TRUE(loot->isNegativeAllowed());
    EXPECT_TRUE(unitType.hasTag("mounted"));
    EXPECT_TRUE(unitType.hasTag("human"));
    // A kill that earns no experience does not count as a kill either.
    EXPECT_FALSE(unitType.getCountKillForUnitUpgrade());
    EXPECT_FALSE(unitType.getCountUnitKillInStats());
}

// One edit of the base unit: from is the text to replace, to is its broken form, and expected is a
// part of the resulting message. Some cases hold just a fragment, such as the one with the
// smallest int as size, which checks that the range test copes with that value.
struct LoadFailure {
    const char *from;
    const char *to;
    const char *expected;
};

// Each case breaks one thing of the base unit and names the text the load
// must fail with.
const LoadFailure loadFailures[] = {
    {"<size value=\"2\"/>", "<size value=\"0\"/>", "Unit size 0 is outside 1 to 64 in: "},
    {"<size value=\"2\"/>", "<size value=\"65\"/>", "Unit size 65 is outside 1 to 64 in: "},
    {"<size value=\"2\"/>", "<size value=\"-2147483648\"/>", "is outside 1 to 64"},
    {"regeneration=\"2\"/>", "regeneration=\"2\" start-value=\"1\" start-percentage=\"5\"/>",
     "Unit soldier has both start-value and start-percentage for HP"},
    {"<max-ep value=\"0\"/>", "<max-ep value=\"0\" start-value=\"1\" start-percentage=\"5\"/>",
     "Unit soldier has both start-value and start-percentage for EP"},
    {"<max-ep value=\"0\"/>", "<max-ep value=\"10\"/>", "regeneration"},
    {"<armor-type value=\"plate\"/>", "<armor-type value=\"cloth\"/>", "Armor Type not found: cloth"},
    {"<cellmap value=\"false\"/>",
     "<cellmap value=\"true\"><row value=\"01\"/><row value=\"1\"/></cellmap>",
     "Cellmap row has not the same length as unit size"},
    {"<fields><field value=\"land\"/></fields>", "<fields/>", "Unit has no field: "},
    {"<field value=\"land\"/>", "<field value=\"water\"/>", "Not a valid field: water: "},
    {"<properties/>", "<properties><property value=\"flying\"/></properties>", "Unknown property: flying"},
    {"<light enabled=\"false\"/>",
     "<healthbar><visible value=\"Always\"/></healthbar><light enabled=\"false\"/>",
     "Unknown Healthbar Visible Option: Always"},
    {"<resource name=\"gold\" amount=\"100\"/>", "<resource name=\"iron\" amount=\"100\"/>",
     "Resource Type not found: iron"},
    {"images/unit.bmp", "../unit.bmp", "unit.bmp"},
    // A placeholder may not take a content path out of the content folders.
    {"images/unit.bmp", "$HOME/.ssh/id_rsa", "Refused content file name ["},
    {"images/cancel.bmp", "~/.ssh/id_rsa", "Refused content file name ["},
    {"<type value=\"stop\"/>", "<type value=\"teleport\"/>", "Unknown class identifier: teleport"},
    {"<type value=\"stop\"/>", "<type value=\"move\"/>", "Every unit must have at least one stop skill: "},
    {"<type value=\"die\"/>", "<type value=\"stop\"/>", "Every unit must have at least one die skill: "},
};

TEST_F(UnitTypeLoadTest, ABrokenFileFailsWithAMessageNamingItAndTheFault) {
    // Starting from a fresh base unit in every round keeps the faults apart, so a message can be
    // traced to a single edit.
    for (const LoadFailure &failure : loadFailures) {
        const std::string message = loadError(replaced(baseUnitXml(), failure.from, failure.to));
        // The message must open with the path of the unit file, and the cause may stand anywhere
        // after it. A load that raised no error cannot pass, since an empty message lacks this
        // opening.
        EXPECT_EQ(message.rfind("Error loading UnitType: " + unitFile() + "\nMessage: ", 0), 0u)
            << failure.to << "\n" << message;
        EXPECT_NE(message.find(failure.expected), std::string::npos) << failure.to << "\n" << message;
    }
}

TEST_F(UnitTypeLoadTest, ACellMapRowSetsEveryCellButTheZeros) {
    // The four rows have to be four characters long to match the new size. The x in the last row
    // stands for any character other than 0 and counts as a set cell.
    std::string xml = replaced(baseUnitXml(), "<size value=\"2\"/>", "<size value=\"4\"/>");
    xml = replaced(xml, "<cellmap value=\"false\"/>",
                   "<cellmap value=\"true\"><row value=\"0000\"/><row value=\"0110\"/><row value=\"0000\"/>"
                   "<row value=\"0x00\"/></cellmap>");
    UnitType unitType;
    loadUnit(unitType, xml);

    ASSERT_TRUE(unitType.hasCellMap());
    EXPECT_FALSE(unitType.getAllowEmptyCellMap());
    // The total of 3 together with the three cells named below rules out any further set cell.
    // They are columns 1 and 2 of row 1 and column 1 of row 3, read at facing 0, which does not
    // turn the map.
    int setCells = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            setCells += unitType.getCellMapCell(x, y, 0) ? 1 : 0;
        }
    }
    EXPECT_EQ(setCells, 3);
    EXPECT_TRUE(unitType.getCellMapCell(1, 1, 0));
    EXPECT_TRUE(unitType.getCellMapCell(2, 1, 0));
    EXPECT_TRUE(unitType.getCellMapCell(1, 3, 0));
}

TEST_F(UnitTypeLoadTest, TheLastAmountOfARepeatedResourceWinsAndListsAreInNameOrder) {
    // Wood stands before gold in the file, so finding gold at index 0 proves that the order comes
    // from the names. Gold is given as 5 and then 7, and the later amount replaces the earlier one
    // instead of adding up to 12.
    std::string xml = replaced(baseUnitXml(), "<resource name=\"gold\" amount=\"100\"/>",
                               "<resource name=\"wood\" amount=\"1\"/><resource name=\"gold\" amount=\"5\"/>"
                               "<resource name=\"gold\" amount=\"7\"/>");
    UnitType unitType;
    // The warning about the duplicate goes to standard output, so capture has to start before the
    // load and end right after it.
    testing::internal::CaptureStdout();
    loadUnit(unitType, xml);
    const std::string output = testing::internal::GetCapturedStdout();

    ASSERT_EQ(unitType.getCostCount(), 2);
    EXPECT_EQ(unitType.getCost(0)->getType(), techTree->getResourceType("gold"));
    EXPECT_EQ(unitType.getCost(0)->getAmount(), 7);
    EXPECT_EQ(unitType.getCost(1)->getType(), techTree->getResourceType("wood"));
    EXPECT_NE(output.find("WARNING, unit type [soldier] has one or more duplicate resource requirements\n"),
              std::string::npos)
        << output;
}

// Costs and stores close up; a failed skill or command leaves an empty entry so
// that ids stay the file positions.
TEST_F(UnitTypeLoadTest, ValidationModePassesOverAFailedCostStoreSkillOrCommand) {
    // Iron is no resource of the tech tree and stands before gold. With the failed cost left out,
    // gold moves up to index 0 and the count is 1. The unknown aaa before wood does the same for
    // the stores.
    std::string xml = replaced(baseUnitXml(), "<resource name=\"gold\" amount=\"100\"/>",
                               "<resource name=\"iron\" amount=\"3\"/><resource name=\"gold\" amount=\"100\"/>");
    xml = replaced(xml, "<resources-stored/>",
                   "<resources-stored><resource name=\"aaa\" amount=\"1\"/><resource name=\"wood\" amount=\"9\"/>"
                   "</resources-stored>");
    // The broken skill is added last, behind the two of the base unit, so its empty entry is at
    // index 2.
    xml = replaced(xml, "</skills>", "<skill><type value=\"teleport\"/><name value=\"t\"/></skill></skills>");
    // The broken command comes first on purpose. If the list closed up, the good one would move to
    // index 0 and get the wrong id.
    xml = replaced(xml, "<commands/>",
                   "<commands><command><type value=\"warp\"/></command>"
                   "<command><type value=\"stop\"/><name value=\"halt\"/><image path=\"images/c.bmp\"/>"
                   "<unit-requirements/><upgrade-requirements/><stop-skill value=\"stop_skill\"/></command>"
                   "</commands>");
    // The same text must fail in normal mode. Otherwise the load below would prove nothing about
    // validation mode.
    ASSERT_NE(loadError(xml, false), "");

    UnitType unitType;
    loadUnit(unitType, xml, true);
    ASSERT_EQ(unitType.getCostCount(), 1);
    EXPECT_EQ(unitType.getCost(0)->getType(), techTree->getResourceType("gold"));
    ASSERT_EQ(unitType.getStoredResourceCount(), 1);
    EXPECT_EQ(unitType.getStoredResource(0)->getType(), techTree->getResourceType("wood"));
    ASSERT_EQ(unitType.getSkillTypeCount(), 3);
    // Code that walks the skills or commands of a type loaded in validation mode must expect null
    // entries. The count includes them: 3 skills here, of which 2 are usable.
    EXPECT_EQ(unitType.getSkillType(2), nullptr);
    EXPECT_EQ(unitType.getFirstSkillTypeOfClass(scStop), unitType.getSkillType(0));
    ASSERT_EQ(unitType.getCommandTypeCount(), 2);
    EXPECT_EQ(unitType.getCommandType(0), nullptr);
    // The command keeps the id of its place in the file, and the lookups pass
    // over the empty entry.
    ASSERT_NE(unitType.getCommandType(1), nullptr);
    EXPECT_EQ(unitType.getCommandType(1)->getId(), 1);
    EXPECT_EQ(unitType.getCommandTypeById(1), unitType.getCommandType(1));
    EXPECT_EQ(unitType.getCommandTypeById(0), nullptr);
    EXPECT_EQ(unitType.getFirstCommandTypeOfClass(ccStop), unitType.getCommandType(1));
    EXPECT_EQ(unitType.getFirstAttackCommand(fLand), nullptr);
    EXPECT_EQ(unitType.getFirstRepairCommand(&unitType), nullptr);
    // The failed skill left no name behind, so looking for t ends in the same kind of error as any
    // unknown name.
    EXPECT_THROW(unitType.getSkillType("t", scStop), talvor_runtime_error);
    // The command list does hold a null at index 0, so a plain search for the pointer would find
    // it. Null still must not count as a command of the unit.
    EXPECT_FALSE(unitType.hasCommandType(nullptr));
    // The dump and the list description have to step over the empty entry without reading through
    // it. The dump still reports both places.
    EXPECT_NE(unitType.toString().find(" commandTypes: [2]"), std::string::npos);
    EXPECT_NE(unitType.getCommandTypeListDesc().find("id = 1"), std::string::npos);
}

TEST_F(UnitTypeLoadTest, CommandsAreNumberedInFileOrderAndTheFirstOfAClassWins) {
    // The three commands are identical in class, name and skill, so only their place in the file
    // tells them apart. They are neither merged nor refused.
    const std::string stopCommand = "<command><type value=\"stop\"/><name value=\"halt\"/><image path=\"c.bmp\"/>"
                                    "<unit-requirements/><upgrade-requirements/><stop-skill value=\"stop_skill\"/>"
                                    "</command>";
    std::string xml = replaced(baseUnitXml(), "<commands/>",
                               "<commands>" + stopCommand + stopCommand + stopCommand + "</commands>");
    xml = replaced(xml, "</skills>", "<skill><type value=\"stop\"/><name value=\"rest\"/></skill></skills>");
    UnitType unitType;
    loadUnit(unitType, xml);

    ASSERT_EQ(unitType.getCommandTypeCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(unitType.getCommandType(i)->getId(), i);
    }
    // With several candidates the earliest in the file wins, for commands and for skills alike.
    // The added skill rest comes after stop_skill and is passed over.
    EXPECT_EQ(unitType.getFirstCommandTypeOfClass(ccStop), unitType.getCommandType(0));
    EXPECT_EQ(unitType.getFirstSkillTypeOfClass(scStop)->getName(), "stop_skill");
}

TEST_F(UnitTypeLoadTest, RecordsEveryFileItReadsAndAddsItsFileToBothChecksums) {
    // An enabled meeting point and enabled selection sounds bring in further files, which the base
    // unit does not need.
    std::string xml = replaced(baseUnitXml(), "<meeting-point value=\"false\"/>",
                               "<meeting-point value=\"true\" image-path=\"images/flag.bmp\"/>");
    xml = replaced(xml, "<selection-sounds enabled=\"false\"/>",
                   "<selection-sounds enabled=\"true\"><sound path=\"sounds/yes.wav\"/>"
                   "<sound path=\"sounds/ready.wav\"/></selection-sounds>");
    // The sound files have to exist before the load, so they are written first.
    units.write("units/soldier/sounds/yes.wav", tinyWav());
    units.write("units/soldier/sounds/ready.wav", tinyWav());
    UnitType unitType;
    loadUnit(unitType, xml);

    const std::string folder = units.path() + "units/soldier/";
    // The path of a file that was read, who asked for it, and how it was written there. The unit
    // file itself is entered under its folder for both, whereas images and sounds name the unit
    // file and the relative path from the XML.
    struct Expected {
        std::string file;
        std::string referrer;
        std::string written;
    };
    const Expected expected[] = {
        {unitFile(), units.path() + "units/soldier", units.path() + "units/soldier"},
        {folder + "images/unit.bmp", unitFile(), "images/unit.bmp"},
        {folder + "images/cancel.bmp", unitFile(), "images/cancel.bmp"},
        {folder + "images/flag.bmp", unitFile(), "images/flag.bmp"},
        {folder + "sounds/ready.wav", unitFile(), "sounds/ready.wav"},
    };
    for (const Expected &entry : expected) {
        // The count is checked first because the index operator of a map would add an empty entry
        // for a path that was not recorded.
        ASSERT_EQ(loadedFiles.count(entry.file), 1u) << entry.file;
        ASSERT_EQ(loadedFiles[entry.file].size(), 1u) << entry.file;
        EXPECT_EQ(loadedFiles[entry.file][0].first, entry.referrer);
        EXPECT_EQ(loadedFiles[entry.file][0].second, entry.written);
    }
    EXPECT_TRUE(unitType.hasMeetingPoint());
    // Without a display no image object is made, yet the flag image is in the list of loaded
    // files. The null pointer therefore does not mean that the unit lacks a meeting point image.
    EXPECT_EQ(unitType.getMeetingPointImage(), nullptr);  // headless
    ASSERT_EQ(unitType.getSelectionSounds().getSounds().size(), 2u);

    // A checksum fed with the unit file alone must match both sums, so images and sounds are
    // recorded as loaded but do not enter them. The same type from the same XML gives the same
    // sums even if its pictures differ.
    Shared::Util::Checksum justTheFile;
    justTheFile.addFile(unitFile());
    EXPECT_EQ(checksum.getSum(), justTheFile.getSum());
    EXPECT_EQ(treeChecksum.getSum(), justTheFile.getSum());
}

}  // namespace
