/*
 * Loads small tech trees, written as XML into a temporary folder, through the real loader and
 * checks what the worker's command elements turn into. Each test composes command elements as
 * text, writes the tree and any sound files, and only then builds a LoadedTree, because the load
 * runs in its constructor. One command list covers ten classes and is read back by position, so
 * its order and the indices in the checks belong together. The other tests cover the record of
 * loaded files, the error text for bad elements, and validation mode, where a bad command does not
 * stop the load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "command_type_test_tree.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/move_skill_type.h"
#include "types/build_command_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/harvest_command_type.h"
#include "types/morph_command_type.h"
#include "types/produce_command_type.h"
#include "types/repair_command_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"

using namespace CommandTest;
using namespace Zorvan::Game;
using testing::HasSubstr;

namespace {

// A PCM WAV file of four silent 8-bit mono samples at 8000 Hz.
std::string silentWav() {
    // WAV numbers are little-endian, lowest byte first: 8000 is 0x1f40 and comes out as 40 1f 00
    // 00.
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    // Unsigned 8-bit samples rest at 0x80, so silence is this value and not zero.
    const std::string samples(4, char(0x80));
    // The RIFF size counts all that follows it: 36 bytes of headers plus 4 samples gives 40. The
    // format fields are PCM, one channel, 8000 samples a second, 8000 bytes a second, 1 byte per
    // frame and 8 bits per sample; the byte rate is rate times channels times bytes per sample, so
    // a change to one of these needs the others changed too.
    return "RIFF" + u32(36 + samples.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) +
           u16(1) + u16(8) + "data" + u32(samples.size()) + samples;
}

// One entry in each list, both naming types that writeTree creates; the checks on the stop command
// expect exactly one requirement of each kind.
const std::string castleAndWalls =
    "<unit-requirements><unit name=\"castle\"/></unit-requirements>"
    "<upgrade-requirements><upgrade name=\"walls\"/></upgrade-requirements>";

// Positions are what the test reads back: 0 stop, 1 harvest_return, 2 attack, 3 build, 4 harvest,
// 5 repair, 6 produce, 7 upgrade, 8 morph, 9 switch_team. Insert a command in the middle and the
// indices and casts after it must move along. Some elements are odd on purpose: castle and gold
// are listed twice, max-load is negative, repair has no move skill and morph leaves out
// ignore-resource-requirements.
std::string everyCommand() {
    return command("stop", "stop", "<stop-skill value=\"stop_skill\"/>", castleAndWalls) +
           command("harvest_return", "ignored", "") +
           command("attack", "attack",
                   "<move-skill value=\"move_skill\"/><attack-skill value=\"attack_skill\"/>"
                   "<fog-of-war-skill value=\"fog_skill\" skill-attachments=\"attack_skill, move_skill\"/>") +
           command("build", "build",
                   "<move-skill value=\"move_skill\"/><build-skill value=\"build_skill\"/>"
                   "<buildings><building name=\"castle\"/><building name=\"castle\"/></buildings>"
                   "<start-sound enabled=\"true\"><sound-file path=\"sounds/start.wav\"/>"
                   "<sound-file path=\"/sounds/start2.wav\"/></start-sound>"
                   // Not read at all while disabled.
                   "<built-sound enabled=\"false\"><sound-file path=\"../../../Outside.wav\"/></built-sound>") +
           command("harvest", "harvest",
                   "<move-skill value=\"move_skill\"/><harvest-skill value=\"harvest_skill\"/>"
                   "<stop-loaded-skill value=\"stop_skill\"/><move-loaded-skill value=\"move_loaded\"/>"
                   "<harvested-resources><resource name=\"gold\"/><resource name=\"gold\"/></harvested-resources>"
                   "<max-load value=\"-4\"/><hits-per-unit value=\"0\"/>") +
           command("repair", "repair",
                   "<repair-skill value=\"repair_skill\"/><repaired-units><unit name=\"castle\"/></repaired-units>") +
           command("produce", "produce", "<produce-skill value=\"produce_skill\"/><produced-unit name=\"castle\"/>",
                   castleAndWalls) +
           command("upgrade", "upgrade",
                   "<upgrade-skill value=\"upgrade_skill\"/><produced-upgrade name=\"walls\"/>") +
           command("morph", "morph",
                   "<morph-skill value=\"morph_skill\"/><morph-unit name=\"castle\"/><discount value=\"25\"/>") +
           command("switch_team", "defect", "");
}

class CommandTypeLoadTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, since the settings and the data path must be
    // in place before a load asks for them.
    static void SetUpTestSuite() { useProjectLanguageFiles(); }

    // Needed before any load whose commands have enabled sounds. Both files go under the worker's
    // folder, which is where the loader looks for the paths in worker.xml.
    void writeSounds() const {
        dir.write(std::string(workerPath) + "sounds/start.wav", silentWav());
        dir.write(std::string(workerPath) + "sounds/start2.wav", silentWav());
    }

    // The load error of a worker with just these commands.
    std::string loadError(const std::string &commands) {
        writeTree(dir, commands);
        try {
            // Built only for the exception its constructor should throw; if the load succeeds, the
            // tree is dropped at once.
            LoadedTree tree(dir);
        } catch (const std::exception &error) {
            return error.what();
        }
        // A fatal ASSERT needs a function returning void, so this records the failure and goes on.
        // The empty string returned then also misses the expected text, and the caller prints the
        // commands concerned.
        ADD_FAILURE() << "the load did not fail";
        return std::string();
    }

    // Each test gets a fresh fixture and so its own folder, but repeated loadError calls within
    // one test write into the same one.
    ZorvanTest::TempDir dir;
};

TEST_F(CommandTypeLoadTest, EveryClassReadsItsElements) {
    writeTree(dir, everyCommand());
    writeSounds();
    // The type pointers below come out of this tree, so it has to live until the last check.
    const LoadedTree tree(dir);
    const UnitType *worker = tree.unit("worker");
    const UnitType *castle = tree.unit("castle");
    const UpgradeType *walls = tree.faction()->getUpgradeType("walls");
    // Fatal, because the checks below index up to 9 and cast by position.
    ASSERT_EQ(10, worker->getCommandTypeCount());

    // Ids are positions; the element-less emergency return keeps its own.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(i == 1 ? -10 : i, worker->getCommandType(i)->getId());
    }
    // The element was written with the name "ignored" and an image, yet the name stays empty: this
    // class does not take its head from the XML.
    const CommandType *emergency = worker->getCommandType(1);
    EXPECT_EQ("", emergency->getName(false));
    EXPECT_EQ(0, emergency->getUnitReqCount());

    const CommandType *stop = worker->getCommandType(0);
    EXPECT_EQ("stop", stop->getName(false));
    EXPECT_EQ(nullptr, stop->getImage());  // headless
    ASSERT_EQ(1, stop->getUnitReqCount());
    // Requirements point at the very type object the faction holds, so comparing addresses is
    // enough.
    EXPECT_EQ(castle, stop->getUnitReq(0));
    ASSERT_EQ(1, stop->getUpgradeReqCount());
    EXPECT_EQ(walls, stop->getUpgradeReq(0));

    // The cast is unchecked and relies on the position in everyCommand(); the same goes for the
    // casts below.
    const auto *attack = static_cast<const AttackCommandType *>(worker->getCommandType(2));
    EXPECT_EQ(worker->getSkillType("attack_skill", scAttack), attack->getAttackSkillType());
    EXPECT_EQ(worker->getSkillType("move_skill", scMove), attack->getMoveSkillType());
    EXPECT_EQ(worker->getSkillType("fog_skill", scFogOfWar), attack->getFogOfWarSkillType());
    // Attachment names are matched exactly: the blank after the comma stays.
    EXPECT_TRUE(attack->hasFogOfWarSkillAttachment("attack_skill"));
    EXPECT_TRUE(attack->hasFogOfWarSkillAttachment(" move_skill"));
    EXPECT_FALSE(attack->hasFogOfWarSkillAttachment("move_skill"));

    const auto *build = static_cast<const BuildCommandType *>(worker->getCommandType(3));
    // Castle is listed twice and counted twice: the list keeps duplicates, and index 1 is castle
    // again.
    EXPECT_EQ(2, build->getBuildingCount());
    EXPECT_EQ(castle, build->getBuilding(1));
    // One path starts with a slash and the other does not; both are found under the worker's
    // folder.
    EXPECT_EQ(2u, build->getStartSounds().getSounds().size());
    // The disabled element names a file outside the unit's folder, which would be refused if it
    // were read, as BadElementsFailTheLoad shows for enabled sounds.
    EXPECT_TRUE(build->getBuiltSounds().getSounds().empty());

    const auto *harvest = static_cast<const HarvestCommandType *>(worker->getCommandType(4));
    EXPECT_EQ(2, harvest->getHarvestedResourceCount());
    EXPECT_TRUE(harvest->canHarvest(tree.tree.getResourceType("gold")));
    EXPECT_FALSE(harvest->canHarvest(tree.tree.getResourceType("wood")));
    // Numbers are stored as written: -4 is not raised to zero, and zero hits per unit is accepted
    // by the load.
    EXPECT_EQ(-4, harvest->getMaxLoad());
    EXPECT_EQ(0, harvest->getHitsPerUnit());
    EXPECT_EQ(worker->getSkillType("move_loaded", scMove), harvest->getMoveLoadedSkillType());

    const auto *repair = static_cast<const RepairCommandType *>(worker->getCommandType(5));
    // A repair without a move-skill element loads and leaves a null pointer, whereas a move
    // command without one fails the load. Code using a repair's move skill must expect null.
    EXPECT_EQ(nullptr, repair->getMoveSkillType());
    EXPECT_TRUE(repair->isRepairableUnitType(castle));
    EXPECT_FALSE(repair->isRepairableUnitType(worker));

    const auto *produce = static_cast<const ProduceCommandType *>(worker->getCommandType(6));
    EXPECT_EQ(castle, produce->getProducedType());
    // The qualified call picks the base version instead of the override, giving the command's own
    // part. The full text is that part, a line break, then the requirements of the product.
    EXPECT_EQ(produce->RequirableType::getReqDesc(false) + "\n" + castle->getReqDesc(false),
              produce->getReqDesc(false));

    const auto *upgrade = static_cast<const UpgradeCommandType *>(worker->getCommandType(7));
    EXPECT_EQ(static_cast<const ProducibleType *>(walls), upgrade->getProducedType());
    // This command's requirement lists are empty, so its own part shrinks to its name before the
    // line break.
    EXPECT_EQ("upgrade\n" + walls->getReqDesc(false), upgrade->getReqDesc(false));

    const auto *morph = static_cast<const MorphCommandType *>(worker->getCommandType(8));
    EXPECT_EQ(castle, morph->getProducedType());
    EXPECT_EQ(25, morph->getDiscount());
    // The element is absent here, and absent means false; a value that is present has to be true
    // or false.
    EXPECT_FALSE(morph->getIgnoreResourceRequirements());

    // Only produce, upgrade and morph, at 6 to 8, name something they make; the classes listed
    // here answer null.
    for (int i : {0, 2, 3, 4, 5, 9}) {
        EXPECT_EQ(nullptr, worker->getCommandType(i)->getProducedType()) << i;
    }
}

// The list of loaded files is keyed by full path. Each entry pairs the file that named it with the
// path exactly as written there, so "/sounds/start2.wav" keeps its slash while its key is the
// resolved path.
TEST_F(CommandTypeLoadTest, LoadedFilesKeepThePathsAsWrittenUnderTheirFiles) {
    writeTree(dir, command("build", "build",
                           "<move-skill value=\"move_skill\"/><build-skill value=\"build_skill\"/><buildings/>"
                           "<start-sound enabled=\"true\"><sound-file path=\"/sounds/start2.wav\"/></start-sound>"
                           "<built-sound enabled=\"true\"><sound-file path=\"sounds/start.wav\"/></built-sound>"));
    writeSounds();
    const LoadedTree tree(dir);
    const std::string unitFile = dir.file(std::string(workerPath) + "worker.xml");
    const struct {
        std::string file;
        std::string written;
    } rows[] = {
        {dir.file(std::string(workerPath) + "images/c.tga"), "images/c.tga"},
        {dir.file(std::string(workerPath) + "sounds/start2.wav"), "/sounds/start2.wav"},
        {dir.file(std::string(workerPath) + "sounds/start.wav"), "sounds/start.wav"},
    };
    for (const auto &row : rows) {
        // Fatal, since at() throws for a missing key and back() needs at least one entry.
        ASSERT_EQ(1u, tree.loadedFiles.count(row.file)) << row.file;
        const auto &entries = tree.loadedFiles.at(row.file);
        ASSERT_FALSE(entries.empty());
        // A file can be named more than once: images/c.tga is both the worker's cancel image and
        // the command's image. Both references come from worker.xml with the same text, so the
        // last entry serves.
        EXPECT_EQ(unitFile, entries.back().first);
        EXPECT_EQ(row.written, entries.back().second);
    }
}

// The command with its image path replaced.
std::string withImage(std::string commandXml, const std::string &imagePath) {
    // Must match the image path that command() writes; if it is not found, replace() throws
    // out_of_range.
    const std::string written = "images/c.tga";
    return commandXml.replace(commandXml.find(written), written.size(), imagePath);
}

TEST_F(CommandTypeLoadTest, BadElementsFailTheLoad) {
    const std::string moveAndBuild =
        "<move-skill value=\"move_skill\"/><build-skill value=\"build_skill\"/><buildings/>";
    // Each row is meant to fail for one reason, so the rest of its command is kept valid. The
    // expected texts are fragments of the loader's messages, including the two blanks after
    // "children named".
    const struct {
        std::string commands;
        std::string message;
    } rows[] = {
        {command("attacks", "attack", ""), "Unknown class identifier: attacks"},
        {command("attack", "attack", "<move-skill value=\"move_skill\"/><attack-skill value=\"move_skill\"/>"),
         "Skill \"move_skill\" is not of class"},
        {command("move", "move", ""), "children named  \"move-skill\""},
        {command("stop", "Stop", "<stop-skill value=\"stop_skill\"/>"), "The string \"Stop\" contains a character"},
        {command("stop", "stop", "<stop-skill value=\"stop_skill\"/>",
                 "<unit-requirements><unit name=\"tower\"/></unit-requirements><upgrade-requirements/>"),
         "Unit type not found: [tower]"},
        {command("stop", "stop", "<stop-skill value=\"stop_skill\"/><fog-of-war-skill value=\"fog_skill\"/>"),
         "attribute named \"skill-attachments\""},
        {command("morph", "morph",
                 "<morph-skill value=\"morph_skill\"/><morph-unit name=\"castle\"/><discount value=\"0\"/>"
                 "<ignore-resource-requirements value=\"yes\"/>"),
         "Not a valid bool value (true or false): value: yes"},
        {command("harvest", "harvest",
                 "<move-skill value=\"move_skill\"/><harvest-skill value=\"harvest_skill\"/>"
                 "<stop-loaded-skill value=\"stop_skill\"/><move-loaded-skill value=\"move_loaded\"/>"
                 "<harvested-resources><resource name=\"gold\"/><unit name=\"gold\"/></harvested-resources>"
                 "<max-load value=\"1\"/><hits-per-unit value=\"1\"/>"),
         "children named  \"resource\""},
        // Content paths may not leave the unit's folder.
        {command("build", "build",
                 moveAndBuild + "<start-sound enabled=\"true\"><sound-file path=\"../castle/a.wav\"/></start-sound>"
                                "<built-sound enabled=\"false\"/>"),
         "Refused content file name [../castle/a.wav]"},
        {withImage(command("stop", "stop", "<stop-skill value=\"stop_skill\"/>"), "../../c.tga"),
         "Refused content file name [../../c.tga]"},
    };
    for (const auto &row : rows) {
        // The loader wraps an error in further text, so the fragment is searched for within the
        // message and not compared whole.
        const std::string message = loadError(row.commands);
        EXPECT_THAT(message, HasSubstr(row.message)) << row.commands;
    }
}

// The middle command lacks its move-skill. Its slot stays in the list as null, so the command
// after it keeps id 2, equal to its position. Code walking the commands of a tree loaded this way
// must check for null.
TEST_F(CommandTypeLoadTest, ValidationModeLeavesAnEmptyEntryForAFailedCommand) {
    writeTree(dir, command("stop", "stop", "<stop-skill value=\"stop_skill\"/>") + command("move", "move", "") +
                       command("switch_team", "defect", ""));
    const LoadedTree tree(dir, true);
    const UnitType *worker = tree.unit("worker");
    ASSERT_EQ(3, worker->getCommandTypeCount());
    EXPECT_EQ(0, worker->getCommandType(0)->getId());
    EXPECT_EQ(nullptr, worker->getCommandType(1));
    EXPECT_EQ(2, worker->getCommandType(2)->getId());
    // The lookup by id has to cope with the null entry at position 1 to reach this one.
    EXPECT_EQ(worker->getCommandType(2), worker->getCommandTypeById(2));
}

}  // namespace
