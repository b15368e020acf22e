// Factions written to a saved game and read back: the "Faction" node
// survives a save, a load and a second save unchanged, the restored faction
// plays on as it was, the saved file is well-formed XML, and damaged nodes
// fail with a clear error. Also the switch-team votes and the text dump.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../shared_lib/graphics/program_run.h"
#include "fixture_match.h"
#include "platform/sdl/thread.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "types/faction_personality_type.h"
#include "types/skill_type.h"
#include "types/upgrade_type.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"
#include "xml_node_text.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using ZorvanTest::errorOf;
using ZorvanTest::xmlNodeText;

namespace {

// Saves factions to XML nodes, restores them into a new match and compares text, checksums and
// behaviour. playAWhile fills both factions with varied state, saveWorld writes them under a world
// node, and loadWorld throws the match away and rebuilds it from such a node; roundTrip loads and
// then saves again. After a load northFaction and southFaction name the restored factions, so
// whatever a test wants to compare from the old match has to be read beforehand. Damage is done to
// the node tree between save and load.
class FactionSaveGameTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        // Paths are planned on the main thread only.
        Shared::Platform::setMainThreadId();
        FixtureMatch::SetUp();
    }

    // The northmen in many states: units idle, moving, fighting and being
    // built, upgrades under way and done, resources spent, both resource
    // caches, generator draws, locked unit types and both unit lists.
    void playAWhile() {
        match->world.setFrameCount(17);
        born(1, unitType(north, "castle"), northFaction, Vec2i(1, 1));
        born(2, unitType(north, "worker"), northFaction, Vec2i(8, 3));
        Unit *mover = born(3, unitType(north, "worker"), northFaction, Vec2i(3, 9));
        // An order, a move skill and a path step together: the mover is saved in the middle of its
        // walk.
        ASSERT_EQ(crSuccess, mover->giveCommand(new Command(command(mover->getType(), "move"), Vec2i(12, 9))).code);
        mover->setCurrSkill(scMove);
        mover->getPath()->add(Vec2i(4, 9));
        Unit *knight = born(4, unitType(north, "knight"), northFaction, Vec2i(10, 12));
        Unit *peasant = born(100000, unitType(south, "peasant"), southFaction, Vec2i(12, 12));
        ASSERT_EQ(crSuccess, knight->giveCommand(new Command(command(knight->getType(), "attack"), peasant)).code);
        knight->setCurrSkill(scAttack);
        // The updates run the attack on, so the knight is saved in mid-fight and not in the state
        // it was just set to.
        for (int i = 0; i < 3; ++i) knight->update();
        peasant->decHp(20);
        Unit *fallen = born(100001, unitType(south, "peasant"), southFaction, Vec2i(14, 3));
        fallen->decHp(1000);
        fallen->kill();

        northFaction->incResourceAmount(resource("gold"), -120);
        northFaction->startUpgrade(north->getUpgradeType("sharp_arrows"));
        northFaction->startUpgrade(north->getUpgradeType("thick_walls"));
        // Only thick_walls is finished, so the save holds one upgrade done and one still running,
        // and the round trip asks after both.
        northFaction->finishUpgrade(north->getUpgradeType("thick_walls"));
        northFaction->addResourceTargetToCache(Vec2i(5, 6));
        northFaction->addResourceTargetToCache(Vec2i(7, 2));
        // The look with true counts as another use, so (5, 6) stands at 2 and its restored count
        // can be told from a fresh entry's 1.
        northFaction->isResourceTargetInCache(Vec2i(5, 6), true);
        // Gives the list of scanned positions an entry, which one of the damage cases needs to
        // have something to damage.
        northFaction->addCloseResourceTargetsToCache(Vec2i(2, 13));
        // The draws move the generator away from its starting state, so a load that did not
        // restore it would give another next number.
        for (int i = 0; i < 5; ++i) northFaction->getRandom()->randRange(0, 1000);
        // Two locked types make two lockedUnitList nodes, a count that the test of allies and
        // votes relies on.
        northFaction->setLockedUnit(unitType(north, "knight"), true);
        northFaction->setLockedUnit(unitType(north, "archer"), true);
        northFaction->addUnitToPathfindingList(3);
        northFaction->setAllowSharedTeamUnits(true);
        northFaction->setPersonalityType(fptObserver);
        southFaction->getRandom()->randRange(0, 1000);
    }

    // Each faction appends its own "Faction" child in index order, so child 0 is the northmen and
    // child 1 the southmen.
    std::unique_ptr<XmlNode> saveWorld() const {
        std::unique_ptr<XmlNode> world(new XmlNode("World"));
        for (int f = 0; f < match->world.getFactionCount(); ++f) {
            match->world.getFaction(f)->saveGame(world.get());
        }
        return world;
    }

    // A new match whose two factions are restored from the world node, as
    // the world sets factions up: every faction exists before any is read.
    void loadWorld(const XmlNode *worldNode) {
        // The old match goes first, and pointers to its factions and units must not be used after
        // this; the fixture's two faction pointers are taken anew below.
        match.reset();
        // The map has 8 by 8 surface cells, each two cells wide and deep, so cell positions run
        // from 0 to 15.
        match.reset(new ZorvanTest::LiveMatch(8, 8));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(0);
        northFaction = match->world.addFaction();
        southFaction = match->world.addFaction();
        northFaction->init(north, ctHuman, tree.get(), &match->world, 0, 0, 0, true, true, worldNode, false);
        // The southmen are set up as a computer player although they were saved as human: the
        // saved control has to win over this one.
        southFaction->init(south, ctCpu, tree.get(), &match->world, 1, 1, 1, false, true, worldNode, false);
    }

    // Gives the second save, to be compared with the first; the fixture's match is the restored
    // one from then on.
    std::unique_ptr<XmlNode> roundTrip(const XmlNode *worldNode) {
        loadWorld(worldNode);
        return saveWorld();
    }
};

TEST_F(FactionSaveGameTest, SaveLoadSaveGivesTheSameFactionNodes) {
    playAWhile();
    // The checksum, the dump and the next draw are taken now, since the round trip destroys the
    // faction they come from.
    const uint32_t crc = northFaction->getCRC().getSum();
    const std::string dump = northFaction->toString(true);
    // Drawn from a copy: a draw on the faction's own generator would go into the save, and the
    // restored faction would then give the number after this one.
    const int nextDraw = Shared::Util::RandomGen(*northFaction->getRandom()).randRange(0, 1000000);
    const std::unique_ptr<XmlNode> first = saveWorld();
    const std::unique_ptr<XmlNode> second = roundTrip(first.get());
    // A field that the load drops or changes shows up as different text in the second save.
    EXPECT_EQ(xmlNodeText(first.get()), xmlNodeText(second.get()));

    // The restored faction plays on as it was.
    EXPECT_EQ(crc, northFaction->getCRC().getSum());
    EXPECT_EQ(dump, northFaction->toString(true));
    EXPECT_EQ(380, amount(northFaction, "gold"));
    // This draw moves the real generator on, so it comes after the saves, the checksum and the
    // dump have been compared.
    EXPECT_EQ(nextDraw, northFaction->getRandom()->randRange(0, 1000000));
    EXPECT_EQ(2, northFaction->getResourceTargetUseCount(Vec2i(5, 6)));
    EXPECT_TRUE(northFaction->getUpgradeManager()->isUpgraded(north->getUpgradeType("thick_walls")));
    EXPECT_TRUE(northFaction->getUpgradeManager()->isUpgrading(north->getUpgradeType("sharp_arrows")));
    EXPECT_FALSE(northFaction->reqsOk(unitType(north, "knight"))) << "still locked";
    EXPECT_TRUE(northFaction->isUnitMoving(3));
    EXPECT_FALSE(northFaction->isUnitMoving(2));
    EXPECT_TRUE(northFaction->getAllowSharedTeamUnits());
    EXPECT_EQ(fptObserver, northFaction->getPersonalityType());
    // The castle, two workers and the knight; the two peasants belong to the southmen.
    EXPECT_EQ(4, northFaction->getUnitCount());
    EXPECT_EQ(ctHuman, southFaction->getControlType()) << "the saved control replaces the set-up's";
    EXPECT_EQ(0, northFaction->getAllyCount());
}

// A tree listed in another order on another machine: the file names the
// type of each record.
TEST_F(FactionSaveGameTest, ResourcesSavedInAnotherOrderComeBackToTheirTypes) {
    playAWhile();
    const std::unique_ptr<XmlNode> saved = saveWorld();
    const std::string before = xmlNodeText(saved.get());
    // Resources are written in two lists, one directly under the faction and one under its Store,
    // and both are turned round.
    for (XmlNode *list : {saved->getChild("Faction", 0), saved->getChild("Faction", 0)->getChild("Store")}) {
        const std::vector<XmlNode *> records = list->getChildList("Resource");
        ASSERT_GE(records.size(), 2u);
        for (const char *name : {"amount", "type", "pos", "balance"}) {
            // The old values are all read before the first is written, or the second half would
            // take values already changed. In a list of five the first record gets the fifth's
            // values and the third keeps its own; doing so for each of the four attributes
            // reverses whole records.
            std::vector<std::string> values;
            for (const XmlNode *record : records) values.push_back(record->getAttribute(name)->getValue());
            for (std::size_t i = 0; i < records.size(); ++i) {
                records[i]->getAttribute(name)->setValue(values[values.size() - 1 - i]);
            }
        }
    }
    // Guards the test itself: had the reversal changed nothing, the load would prove nothing.
    ASSERT_NE(before, xmlNodeText(saved.get()));
    loadWorld(saved.get());
    EXPECT_EQ(380, amount(northFaction, "gold"));
    // The new save is in the usual order again, so it equals the text from before the reversal.
    EXPECT_EQ(before, xmlNodeText(saveWorld().get()));
}

TEST_F(FactionSaveGameTest, AlliesAndSwitchTeamVotesComeBack) {
    playAWhile();
    northFaction->setCurrentSwitchTeamVoteFactionIndex(1);
    // The values are the asking faction, its old team, its new team, whether the vote was
    // answered, and the answer. This one is open; the next is answered with yes.
    northFaction->setSwitchTeamVote(SwitchTeamVote{1, 1, 0, false, false});
    northFaction->setSwitchTeamVote(SwitchTeamVote{3, 2, 0, true, true});
    std::unique_ptr<XmlNode> saved = saveWorld();
    XmlNode *northNode = saved->getChild("Faction", 0);
    EXPECT_EQ("1", northNode->getAttribute("currentSwitchTeamVoteFactionIndex")->getValue());
    // The set-up leaves the northmen without allies, so one is written into the node by hand;
    // index 1 is the southmen.
    northNode->addChild("Ally")->addAttribute("allyFactionIndex", "1");
    // With the nodes for the knight and the archer gone the load has no locks to restore, so the
    // knight is allowed again below.
    ASSERT_EQ(2, northNode->removeChildren("lockedUnitList"));

    loadWorld(saved.get());
    EXPECT_EQ(1, northFaction->getAllyCount());
    EXPECT_EQ(southFaction, northFaction->getAlly(0));
    EXPECT_EQ(1, northFaction->getCurrentSwitchTeamVoteFactionIndex());
    const SwitchTeamVote *open = northFaction->getFirstOpenSwitchTeamVote();
    ASSERT_NE(nullptr, open) << "an open vote is answered after the load";
    EXPECT_EQ(1, open->factionIndex);
    EXPECT_EQ(1, open->oldTeam);
    EXPECT_EQ(0, open->newTeam);
    // An answered vote is passed over by getFirstOpenSwitchTeamVote and has to be looked up by its
    // asking faction.
    const SwitchTeamVote *answered = northFaction->getSwitchTeamVote(3);
    ASSERT_NE(nullptr, answered);
    EXPECT_TRUE(answered->voted && answered->allowSwitchTeam);
    EXPECT_EQ(2, answered->oldTeam);
    EXPECT_TRUE(northFaction->reqsOk(unitType(north, "knight")));
    const std::unique_ptr<XmlNode> again = saveWorld();
    const XmlNode *ally = again->getChild("Faction", 0)->getChild("Ally");
    EXPECT_EQ("1", ally->getAttribute("allyFactionIndex")->getValue());
    EXPECT_NE(std::string::npos, northFaction->toString().find("Allies = 1\nindex = 0 name: southmen factionindex = 1\n"));

    // A game saved before the votes travelled with it has none open.
    ASSERT_EQ(2, again->getChild("Faction", 0)->removeChildren("switchTeamVotes"));
    loadWorld(again.get());
    EXPECT_EQ(nullptr, northFaction->getFirstOpenSwitchTeamVote());
    EXPECT_EQ(nullptr, northFaction->getSwitchTeamVote(3));
}

TEST_F(FactionSaveGameTest, TheSavedFileIsWellFormedAndReadsBackTheSame) {
    playAWhile();
    Shared::Xml::XmlTree file;
    file.init("World");
    for (int f = 0; f < match->world.getFactionCount(); ++f) {
        match->world.getFaction(f)->saveGame(file.getRootNode());
    }
    const std::string path = root.file("saved.xml");
    file.save(path);
    // xmllint has to be installed on the machine; with --noout it parses without printing the
    // tree, and exit status 0 means that the file is well-formed.
    EXPECT_EQ(0, ZorvanTest::runProgram({"xmllint", "--noout", path}).exitStatus);

    Shared::Xml::XmlTree read;
    read.load(path);
    // The factions are restored from the file as read and not from the tree in memory, so anything
    // lost in writing or parsing shows in the comparison.
    const std::unique_ptr<XmlNode> again = roundTrip(read.getRootNode());
    EXPECT_EQ(xmlNodeText(file.getRootNode()), xmlNodeText(again.get()));
}

TEST_F(FactionSaveGameTest, DamagedNodesFailWithAClearError) {
    struct Case {
        const char *what;
        // Changes the saved node of the northmen before it is loaded.
        std::function<void(XmlNode *faction)> damage;
        // A part of the expected message, looked for anywhere in it, so a case can ask for the
        // whole sentence or just for the bad value.
        const char *error;
    };
    // Sets an attribute on the first child of that name, or on the faction node itself when the
    // name is empty. Both child and attribute must exist, so playAWhile has to leave at least one
    // node of each kind that is damaged this way.
    const auto setAttribute = [](const char *child, const char *name, const char *value) {
        // Captures by value because the returned function runs after setAttribute's parameters are
        // gone. The copied pointers stay valid, as the cases pass string literals.
        return [=](XmlNode *faction) {
            XmlNode *node = child[0] == '\0' ? faction : faction->getChild(child);
            node->getAttribute(name)->setValue(value);
        };
    };
    const auto addAlly = [](const char *index) {
        return [=](XmlNode *faction) { faction->addChild("Ally")->addAttribute("allyFactionIndex", index); };
    };
    // Several values lie just outside what is valid: -1 and 714025 enclose the generator's states.
    // An x of 40 is well off a map whose cells end at 15. The scanned position "x [4]" lacks its
    // second number, and the error has to quote it.
    const Case cases[] = {
        {"ally past the factions", addAlly("9"),
         "Saved faction ally is no faction of the match: allyFactionIndex = 9, factions = 2"},
        {"negative ally", addAlly("-1"), "allyFactionIndex = -1"},
        {"ally not a number", addAlly("one"), "one"},
        {"control out of range", setAttribute("", "control", "12"), "Saved faction control out of range: 12"},
        {"team out of range", setAttribute("", "teamIndex", "9"), "Saved faction teamIndex out of range: 9"},
        {"negative team", setAttribute("", "teamIndex", "-1"), "Saved faction teamIndex out of range: -1"},
        {"start location out of range", setAttribute("", "startLocationIndex", "8"),
         "Saved faction startLocationIndex out of range: 8"},
        {"personality out of range", setAttribute("", "overridePersonalityType", "3"),
         "Saved faction overridePersonalityType out of range: 3"},
        {"generator state -1", setAttribute("", "random", "-1"),
         "Saved faction random generator state out of range: -1"},
        {"generator state past the modulus", setAttribute("", "random", "714025"),
         "Saved faction random generator state out of range: 714025"},
        {"resource of another type", setAttribute("Resource", "type", "stone"), "Saved faction holds no resource of type"},
        {"unknown store type", [](XmlNode *f) { f->getChild("Store")->getChild("Resource")->getAttribute("type")->setValue("mithril"); },
         "Resource Type not found"},
        {"no store", [](XmlNode *f) { f->removeChildren("Store"); }, "Store"},
        {"cached position off the map", setAttribute("cacheResourceTargetList", "key", "x [40] y [3]"),
         "Saved faction cache position is off the map: x [40] y [3]"},
        {"scanned position not a position", setAttribute("cachedCloseResourceTargetLookupList", "key", "x [4]"),
         "x [4]"},
        {"unknown locked unit type", setAttribute("lockedUnitList", "value", "dragon"), "Unit type not found: [dragon]"},
        {"unknown unit type", setAttribute("Unit", "type", "dragon"), "Unit type not found: [dragon]"},
        {"vote of a faction past the players",
         [](XmlNode *f) {
             XmlNode *vote = f->addChild("switchTeamVotes");
             // The other attributes are present and zero, so the faction index 8 is what the load
             // objects to and not a missing attribute.
             for (const char *name : {"oldTeam", "newTeam", "voted", "allowSwitchTeam"}) vote->addAttribute(name, "0");
             vote->addAttribute("factionIndex", "8");
         },
         "Saved faction factionIndex out of range: 8"},
        {"current vote past the players", setAttribute("", "currentSwitchTeamVoteFactionIndex", "8"),
         "Saved faction currentSwitchTeamVoteFactionIndex out of range: 8"},
        {"unknown upgrade", [](XmlNode *f) { f->getChild("UpgradeManager")->getChild("Upgrade")->getAttribute("type")->setValue("magic"); },
         "magic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ended in a failed load that left its match partly set up, so each case
        // starts from a new one.
        startMatch();
        playAWhile();
        std::unique_ptr<XmlNode> saved = saveWorld();
        c.damage(saved->getChild("Faction", 0));
        const std::string error = errorOf([&] { loadWorld(saved.get()); });
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST_F(FactionSaveGameTest, AWorldWithoutTheFactionsNodeLeavesTheSetUp) {
    const XmlNode empty("World");
    // The world node has no "Faction" child, but a node is given all the same, so the factions
    // count as restored and get no starting resources.
    loadWorld(&empty);
    EXPECT_EQ(0, northFaction->getUnitCount());
    EXPECT_EQ(0, amount(northFaction, "gold")) << "a restored faction takes no starting resources";
    EXPECT_EQ(tree->getResourceType(0), northFaction->getResource(0)->getType()) << "its records still name their types";
}

TEST_F(FactionSaveGameTest, OpenVotesAreAnsweredInOrderOfTheAskingFaction) {
    // Faction 5 asks before faction 3, yet 3 is answered first: the order follows the index of the
    // asking faction, not the time of asking.
    northFaction->setSwitchTeamVote(SwitchTeamVote{5, 2, 0, false, false});
    northFaction->setSwitchTeamVote(SwitchTeamVote{3, 1, 0, false, false});
    // The same faction asks again, so this replaces its earlier vote. allowSwitchTeam is true but
    // voted is false, and the vote still counts as open.
    northFaction->setSwitchTeamVote(SwitchTeamVote{3, 1, 0, false, true});
    EXPECT_EQ(3, northFaction->getFirstOpenSwitchTeamVote()->factionIndex);
    EXPECT_TRUE(northFaction->getSwitchTeamVote(3)->allowSwitchTeam) << "the later vote replaced the first";
    // getSwitchTeamVote gives the stored vote itself and not a copy, so setting voted closes it
    // and the next search reaches faction 5.
    northFaction->getSwitchTeamVote(3)->voted = true;
    EXPECT_EQ(5, northFaction->getFirstOpenSwitchTeamVote()->factionIndex);
    northFaction->getSwitchTeamVote(5)->voted = true;
    EXPECT_EQ(nullptr, northFaction->getFirstOpenSwitchTeamVote());
    // Faction 4 never asked, and an index without a vote gives null.
    EXPECT_EQ(nullptr, northFaction->getSwitchTeamVote(4));
}

TEST_F(FactionSaveGameTest, TheDumpAndTheKeptFrameDumps) {
    born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
    const std::string full = northFaction->toString();
    const std::string crcText = northFaction->toString(true);
    // A find result of 0 means that the dump begins with this text. The form made with true leaves
    // out the thisFaction and control lines and goes straight on to the faction's name.
    EXPECT_EQ(0u, full.find("FactionIndex = 0\nteamIndex = 0\nstartLocationIndex = 0\nthisFaction = 1\ncontrol = 7\n"));
    EXPECT_EQ(0u, crcText.find("FactionIndex = 0\nteamIndex = 0\nstartLocationIndex = 0\nFaction Name: northmen\n"));
    EXPECT_EQ(std::string::npos, crcText.find("thisFaction = "));
    EXPECT_EQ(std::string::npos, crcText.find("control = "));
    EXPECT_NE(std::string::npos, crcText.find("\nResourceCount = 5\nindex = 0 resource name = "));
    EXPECT_NE(std::string::npos, crcText.find("\nAllies = 0\nUnits = 1\n"));

    const uint32_t before = northFaction->getCRC().getSum();
    // A single gold is enough to change the checksum.
    northFaction->incResourceAmount(resource("gold"), -1);
    EXPECT_NE(before, northFaction->getCRC().getSum());

    // There is room for 250 of these 251 dumps: frame 1 is dropped, index 0 then holds frame 2 and
    // index 249 holds frame 251.
    for (int frame = 1; frame <= 251; ++frame) {
        northFaction->addWorldFrameCRCDetails(frame, false);
    }
    EXPECT_EQ(250, northFaction->getCRCDetailsCount());
    EXPECT_EQ(2, northFaction->getCRCDetailsAt(0).first) << "the oldest went";
    // The faction has not changed since the last dump, so a checksum dump made now has the same
    // text.
    EXPECT_EQ(northFaction->toString(true), northFaction->getCRCDetailsAt(249).second);
    // Index 250 is one past the end and gives frame 0 with an empty text.
    EXPECT_EQ(std::make_pair(0, std::string()), northFaction->getCRCDetailsAt(250));
    // With true the limit is 500: the 250 kept dumps and 349 more would make 599, so 99 are
    // dropped.
    for (int frame = 252; frame <= 600; ++frame) {
        northFaction->addWorldFrameCRCDetails(frame, true);
    }
    EXPECT_EQ(500, northFaction->getCRCDetailsCount());
}

TEST_F(FactionSaveGameTest, AFrameDumpTakesTheUnitsSynchronisationRecordsAndEmptiesThem) {
    // Each frame's dump explains that frame: the records go into it and
    // start again empty, so they neither grow all match nor repeat.
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
    // Switched on before the first hit, so that the unit's records are there for the dump to take.
    match->game.setFlagTypes1(Game::flagSynchCheck);
    for (int frame = 1; frame <= 2; ++frame) {
        // The hit and the spark both carry the frame's number, so each record can be matched with
        // its own frame's dump.
        worker->decHp(frame);
        worker->logParticleInfo("spark " + std::to_string(frame));
        northFaction->addWorldFrameCRCDetails(frame, false);
        // Frames start at 1 and nothing has been dropped yet, so frame 1 lies at index 0 and frame
        // 2 at index 1.
        const std::string dump = northFaction->getCRCDetailsAt(frame - 1).second;
        EXPECT_NE(std::string::npos, dump.find("decrementValue = " + std::to_string(frame) + " \n")) << dump;
        EXPECT_NE(std::string::npos, dump.find("getParticleInfo() = spark " + std::to_string(frame) + "|\n")) << dump;
        // Making the dump has to empty the unit's records before the next frame adds its own.
        EXPECT_TRUE(worker->getNetworkCRCDecHpList().empty());
        EXPECT_EQ("", worker->getParticleInfo());
    }
}

}  // namespace
