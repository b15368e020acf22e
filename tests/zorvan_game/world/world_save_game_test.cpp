// The world's saved-game node and its debug dump: the node holds its parts
// in the stated order; the dump writes its report where the settings say,
// saves the match beside it, says so when it cannot write, runs on the main
// thread whoever asks, and a peer's broken commands cannot make it run every
// frame.

#include "match_frame.h"
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/commander.h"
#include "game/stats.h"
#include "graphics/pixmap2d.h"
#include "network/network_command.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/surface_cell.h"
#include "world_match.h"
#include "xml_node_text.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;

namespace ZorvanTest {

namespace {

// Reads in binary mode so that comparisons see the file's exact bytes. A file that cannot be
// opened gives an empty string, not an error, so a caller that needs the file must check for it
// separately.
std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names come in child order with repeats kept, so one vector comparison checks the parts,
// their order and how many times each occurs.
std::vector<std::string> childNames(const XmlNode *node) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < node->getChildCount(); ++i) {
        names.push_back(node->getChildAt(static_cast<unsigned int>(i))->getName());
    }
    return names;
}

// Like childNames, this keeps the stored order, so an attribute that is added, dropped or moved
// shows as a difference.
std::vector<std::string> attributeNames(const XmlNode *node) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < node->getAttributeCount(); ++i) {
        names.push_back(node->getAttributeAt(static_cast<unsigned int>(i))->getName());
    }
    return names;
}

// Points the logs folder elsewhere for its own lifetime (the tests' data
// folder is the logs folder otherwise).
class LogsFolderFor {
public:
    // A null folder removes the variable altogether, which is different from setting it to an
    // empty string. The old value is copied into a string before any change, because the pointer
    // from getenv may go stale once setenv or unsetenv runs.
    explicit LogsFolderFor(const char *folder) {
        const char *value = std::getenv(gameDataEnvironmentVariable);
        hadValue = value != nullptr;
        saved = hadValue ? value : "";
        if (folder != nullptr) {
            setenv(gameDataEnvironmentVariable, folder, 1);
        } else {
            unsetenv(gameDataEnvironmentVariable);
        }
    }
    // Puts back exactly what was there: hadValue tells a variable that was unset from one that was
    // set but empty, since saved is "" in both cases.
    ~LogsFolderFor() {
        if (hadValue) {
            setenv(gameDataEnvironmentVariable, saved.c_str(), 1);
        } else {
            unsetenv(gameDataEnvironmentVariable);
        }
    }
    // A copy would restore the environment a second time, at the end of its own lifetime, so
    // copying is ruled out.
    LogsFolderFor(const LogsFolderFor &) = delete;
    LogsFolderFor &operator=(const LogsFolderFor &) = delete;

private:
    bool hadValue = false;
    std::string saved;
};

}  // namespace

// Adds to the world fixture a way to save the world into a node in memory, and the two paths a
// dump is expected to write to under the test's own root folder.
class WorldSaveGameTest : public WorldMatchTest {
protected:
    // The world adds its "World" element as a child of the parent given to it. The caller owns the
    // parent and must keep it as long as it uses pointers to nodes inside it.
    std::unique_ptr<XmlNode> savedWorld() {
        std::unique_ptr<XmlNode> parent(new XmlNode("Game"));
        world->saveGame(parent.get());
        return parent;
    }
    std::string dumpPath() const { return root.path() + "debugWorld.log"; }
    std::string savedGamePath() const { return root.path() + "saved/talvor-saved.xml"; }
};

TEST_F(WorldSaveGameTest, TheWorldNodeHoldsItsPartsInTheStatedOrder) {
    startMatch(3);
    // startMatch loads no tileset unless asked to, so the day clock is started by hand before the
    // world is saved.
    world->getTimeFlow()->init(world->getTileset());
    // One id is drawn and a scenario queued so that the attributes checked below hold values set
    // here: the group id counter is expected at 1 after this one draw.
    world->getNextCommandGroupId();
    world->setQueuedScenario("next_watch", true);
    const std::unique_ptr<XmlNode> parent = savedWorld();
    const XmlNode *node = parent->getChild("World");
    // The three "Faction" and three "FactionNextUnitId" entries follow from startMatch(3); a
    // different faction count changes this list.
    EXPECT_EQ((std::vector<std::string>{"Map", "TechTree", "TimeFlow", "UnitUpdater", "Minimap", "Stats", "Faction",
                                        "Faction", "Faction", "FactionNextUnitId", "FactionNextUnitId",
                                        "FactionNextUnitId"}),
              childNames(node));
    EXPECT_EQ((std::vector<std::string>{"tileset", "techTree", "random", "thisFactionIndex", "thisTeamIndex",
                                        "frameCount", "fogOfWarOverride", "fogOfWar", "fogOfWarSmoothingFrameSkip",
                                        "fogOfWarSmoothing", "unitParticlesEnabled", "nextCommandGroupId",
                                        "queuedScenarioName", "queuedScenarioKeepFactions", "disableAttackEffects"}),
              attributeNames(node));
    EXPECT_TRUE(node->getChild("UnitUpdater")->hasChild("PathFinder"));
    EXPECT_EQ("fixture_tree", node->getAttribute("techTree")->getValue());
    EXPECT_EQ("1", node->getAttribute("nextCommandGroupId")->getValue());
    EXPECT_EQ("next_watch", node->getAttribute("queuedScenarioName")->getValue());
    EXPECT_EQ("1", node->getAttribute("queuedScenarioKeepFactions")->getValue());
    // Faction 2 has its ids from 200000 on: northmen start with four units.
    EXPECT_EQ("2", node->getChild("FactionNextUnitId", 2)->getAttribute("key")->getValue());
    // The four starting units take the ids 200000 to 200003, so the next free id is 200004.
    // Faction 2 plays the northmen because its slot number is even.
    EXPECT_EQ("200004", node->getChild("FactionNextUnitId", 2)->getAttribute("value")->getValue());

    // A world without a tech tree names none.
    World empty;
    XmlNode emptyParent("Game");
    empty.saveGame(&emptyParent);
    EXPECT_FALSE(emptyParent.getChild("World")->hasChild("TechTree"));
    EXPECT_EQ("", emptyParent.getChild("World")->getAttribute("techTree")->getValue());

    // Another thread never reads the world while the main thread runs it.
    std::string offMainThread;
    // errorOf runs inside the thread because an exception that leaves a thread's function ends the
    // program. The join comes before the text is read, so the two threads never touch it at the
    // same time. SetUp named the test's thread as the main one, which makes this one a stranger.
    std::thread([&] { offMainThread = errorOf([&] { savedWorld(); }); }).join();
    EXPECT_NE(std::string::npos, offMainThread.find("main thread only")) << offMainThread;
}

TEST_F(WorldSaveGameTest, TheDumpReportsEveryFactionAndSavesTheMatchBesideIt) {
    startMatch(2);
    for (int run = 0; run < 2; ++run) {
        // The second dump leaves one file of each, holding its own state.
        world->setFrameCount(run == 0 ? 11 : 22);
        ASSERT_EQ(dumpPath(), world->dumpWorldToLog());
    }
    const std::string text = fileText(dumpPath());
    // No frame runs after the second dump, so faction 0's toString() here still describes the
    // state that was written to the file.
    const std::string expectedStart = "World debug information:\n========================\n"
                                      "Faction detail for index: 0\n--------------------------\n" +
                                      world->getFaction(0)->toString() + "\nFaction detail for index: 1\n";
    EXPECT_EQ(expectedStart, text.substr(0, expectedStart.size()));
    // No unit is waiting for removal in a match that has just started, so the closing part holds
    // the faction names and no unit lines.
    const std::string expectedEnd = "Undertake stats:\nFaction: northmen\nFaction: southmen\n";
    // The sizes are unsigned: with a shorter text the subtraction below would wrap round and
    // substr would throw, so the test stops here instead.
    ASSERT_GE(text.size(), expectedEnd.size());
    EXPECT_EQ(expectedEnd, text.substr(text.size() - expectedEnd.size()));

    Shared::Xml::XmlTree saved;
    saved.load(savedGamePath());
    EXPECT_EQ("talvor-saved-game", saved.getRootNode()->getName());
    const XmlNode *worldNode = saved.getRootNode()->getChild("Game")->getChild("World");
    // The first run saved frame 11 and the second frame 22, so 22 shows that the later save
    // replaced the earlier one.
    EXPECT_EQ("22", worldNode->getAttribute("frameCount")->getValue());
    EXPECT_EQ(2u, worldNode->getChildList("Faction").size());
}

TEST_F(WorldSaveGameTest, TheDumpFileFollowsTheLogsFolderTheUserRootAndTheSetting) {
    {
        // With the variable unset for this block, the path comes from UserData_Root, with a slash
        // put between it and the file name. Once that root is empty as well, the bare file name is
        // left. The destructor brings the variable back at the closing brace.
        LogsFolderFor noLogs(nullptr);
        gameConfig().setString("UserData_Root", root.path() + "user", true);
        EXPECT_EQ(root.path() + "user/debugWorld.log", World::getWorldDumpPath());
        gameConfig().setString("DebugWorldLogFile", "other.log", true);
        EXPECT_EQ(root.path() + "user/other.log", World::getWorldDumpPath());
        EXPECT_EQ(root.path() + "user/saved/talvor-saved.xml", Game::getSavedGamePath("talvor-saved.xml", "saved/"));
        gameConfig().setString("UserData_Root", "", true);
        EXPECT_EQ("other.log", World::getWorldDumpPath());
    }
    // The guard above restores the environment but not the settings, so the file name has to be
    // set back by hand before the path is compared with dumpPath().
    gameConfig().setString("DebugWorldLogFile", "debugWorld.log", true);
    EXPECT_EQ(dumpPath(), World::getWorldDumpPath());
    // Only the two patterns take the time; it is the local time, 15 wide.
    const std::string stamped = Game::getSavedGamePath("talvor-saved_%s.xml", "saved/");
    // The time of the call cannot be known beforehand, so the lengths are compared. Eight date
    // digits, an underscore and six time digits make up the 15 characters that replace the %s.
    EXPECT_EQ(root.path().size() + std::string("saved/talvor-saved_20240131_235959.xml").size(), stamped.size())
        << stamped;
    EXPECT_EQ(root.path() + "saved/x_%s.xml", Game::getSavedGamePath("x_%s.xml", "saved/"));
}

TEST_F(WorldSaveGameTest, ADumpThatCannotOpenItsFileAnswersEmptyAndStillSavesTheMatch) {
    startMatch(2);
    // The folders in this name do not exist, so the report cannot be opened. The saved match goes
    // to its own path, which this setting does not touch.
    gameConfig().setString("DebugWorldLogFile", "no/such/folder/debugWorld.log", true);
    EXPECT_EQ("", world->dumpWorldToLog());
    gameConfig().setString("DebugWorldLogFile", "debugWorld.log", true);
    EXPECT_TRUE(std::filesystem::exists(savedGamePath()));
}

TEST_F(WorldSaveGameTest, ADumpAskedForOnAnotherThreadRunsOnTheMainThreadBeforeTheNextFrame) {
    startMatch(2);
    // The starting text proves that the thread ran: the answer turns from "not run" to empty,
    // which here means queued and not yet written.
    std::string answer = "not run";
    std::thread([&] { answer = world->dumpWorldToLog(); }).join();
    EXPECT_EQ("", answer);
    EXPECT_TRUE(world->isWorldDumpQueued());
    EXPECT_FALSE(std::filesystem::exists(dumpPath())) << "nothing is written off the main thread";
    // Taken before the step, because the queued dump must run ahead of the frame's own work. Were
    // it to run after the counter moved on, the saved frameCount would no longer equal this value.
    const int frame = world->getFrameCount();
    ZorvanTest::stepMatchFrame(*world);
    EXPECT_FALSE(world->isWorldDumpQueued());
    ASSERT_TRUE(std::filesystem::exists(savedGamePath()));
    Shared::Xml::XmlTree saved;
    saved.load(savedGamePath());
    EXPECT_EQ(std::to_string(frame),
              saved.getRootNode()->getChild("Game")->getChild("World")->getAttribute("frameCount")->getValue())
        << "the dump shows the world between two frames";
    EXPECT_TRUE(std::filesystem::exists(dumpPath()));
}

TEST_F(WorldSaveGameTest, APeersBrokenCommandsDumpTheWorldOnlyOnceInAWhile) {
    startMatch(2);
    int64_t now = 100000;
    // The clock reads now by reference, so dumpsAt can move time just by assigning to it and the
    // test never has to wait.
    world->setDumpClock([&] { return now; });
    const Unit *unit = world->getFaction(0)->getUnit(1);
    // A command type the worker does not have.
    const NetworkCommand broken(world.get(), 0, unit->getId(), 9999, Vec2i(5, 5), -1, -1, 0, false, 0, 0, 0);
    // Removes the report first, so that a file found afterwards can only come from this call. The
    // command must be refused with the same error whether or not a dump is written; holding back
    // the dump must not hide the error.
    auto dumpsAt = [&](int64_t millis) {
        now = millis;
        std::filesystem::remove(dumpPath());
        const std::string error = errorOf([&] { delete game->getCommander()->buildCommand(&broken); });
        EXPECT_NE(std::string::npos, error.find("out of sync")) << error;
        return std::filesystem::exists(dumpPath());
    };
    EXPECT_TRUE(dumpsAt(100000));
    EXPECT_FALSE(dumpsAt(100001));
    // The interval counts from the last dump written, not from the last one asked for: the refused
    // requests at +1 and at one millisecond short of the interval do not push it back, so the
    // request at the full interval is granted. That dump starts a new interval, which is why +10
    // after it is refused.
    EXPECT_FALSE(dumpsAt(100000 + World::peerDumpIntervalMillis - 1));
    EXPECT_TRUE(dumpsAt(100000 + World::peerDumpIntervalMillis));
    EXPECT_FALSE(dumpsAt(100000 + World::peerDumpIntervalMillis + 10));
    // A dump the world asks for itself is never held back.
    std::filesystem::remove(dumpPath());
    // The clock still stands 10 ms after the last granted dump, where a peer's command would get
    // none.
    EXPECT_EQ(dumpPath(), world->dumpWorldToLog());
}

// A whole match of four factions on the 'eight' map, every unit sent to the
// middle, saved while it runs and resumed in a new world.
class RunningMatchSaveTest : public WorldSaveGameTest {
protected:
    // Shared by the running match and by resume(), so that the saved factions meet a game set up
    // with the same number of slots in use.
    static const int factionCount = 4;

    void startRunningMatch() {
        // The day clock and the warnings may sound: the sound renderer reads
        // its volumes.
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "80", true);
        }
        newWorld();
        startMatch(factionCount);
        // A running day clock, as a loaded tileset starts it.
        world->getTimeFlow()->init(world->getTileset());
        sendAllToTheMiddle();
        // The raiders come after the general order, which goes through the units each faction has
        // at that moment. Added before it, they would be sent to the middle as well.
        sendRaiders(3);
    }

    // Knights of faction 0 brought near faction 1's start and sent to attack
    // there, so that units in the middle of attack skills are saved too.
    void sendRaiders(int count) {
        Faction *raiders = world->getFaction(0);
        const UnitType *knight = raiders->getType()->getUnitType("knight");
        // Faction 1's start is looked up through its start location index, so the target follows
        // the match's settings and no coordinates are written here.
        const Vec2i target = world->getMap()->getStartLocation(world->getFaction(1)->getStartLocationIndex());
        for (int i = 0; i < count; ++i) {
            Unit *unit = new Unit(world->getNextUnitId(raiders), new UnitPathBasic(), Vec2i(0, 0), knight, raiders,
                                  world->getMap(), 0);
            // The search goes through squares of growing size round a point 14 cells up and left
            // of the target. With radius 10 the offsets run from -9 to 8, so the knights start 6
            // to 23 cells short of the target on both axes and have to walk before they fight. A
            // failed assertion leaves this helper but not the test that called it.
            ASSERT_TRUE(world->placeUnit(target - Vec2i(14, 14), 10, unit, false));
            unit->create(false);
            unit->born(nullptr);
            unit->setHp(knight->getTotalMaxHp(unit->getTotalUpgrade()));
            unit->giveCommand(new Command(knight->getFirstCommandTypeOfClass(ccAttack), target));
        }
    }

    // The "Game" node with the running world's node.
    std::unique_ptr<XmlNode> save() {
        std::unique_ptr<XmlNode> gameNode(new XmlNode("Game"));
        world->saveGame(gameNode.get());
        return gameNode;
    }

    // A new world set up from the saved "Game" node, which must outlive it;
    // the error text when the set-up refuses it.
    std::string resume(const XmlNode *gameNode) {
        // Replaces the fixture's game and world, so anything a test needs from the running match
        // must be copied or saved before this call. The saved node has to be handed over before
        // init, which is the step that reads it. An empty result means that init raised no error.
        newWorld();
        loadContent("eight");
        settings(factionCount);
        world->setLoadWorldNode(gameNode->getChild("World"));
        return errorOf([&] { world->init(game.get(), true, true); });
    }
};

TEST_F(RunningMatchSaveTest, SaveLoadSaveGivesTheSameWorldNode) {
    startRunningMatch();
    // The raiders are at work on their target.
    runFrames(913);
    const std::unique_ptr<XmlNode> first = save();
    const XmlNode *firstWorld = first->getChild("World");
    ASSERT_GT(firstWorld->getChild("Minimap")->getChildCount(), 0u) << "the minimap shows the explored map";
    ASSERT_EQ("", resume(first.get()));
    const std::unique_ptr<XmlNode> second = save();
    const XmlNode *secondWorld = second->getChild("World");
    // Must hold before the loop, which uses one index for both nodes.
    ASSERT_EQ(childNames(firstWorld), childNames(secondWorld));
    for (unsigned int i = 0; i < firstWorld->getChildCount(); ++i) {
        const std::string before = xmlNodeText(firstWorld->getChildAt(i));
        const std::string after = xmlNodeText(secondWorld->getChildAt(i));
        if (before != after) {
            std::size_t at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at]) {
                ++at;
            }
            // Shows 300 characters before the first difference and 100 from it on: a difference at
            // 1000 prints 700 to 1099, one at 120 prints from 0. The test on at keeps the unsigned
            // subtraction from wrapping. If one text is the start of the other, at stops at the
            // shorter length, which substr still accepts.
            const std::size_t from = at > 300 ? at - 300 : 0;
            ADD_FAILURE() << firstWorld->getChildAt(i)->getName() << " " << i << " differs at " << at << ":\n"
                          << before.substr(from, 400) << "\n---\n"
                          << after.substr(from, 400);
        }
    }
    // The loop compares children to give a readable report; this also covers the attributes of the
    // "World" element itself, which the loop does not look at.
    EXPECT_EQ(xmlNodeText(first.get()), xmlNodeText(second.get()));
}

namespace {

// Returns a copy, so the bytes stay usable after resume() has replaced the world that owned the
// pixmap. A missing pixmap gives an empty vector, which callers have to rule out before they
// compare.
std::vector<uint8_t> fogBytes(const Shared::Graphics::Pixmap2D *pixmap) {
    return pixmap == nullptr ? std::vector<uint8_t>()
                             : std::vector<uint8_t>(pixmap->getPixels(),
                                                    pixmap->getPixels() + pixmap->getPixelByteCount());
}

}  // namespace

// A join save holds no minimap fog (it was the host's team's): the joiner's
// world draws its team's sight at once, before any step (a match paused for
// another joiner takes none), and keeps the sight it read, which its units
// choose their ways by.
TEST_F(RunningMatchSaveTest, AWorldLoadedWithoutTheSavedFogShowsItsTeamsSightAtOnceAndKeepsTheSavedSight) {
    startRunningMatch();
    runFrames(913);
    const std::unique_ptr<XmlNode> saved = save();
    const std::vector<uint8_t> drawn = fogBytes(world->getMinimap()->getFowPixmap1());
    ASSERT_FALSE(drawn.empty());
    XmlNode *savedWorld = saved->getChild("World");
    savedWorld->getChild("Minimap")->removeChildren("fowPixmap1");
    ASSERT_EQ("", resume(saved.get()));
    const std::vector<uint8_t> shown = fogBytes(world->getMinimap()->getFowPixmap1());
    ASSERT_EQ(drawn.size(), shown.size());
    int seenBefore = 0;
    int missing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        seenBefore += drawn[i] != 0 ? 1 : 0;
        // Counts in one direction: a pixel lit before and dark now is a loss, while pixels lit in
        // addition are left to the check against explored cells further down.
        missing += drawn[i] != 0 && shown[i] == 0 ? 1 : 0;
    }
    EXPECT_GT(seenBefore, 0);
    EXPECT_EQ(0, missing) << "of the " << seenBefore << " pixels the saved match showed";
    // With equal bytes in both pixmaps there is no difference between them left to fade across.
    EXPECT_EQ(shown, fogBytes(world->getMinimap()->getFowPixmap0())) << "shown at once, not faded in";
    const std::unique_ptr<XmlNode> again = save();
    EXPECT_EQ(xmlNodeText(savedWorld->getChild("Map")), xmlNodeText(again->getChild("World")->getChild("Map")))
        << "the saved sight stays";
    // Nothing is lit that the team never saw: at once, and after fog steps
    // (the match runs on, its units see more).
    for (const int frames : {0, 130}) {
        SCOPED_TRACE("after " + std::to_string(frames) + " frames");
        // Zero frames in the first pass take no step, so that pass checks the world just as it was
        // loaded.
        runFrames(frames);
        const Zorvan::Game::Map &map = *world->getMap();
        const int team = world->getThisTeamIndex();
        // The team serves as an index into the cells' explored state, so a negative one must stop
        // the test here.
        ASSERT_GE(team, 0);
        const Shared::Graphics::Pixmap2D *pixmaps[] = {world->getMinimap()->getFowPixmap0(),
                                                       world->getMinimap()->getFowPixmap1()};
        int neverExplored = 0;
        int litNeverExplored = 0;
        for (int y = 0; y < map.getSurfaceH(); ++y) {
            for (int x = 0; x < map.getSurfaceW(); ++x) {
                if (map.getSurfaceCell(x, y)->isExplored(team)) continue;
                ++neverExplored;
                for (const Shared::Graphics::Pixmap2D *pixmap : pixmaps) {
                    // Cell (x, y) is read at pixel (x, y), one byte per pixel. The row step is the
                    // pixmap's own width, not the map's.
                    litNeverExplored += pixmap->getPixels()[x + y * pixmap->getW()] != 0 ? 1 : 0;
                }
            }
        }
        // On a fully explored map the count of wrongly lit pixels would be zero whatever the fog
        // showed, so some unexplored cells must be left for the next check to mean anything.
        EXPECT_GT(neverExplored, 0);
        EXPECT_EQ(0, litNeverExplored) << "pixels lit of " << neverExplored << " cells never explored";
    }
}

TEST_F(RunningMatchSaveTest, AResumedMatchRunsOnAsTheUninterruptedOne) {
    // Saved on the walk out, and again as the raiders close in on their
    // target; the frames are no multiples of 40, so the fog and tick steps
    // fall after the load.
    const std::vector<int> savedAt = {130, 913};
    const int runTo = 1500;
    startRunningMatch();
    std::vector<std::unique_ptr<XmlNode>> saved;
    std::vector<std::string> uninterrupted;
    for (int frame : savedAt) {
        // Runs up to the save point, not for that many frames: 130 steps first, then 913 - 130 =
        // 783. With the last 587 the list holds 1500 lines, and the line at index n belongs to
        // step n + 1.
        const std::vector<std::string> lines = runFrames(frame - world->getFrameCount());
        uninterrupted.insert(uninterrupted.end(), lines.begin(), lines.end());
        saved.push_back(save());
    }
    const std::vector<std::string> tail = runFrames(runTo - world->getFrameCount());
    uninterrupted.insert(uninterrupted.end(), tail.begin(), tail.end());
    int attacking = 0;
    for (int i = 0; i < world->getFaction(0)->getUnitCount(); ++i) {
        // Counted now because resume() replaces this world. Without a fight under way, the
        // comparison would cover little more than walking.
        attacking += world->getFaction(0)->getUnit(i)->getCurrSkill()->getClass() == scAttack ? 1 : 0;
    }
    EXPECT_GT(attacking, 0) << "the raiders reached their target and fight";

    for (std::size_t s = 0; s < saved.size(); ++s) {
        SCOPED_TRACE("saved at frame " + std::to_string(savedAt[s]));
        ASSERT_EQ("", resume(saved[s].get()));
        EXPECT_EQ(savedAt[s], world->getFrameCount());
        const std::vector<std::string> resumed = runFrames(runTo - savedAt[s]);
        // Drops the lines from before the save. For the save at 130 this leaves 1370 lines, for
        // the one at 913 it leaves 587, the same as the number of frames the resumed match runs.
        const std::vector<std::string> expected(uninterrupted.begin() + savedAt[s], uninterrupted.end());
        ASSERT_EQ(expected.size(), resumed.size());
        for (std::size_t i = 0; i < resumed.size(); ++i) {
            // Stops at the first unequal frame, since the frames after it build on a state that
            // has already gone apart.
            ASSERT_EQ(expected[i], resumed[i]) << "first divergence";
        }
    }
}

TEST_F(RunningMatchSaveTest, TheSavedFileIsWellFormedXml) {
    startRunningMatch();
    runFrames(50);
    const std::string path = game->saveGame("talvor-saved.xml", "saved/");
    // Checked before the search for xmllint, so a machine without that tool still proves that the
    // file was written.
    ASSERT_TRUE(std::filesystem::exists(path));
    if (std::system("command -v xmllint > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    // The quotes keep a path with spaces together as one argument for the shell. xmllint returns 0
    // when the file parses.
    EXPECT_EQ(0, std::system(("xmllint --noout '" + path + "'").c_str()));
}

TEST_F(RunningMatchSaveTest, BrokenSavedWorldsFailWithAClearError) {
    startRunningMatch();
    runFrames(50);
    using Change = std::function<void(XmlNode *)>;
    // Builds a change that gives the first unit of faction 1 the given generator state. Capturing
    // the pointer by value is enough, because the string literals passed in live as long as the
    // program.
    auto unitRandom = [](const char *value) -> Change {
        return [=](XmlNode *w) { w->getChild("Faction", 1)->getChild("Unit", 0)->getAttribute("random")->setValue(value); };
    };
    const struct {
        const char *name;
        Change change;
        const char *error;
    } cases[] = {
        {"nine factions",
         [](XmlNode *w) {
             // Adds five bare elements to the four saved factions, which makes nine, one more than
             // the limit named in the error.
             for (int i = factionCount; i < 9; ++i) {
                 w->addChild("Faction");
             }
         },
         "Saved world holds 9 \"Faction\" elements, at most 8 are allowed"},
        {"path finder node link 950",
         [](XmlNode *w) {
             XmlNode *pool = w->getChild("UnitUpdater")->getChild("PathFinder")->getChild("factions", 0)->getChild(
                 "nodePool", 0);
             // A pool of 900 nodes has the indices 0 to 899, so 950 points past its end.
             pool->getAttribute("next")->setValue("950");
         },
         "links next = 950, beyond the pool of 900 nodes"},
        {"unit generator -1", unitRandom("-1"), "Saved unit random generator state out of range: -1"},
        {"unit generator 714025", unitRandom("714025"), "Saved unit random generator state out of range: 714025"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Saved anew for each case, because the change before it has spoiled its own copy of the
        // tree.
        const std::unique_ptr<XmlNode> saved = save();
        c.change(saved->getChild("World"));
        // The match being left keeps its world until the next is set up.
        std::unique_ptr<World> running = std::move(world);
        std::unique_ptr<Game> runningGame = std::move(game);
        const std::string error = resume(saved.get());
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        world.reset();
        // The half-built world goes first, and the global instance is cleared before the
        // assignment below destroys the refused game, so it never points at a dead object. With
        // the running match back in place and registered again, the next case can save from it.
        Game::setInstance(nullptr);
        game = std::move(runningGame);
        world = std::move(running);
        Game::setInstance(game.get());
    }
}

TEST_F(RunningMatchSaveTest, TheDumpListsTheUnitsWaitingForRemovalLastFirst) {
    startRunningMatch();
    runFrames(20);
    const std::unique_ptr<XmlNode> saved = save();
    XmlNode *north = saved->getChild("World")->getChild("Faction", 0);
    for (unsigned int place : {1u, 3u}) {
        // The flag is set in the saved node, not on live units, so it is loading that puts the two
        // units on the faction's removal list. Their places among the "Unit" children match the
        // indices that getUnit takes below.
        north->getChild("Unit", place)->getAttribute("toBeUndertaken")->setValue("1");
    }
    ASSERT_EQ("", resume(saved.get()));
    ASSERT_EQ(dumpPath(), world->dumpWorldToLog());
    const Faction *faction = world->getFaction(0);
    // Unit 3 comes before unit 1 although it was flagged later in the file. The piece ends at the
    // second faction because factions 2 and 3 follow it in this match, so it is searched for, not
    // compared with the end of the text.
    const std::string expected = "Undertake stats:\nFaction: northmen\nUndertake unit index = 3" +
                                 faction->getUnit(3)->getFullName(false) + "\nUndertake unit index = 1" +
                                 faction->getUnit(1)->getFullName(false) + "\nFaction: southmen\n";
    const std::string text = fileText(dumpPath());
    EXPECT_NE(std::string::npos, text.find(expected)) << text.substr(text.find("Undertake stats:"));
}

// The statistics the battle-end screen shows count on from the saved ones.
TEST(StatsSaveGameTest, CountsComeBackAndBrokenOnesAreRefused) {
    Stats stats;
    // The second argument decides whether the kill counts as one of an enemy: true raises both
    // counts to 1 here, while false leaves the enemy count at 0 in the last test below.
    stats.addKill(2, true, true);
    stats.addDeath(5, true);
    stats.produce(2, true);
    stats.harvestedResource(7, 3000000);
    stats.setVictory(5, true);
    XmlNode parent("World");
    stats.saveGame(&parent);
    Stats loaded;
    loaded.loadGame(&parent);
    EXPECT_EQ(1, loaded.getKills(2));
    EXPECT_EQ(1, loaded.getEnemyKills(2));
    EXPECT_EQ(1, loaded.getUnitsProduced(2));
    EXPECT_EQ(1, loaded.getDeaths(5));
    EXPECT_TRUE(loaded.getVictory(5));
    EXPECT_EQ(3000000, loaded.getResourcesHarvested(7));
    XmlNode again("World");
    loaded.saveGame(&again);
    // Saving what was loaded and comparing the text also covers the saved fields that have no
    // check of their own above.
    EXPECT_EQ(xmlNodeText(&parent), xmlNodeText(&again));

    const struct {
        const char *attribute;  // of the third "Player", or of "Stats" itself with a '.' in front
        const char *value;
        const char *error;
    } cases[] = {
        {".factionCount", "100", "Saved statistics hold a faction count of 100, outside 0..8"},
        {".factionCount", "-1", "Saved statistics hold a faction count of -1, outside 0..8"},
        {".thisFactionIndex", "50", "Saved statistics name this faction 50, outside -1..7"},
        {".thisFactionIndex", "-2", "Saved statistics name this faction -2, outside -1..7"},
        {"kills", "-3", "Xml Attribute int out of range: kills: -3"},
        {"resourcesHarvested", "-1", "Saved statistics hold a damaged harvest: [-1]"},
        {"resourcesHarvested", "12x", "Saved statistics hold a damaged harvest: [12x]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        XmlNode broken("World");
        // Starts from a sound node and changes a single attribute, so the error can be traced to
        // that one value.
        stats.saveGame(&broken);
        XmlNode *statsNode = broken.getChild("Stats");
        if (c.attribute[0] == '.') {
            statsNode->getAttribute(c.attribute + 1)->setValue(c.value);
        } else {
            statsNode->getChild("Player", 2)->getAttribute(c.attribute)->setValue(c.value);
        }
        // A fresh copy of filled statistics for each case, so that no case builds on what an
        // earlier one left behind.
        Stats target = loaded;
        EXPECT_EQ(c.error, errorOf([&] { target.loadGame(&broken); }));
        EXPECT_EQ(1, target.getKills(2)) << "nothing changed";
    }
    // A ninth player has no slot to go to.
    XmlNode crowded("World");
    stats.saveGame(&crowded);
    // Eight "Player" elements are saved whatever the match, so one more makes the nine that the
    // error names.
    crowded.getChild("Stats")->addChild("Player");
    Stats target = loaded;
    EXPECT_EQ("Saved statistics hold 9 players, more than 8", errorOf([&] { target.loadGame(&crowded); }));
    EXPECT_EQ(1, target.getKills(2));
}

// A result not reached yet stays undecided through a save, beside a victory,
// a defeat and the frame a player left at; a file written before either was
// kept reads every result as decided and nobody as gone.
TEST(StatsSaveGameTest, UndecidedResultsAndLeavingTimesComeBackAndOldFilesReadAsBefore) {
    Stats stats;
    stats.setVictory(0, true);
    stats.setVictory(1, false);
    stats.setPlayerLeftBeforeEnd(2, 4800);
    XmlNode parent("World");
    stats.saveGame(&parent);
    Stats loaded;
    // Slot 2 is filled with a victory and a departure at frame 10 beforehand, so the checks show
    // that loading overwrites old values: the result becomes undecided and the frame 4800.
    loaded.setVictory(2, true);
    loaded.setPlayerLeftWithoutTakeover(2, 10);
    loaded.loadGame(&parent);
    // The first value of a pair is whether the result is decided, the second whether it is a
    // victory. Slot 0 has won, slot 1 has lost and slot 2 is still open.
    const std::vector<std::pair<bool, bool>> results = {{true, true}, {true, false}, {false, false}};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(results[static_cast<std::size_t>(slot)].first, loaded.isDecided(slot));
        EXPECT_EQ(results[static_cast<std::size_t>(slot)].second, loaded.getVictory(slot));
    }
    EXPECT_EQ(4800, loaded.getPlayerLeftBeforeEndFrame(2));
    EXPECT_TRUE(loaded.isTakenOverByComputer(2)) << "a running match was saved: the computer plays on";
    // -1 stands for a player who never left.
    EXPECT_EQ(-1, loaded.getPlayerLeftBeforeEndFrame(0));
    EXPECT_FALSE(loaded.isTakenOverByComputer(0));
    XmlNode again("World");
    loaded.saveGame(&again);
    EXPECT_EQ(xmlNodeText(&parent), xmlNodeText(&again));

    // The same node as files before them had it.
    const auto copyAttributes = [](const XmlNode &from, XmlNode &to) {
        for (unsigned int i = 0; i < from.getAttributeCount(); ++i) {
            const Shared::Xml::XmlAttribute *attribute = from.getAttributeAt(i);
            // Leaves out the two attributes that older files lack and copies the others unchanged,
            // so the rebuilt node differs from the new one in nothing else.
            if (attribute->getName() != "decided" && attribute->getName() != "leftBeforeEndFrame") {
                to.addAttribute(attribute->getName(), attribute->getValue());
            }
        }
    };
    XmlNode oldParent("World");
    XmlNode *oldStats = oldParent.addChild("Stats");
    copyAttributes(*parent.getChild("Stats"), *oldStats);
    for (const XmlNode *player : parent.getChild("Stats")->getChildList("Player")) {
        copyAttributes(*player, *oldStats->addChild("Player"));
    }
    Stats old;
    // Set beforehand so that the -1 below proves loading clears a departure when the file says
    // nothing about one.
    old.setPlayerLeftBeforeEnd(2, 100);
    old.loadGame(&oldParent);
    // Slot 2 was saved undecided, but without the attribute it reads as decided. As it has no
    // victory either, it now counts as a defeat.
    EXPECT_TRUE(old.isDecided(2));
    EXPECT_FALSE(old.getVictory(2));
    EXPECT_TRUE(old.getVictory(0));
    EXPECT_EQ(-1, old.getPlayerLeftBeforeEndFrame(2));
}

// The saved node holds eight players whatever the match's faction count,
// with the match's own figures beside them.
TEST(StatsSaveGameTest, EveryFieldOfTheEightPlayersComesBack) {
    Stats stats;
    // Two factions, with slot 1 as this player's own. The values that follow go to slot 1 and not
    // to slot 0, so a mix-up of slots would show.
    stats.init(2, 1, "a match", "emberfield");
    stats.setControl(1, 7);
    stats.setResourceMultiplier(1, 1.5f);
    stats.setFactionTypeName(1, "Marshfolk");
    stats.setTeam(1, 3);
    stats.setPlayerName(1, "Anna");
    stats.setPlayerColor(1, Shared::Graphics::Vec3f(0.25f, 0.5f, 1.0f));
    stats.addKill(1, false, true);
    stats.setFramesPlayed(7199);
    stats.setMaxConcurrentUnitCount(40);
    XmlNode parent("World");
    stats.saveGame(&parent);
    // Eight entries although init was given two factions; the faction count is kept apart from
    // them and comes back as 2.
    EXPECT_EQ(8u, parent.getChild("Stats")->getChildList("Player").size());
    Stats loaded;
    loaded.loadGame(&parent);
    EXPECT_EQ(2, loaded.getFactionCount());
    EXPECT_EQ(1, loaded.getThisFactionIndex());
    EXPECT_EQ("a match", loaded.getDescription());
    EXPECT_EQ(7, loaded.getPlayer(1).control);
    EXPECT_FLOAT_EQ(1.5f, loaded.getPlayer(1).resourceMultiplier);
    EXPECT_EQ("Marshfolk", loaded.getPlayer(1).factionTypeName);
    EXPECT_EQ(3, loaded.getPlayer(1).teamIndex);
    EXPECT_EQ("Anna", loaded.getPlayer(1).playerName);
    EXPECT_FLOAT_EQ(0.5f, loaded.getPlayer(1).playerColor.y);
    EXPECT_EQ(1, loaded.getKills(1));
    EXPECT_EQ(0, loaded.getEnemyKills(1)) << "a same-team kill";
    EXPECT_EQ(7199, loaded.getFramesPlayed());
    EXPECT_EQ(40, loaded.getMaxConcurrentUnitCount());
}

}  // namespace ZorvanTest
