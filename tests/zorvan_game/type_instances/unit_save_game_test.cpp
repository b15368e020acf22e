// Units written to a saved game and read back: the "Unit" node survives a
// save, a load and a second save unchanged in every state a unit can be in,
// a loaded unit carries on as it was, and damaged or hostile nodes fail with
// a clear error.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixture_match.h"
#include "global/game_settings.h"
#include "graphics/particle_manager.h"
#include "graphics/unit_particle_system.h"
#include "graphics/renderer.h"
#include "platform/sdl/thread.h"
#include "runtime_error_text.h"
#include "type_instances/command.h"
#include "type_instances/unit_path.h"
#include "types/attack_boost.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"
#include "world/cell.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml_node_text.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using ZorvanTest::errorOf;
using ZorvanTest::xmlNodeText;

namespace {

class UnitSaveGameTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        // Paths are planned on the main thread only.
        Shared::Platform::setMainThreadId();
        FixtureMatch::SetUp();
    }

    // Every faction's units under one "Faction" node each.
    std::unique_ptr<XmlNode> saveUnits() const {
        std::unique_ptr<XmlNode> root(new XmlNode("Game"));
        for (int f = 0; f < match->world.getFactionCount(); ++f) {
            const Faction *faction = match->world.getFaction(f);
            XmlNode *factionNode = root->addChild("Faction");
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                faction->getUnit(i)->saveGame(factionNode);
            }
        }
        return root;
    }

    // A new match; with withAlly a third faction, of northmen on the
    // northmen's team.
    void newMatch() {
        startMatch();
        match->world.setUnitSettings(loadSettings);
        if (withAlly) {
            match->addFaction(north, 0, tree.get(), true);
        }
    }

    // A new match holding the units of saved, read faction by faction as a
    // saved game is.
    void loadUnits(const XmlNode *saved) {
        newMatch();
        for (int f = 0; f < match->world.getFactionCount(); ++f) {
            Faction *faction = match->world.getFaction(f);
            for (const XmlNode *unitNode : saved->getChild("Faction", f)->getChildList("Unit")) {
                faction->addUnit(Unit::loadGame(unitNode, &settings, faction, &match->world));
            }
        }
    }

    // The units of saved read into a new match and saved again.
    std::unique_ptr<XmlNode> roundTrip(const XmlNode *saved) {
        loadUnits(saved);
        return saveUnits();
    }

    Unit *unit(int id) const { return match->world.findUnitById(id); }

    CommandResult give(Unit *unit, const char *name, const Vec2i &pos) {
        return unit->giveCommand(new Command(command(unit->getType(), name), pos));
    }

    GameSettings settings;
    // The settings of the match the units are read into.
    UnitSettings loadSettings;
    bool withAlly = false;
};

class UnitSaveGameStates : public UnitSaveGameTest {
public:
    void idle() { born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3)); }

    void moving() {
        Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
        ASSERT_EQ(crSuccess, give(worker, "move", Vec2i(9, 3)).code);
        worker->setCurrSkill(scMove);
        worker->getPath()->add(Vec2i(4, 3));
        worker->getPath()->add(Vec2i(5, 3));
        worker->getPath()->incBlockCount();
        worker->getPath()->add(Vec2i(4, 4));
        worker->setTargetPos(Vec2i(9, 3));
        for (int i = 0; i < 7; ++i) worker->update();
    }

    void attacking() {
        Unit *knight = born(1, unitType(north, "knight"), northFaction, Vec2i(3, 3));
        Unit *peasant = born(2, unitType(south, "peasant"), southFaction, Vec2i(5, 3));
        ASSERT_EQ(crSuccess, knight->giveCommand(new Command(command(knight->getType(), "attack"), peasant)).code);
        knight->setTarget(peasant);
        knight->setCurrSkill(scAttack);
        for (int i = 0; i < 5; ++i) knight->update();
        peasant->decHp(30);
    }

    void dead() {
        Unit *peasant = born(1, unitType(south, "peasant"), southFaction, Vec2i(6, 6));
        peasant->decHp(1000);
        peasant->setCauseOfDeath(Unit::causeAttack);
        peasant->kill();
        for (int i = 0; i < 30; ++i) peasant->update();
    }

    void morphing() {
        born(1, unitType(north, "castle"), northFaction, Vec2i(1, 1));
        Unit *archer = born(2, unitType(north, "archer"), northFaction, Vec2i(9, 9));
        ASSERT_EQ(crSuccess, give(archer, "become_knight", Vec2i(9, 9)).code);
        archer->setCurrSkill(scMorph);
        for (int i = 0; i < 4; ++i) archer->update();
    }

    // A castle at work on an upgrade with a worker queued behind it.
    void producing() {
        Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(1, 1));
        ASSERT_EQ(crSuccess, give(castle, "research_sharp_arrows", Vec2i(0, 0)).code);
        ASSERT_EQ(crSuccess, castle->giveCommand(new Command(command(castle->getType(), "produce_worker"), Vec2i(0, 0)),
                                                 true).code);
        castle->setCurrSkill(scUpgrade);
        for (int i = 0; i < 6; ++i) castle->update();
        castle->incProgress2();
        castle->incProgress2();
    }

    void boosted() {
        Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
        born(2, unitType(north, "worker"), northFaction, Vec2i(6, 4));
        Unit *knight = born(3, unitType(north, "knight"), northFaction, Vec2i(3, 6));
        archer->setCurrSkill(scAttack);
        knight->setCurrSkill(scAttack);
        archer->update();
        knight->update();
        ASSERT_EQ(1, unit(2)->getAttackBoostEffectCount());
        ASSERT_EQ(2, archer->getAttackBoostEffectCount()) << "its own rally and the knight's lance";
    }

    // A worker that found two harvest targets bad.
    void badHarvestTargets() {
        Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
        for (const Vec2i &target : {Vec2i(8, 8), Vec2i(9, 2)}) {
            match->world.setFrameCount(10);
            worker->setLastHarvestResourceTarget(&target);
            match->world.setFrameCount(260);
            worker->setLastHarvestResourceTarget(&target);
        }
        ASSERT_EQ(2u, worker->getBadHarvestPosList().size());
    }

    void upgradedAndLevelled() {
        Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
        archer->applyUpgrade(north->getUpgradeType("sharp_arrows"));
        for (int i = 0; i < 10; ++i) archer->incKills(1);
        archer->checkUnitLevel();
        ASSERT_NE(nullptr, archer->getLevel());
    }
};

// The states a unit can be in, each set up on a fresh match. Harvesting and
// building join once the unit updater carries those orders out.
struct UnitState {
    const char *name;
    void (UnitSaveGameStates::*setUp)();
};

TEST_F(UnitSaveGameStates, SaveLoadSaveGivesTheSameUnitNodes) {
    const std::vector<UnitState> states = {
        {"idle", &UnitSaveGameStates::idle},
        {"moving", &UnitSaveGameStates::moving},
        {"attacking", &UnitSaveGameStates::attacking},
        {"dead", &UnitSaveGameStates::dead},
        {"morphing", &UnitSaveGameStates::morphing},
        {"producing", &UnitSaveGameStates::producing},
        {"boosted", &UnitSaveGameStates::boosted},
        {"upgraded and levelled", &UnitSaveGameStates::upgradedAndLevelled},
        {"bad harvest targets", &UnitSaveGameStates::badHarvestTargets},
    };
    for (const UnitState &state : states) {
        SCOPED_TRACE(state.name);
        startMatch();
        (this->*state.setUp)();
        const std::unique_ptr<XmlNode> first = saveUnits();
        const std::unique_ptr<XmlNode> second = roundTrip(first.get());
        EXPECT_EQ(xmlNodeText(first.get()), xmlNodeText(second.get()));
    }
}

// Frames of every unit (its update, and the once-a-second tick), each
// summed up in the values a frame changes.
class UnitSaveGameFrames : public UnitSaveGameStates {
protected:
    void setUpMatch() {
        boosted();
        Unit *worker = born(4, unitType(north, "worker"), northFaction, Vec2i(10, 10));
        ASSERT_EQ(crSuccess, give(worker, "move", Vec2i(14, 10)).code);
        worker->setCurrSkill(scMove);
        Unit *peasant = born(5, unitType(south, "peasant"), southFaction, Vec2i(12, 2));
        peasant->decHp(80);
        unit(2)->decHp(60);
    }

    void runFrames(int count, std::vector<int64_t> &sums) {
        for (int i = 0; i < count; ++i) {
            frame = frame + 1;
            match->world.setFrameCount(frame);
            int64_t sum = 0;
            for (int f = 0; f < match->world.getFactionCount(); ++f) {
                const Faction *faction = match->world.getFaction(f);
                for (int u = 0; u < faction->getUnitCount(); ++u) {
                    Unit *unit = faction->getUnit(u);
                    unit->update();
                    if (frame % 40 == 0) {
                        unit->tick();
                    }
                    sum += unit->getHp() * 7 + unit->getEp() * 5 + unit->getProgress() + unit->getAnimProgress() +
                           unit->getType()->getTotalMaxHp(unit->getTotalUpgrade()) * 3 +
                           unit->getAttackBoostEffectCount() * 11 +
                           static_cast<int64_t>(unit->getRotation() * 1000.0f);
                }
            }
            sums.push_back(sum);
        }
    }

    int frame = 0;
};

TEST_F(UnitSaveGameFrames, FramesAfterALoadSumUpAsWithoutIt) {
    std::vector<int64_t> straight;
    setUpMatch();
    runFrames(500, straight);

    std::vector<int64_t> resumed;
    startMatch();
    frame = 0;
    setUpMatch();
    runFrames(250, resumed);
    const std::unique_ptr<XmlNode> saved = saveUnits();
    loadUnits(saved.get());
    runFrames(250, resumed);
    EXPECT_EQ(straight, resumed);
}

// A switch between attacking and another order, long after the last one,
// ends the cut cycle quickly; the frames of those switches travel with the
// save, so a loaded unit (a player joining a running match) steps alike.
TEST_F(UnitSaveGameStates, ACycleCutShortByASwitchEndsAsQuicklyAfterALoad) {
    startMatch();
    Unit *knight = born(1, unitType(north, "knight"), northFaction, Vec2i(4, 4));
    match->world.setFrameCount(300);
    ASSERT_EQ(crSuccess, give(knight, "attack", Vec2i(12, 12)).code);
    knight->setCurrSkill(scAttack);
    ASSERT_EQ(crSuccess, give(knight, "move", Vec2i(9, 4)).code);
    ASSERT_TRUE(knight->getChangedActiveCommand());
    const std::unique_ptr<XmlNode> saved = saveUnits();
    knight->update();
    const int64_t straight = knight->getProgress();

    loadUnits(saved.get());
    match->world.setFrameCount(300);
    unit(1)->update();
    EXPECT_EQ(straight, unit(1)->getProgress());
}

TEST_F(UnitSaveGameStates, ALoadedUnitStandsWhereItWasAndCarriesOn) {
    moving();
    const std::unique_ptr<XmlNode> saved = saveUnits();
    loadUnits(saved.get());
    Unit *worker = unit(1);
    ASSERT_NE(nullptr, worker);
    EXPECT_EQ(Vec2i(3, 3), worker->getPos());
    EXPECT_EQ(worker, match->map()->getCell(Vec2i(3, 3))->getUnit(fLand));
    EXPECT_EQ(scMove, worker->getCurrSkill()->getClass());
    EXPECT_EQ(1, worker->getCommandSize());
    EXPECT_EQ(std::vector<Vec2i>({Vec2i(4, 4)}), worker->getPath()->getQueue());
    EXPECT_EQ(1, worker->getPath()->getBlockCount());

    // The unit's own random numbers go on where they stopped.
    std::unique_ptr<XmlNode> again = saveUnits();
    const int drawn = worker->getRandom()->randRange(0, 1000000);
    loadUnits(again.get());
    EXPECT_EQ(drawn, unit(1)->getRandom()->randRange(0, 1000000));
}

TEST_F(UnitSaveGameStates, LoadedBoostsKeepTheirValuesAndAreTakenBackByTheirGiver) {
    boosted();
    const int boostedHp = unit(2)->getHp();
    const std::unique_ptr<XmlNode> saved = saveUnits();
    loadUnits(saved.get());
    Unit *archer = unit(1);
    Unit *worker = unit(2);
    EXPECT_EQ(boostedHp, worker->getHp());
    EXPECT_EQ(165, worker->getType()->getTotalMaxHp(worker->getTotalUpgrade())) << "the rally's +10%";
    EXPECT_EQ(archer, worker->getAttackBoostEffect(0)->getSource());
    EXPECT_EQ(unit(3), archer->getAttackBoostEffect(1)->getSource()) << "the knight, read after the archer";
    EXPECT_EQ(3, archer->getType()->getTotalArmor(archer->getTotalUpgrade())) << "the lance's +2";

    // The giver's skill changes: its boosts go, exactly.
    archer->setCurrSkill(scStop);
    archer->update();
    EXPECT_EQ(0, worker->getAttackBoostEffectCount());
    EXPECT_EQ(150, worker->getType()->getTotalMaxHp(worker->getTotalUpgrade()));
    EXPECT_EQ(boostedHp - 15, worker->getHp());
    EXPECT_EQ(1, archer->getAttackBoostEffectCount());
    EXPECT_EQ(0, worker->getTotalUpgrade()->getBoostCount());
}

TEST_F(UnitSaveGameStates, ABoostFromAnAllysFactionIsTakenBackAfterALoad) {
    withAlly = true;
    newMatch();
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    born(2, unitType(north, "worker"), match->world.getFaction(2), Vec2i(6, 4));
    archer->setCurrSkill(scAttack);
    archer->update();
    ASSERT_EQ(1, unit(2)->getAttackBoostEffectCount());
    const std::unique_ptr<XmlNode> saved = saveUnits();

    loadUnits(saved.get());
    Unit *worker = unit(2);
    EXPECT_EQ(unit(1), worker->getAttackBoostEffect(0)->getSource());
    unit(1)->setCurrSkill(scStop);
    unit(1)->update();
    EXPECT_EQ(0, worker->getAttackBoostEffectCount());
    EXPECT_EQ(150, worker->getType()->getTotalMaxHp(worker->getTotalUpgrade()));
}

TEST_F(UnitSaveGameStates, ABoostSavedRightAfterItsGiverChangedSkillKeepsItsValues) {
    // The giver takes its boosts back at its next frame; a save before
    // that names the skill whose boost acts, not the new one.
    boosted();
    unit(1)->setCurrSkill(scStop);
    const std::unique_ptr<XmlNode> saved = saveUnits();
    loadUnits(saved.get());
    Unit *worker = unit(2);
    EXPECT_EQ(165, worker->getType()->getTotalMaxHp(worker->getTotalUpgrade()));
    unit(1)->update();
    EXPECT_EQ(0, worker->getAttackBoostEffectCount());
    EXPECT_EQ(150, worker->getType()->getTotalMaxHp(worker->getTotalUpgrade()));
}

TEST_F(UnitSaveGameStates, AnEffectWhoseGiverIsUnknownReadsBackWithoutABoost) {
    // The archer holds its own rally and the knight's lance; the lance's
    // giver is damaged in the file.
    boosted();
    std::unique_ptr<XmlNode> saved = saveUnits();
    XmlNode *archerNode = saved->getChild("Faction")->getChild("Unit", 0);
    archerNode->getChild("UnitAttackBoostEffect", 1)->getAttribute("source-unit-type")->setValue("dragon");
    loadUnits(saved.get());
    Unit *archer = unit(1);
    ASSERT_EQ(2, archer->getAttackBoostEffectCount());
    EXPECT_NE(nullptr, archer->getAttackBoostEffect(0)->getBoost());
    EXPECT_EQ(nullptr, archer->getAttackBoostEffect(1)->getBoost());
    EXPECT_EQ(1, archer->getType()->getTotalArmor(archer->getTotalUpgrade())) << "no lance";
    // Such an effect matches no giver: a morph drops it instead of failing.
    born(9, unitType(north, "castle"), northFaction, Vec2i(12, 12));
    const MorphCommandType *morph =
        static_cast<const MorphCommandType *>(command(archer->getType(), "become_knight"));
    EXPECT_EQ("", errorOf([&] { EXPECT_TRUE(archer->morph(morph, -1)); }));
    EXPECT_EQ(0, archer->getAttackBoostEffectCount());
    EXPECT_EQ(0, archer->getTotalUpgrade()->getBoostCount());
    EXPECT_TRUE(unit(3)->getAttackBoostOriginator().getBoostedUnitIds().empty()) << "the lance's giver";
}

// A renderer that makes nothing and the game scope's particle manager: a
// match that draws unit particles.
class NoGraphics : public Shared::Graphics::RendererInterface {
public:
    Shared::Graphics::Texture2D *newTexture2D(Shared::Graphics::ResourceScope) override { return nullptr; }
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope, const std::string &, bool,
                                      Shared::Graphics::GraphicsFactory::LoadedFiles *, std::string *) override {
        return nullptr;
    }
};

class UnitSaveGameParticles : public UnitSaveGameStates {
protected:
    void SetUp() override {
        UnitSaveGameStates::SetUp();
        Renderer::setLoaderInterface(&renderer);
        // As a windowed match's set-up has it: the game scope's manager is
        // the match's before any unit is read (the process test of saved
        // games checks that order in the program itself).
        Renderer::setGameParticleManager(&particles);
        startMatch();
    }
    void TearDown() override {
        match.reset();
        Renderer::setGameParticleManager(nullptr);
        Renderer::setLoaderInterface(nullptr);
    }

    bool drawn(const UnitAttackBoostEffect *effect) const {
        return effect != nullptr && effect->getParticleSystem() != nullptr &&
               particles.hasParticleSystem(effect->getParticleSystem());
    }

    NoGraphics renderer;
    Shared::Graphics::ParticleManager particles;
};

TEST_F(UnitSaveGameParticles, BoostEffectsOfGiverAndReceiverAreDrawnAgainAfterALoad) {
    boosted();
    const Unit *archer = unit(1);
    ASSERT_TRUE(drawn(archer->getAttackBoostOriginator().getAppliedEffect())) << "the rally's giver effect";
    ASSERT_TRUE(drawn(unit(2)->getAttackBoostEffect(0)));
    const std::unique_ptr<XmlNode> saved = saveUnits();

    loadUnits(saved.get());
    EXPECT_TRUE(drawn(unit(1)->getAttackBoostOriginator().getAppliedEffect()));
    EXPECT_TRUE(drawn(unit(2)->getAttackBoostEffect(0)));

    // The effect goes along with its unit, frame by frame.
    Unit *worker = unit(2);
    match->map()->releaseUnitCells(worker, worker->getPos(), false);
    match->map()->occupyUnitCells(worker, Vec2i(7, 5), false, false);
    worker->update();
    const Shared::Graphics::Vec3f at = worker->getAttackBoostEffect(0)->getParticleSystem()->getPos();
    EXPECT_EQ(worker->getCurrVector().x, at.x);
    EXPECT_EQ(worker->getCurrVector().z, at.z);

    // Without unit particles in the settings none is started.
    loadSettings.unitParticles = false;
    loadUnits(saved.get());
    EXPECT_EQ(nullptr, unit(1)->getAttackBoostOriginator().getAppliedEffect()->getParticleSystem());
    EXPECT_EQ(nullptr, unit(2)->getAttackBoostEffect(0)->getParticleSystem());
}

TEST_F(UnitSaveGameParticles, FireSmokeDamageAndSkillEffectsComeBackAfterALoad) {
    // A burning archer at 40 %: both damage effects (the plain one started
    // first, under key 1; the ranged one under key 0), fire, smoke, and the
    // dust of its attack skill.
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    archer->decHp(archer->getHp() - 100);
    archer->showDamageParticles();
    archer->setCurrSkill(archer->getType()->getSkillType("shoot_skill", scAttack));
    for (int frame = 0; frame < 200 && archer->getUnitParticleSystems().empty(); ++frame) {
        archer->updateTimedParticles();
        archer->update();
    }
    ASSERT_EQ(2u, archer->getDamageParticleSystems().size());
    ASSERT_NE(nullptr, archer->getFire());
    ASSERT_EQ(1u, archer->getSmokeParticleSystems().size());
    ASSERT_FALSE(archer->getUnitParticleSystems().empty());
    const std::size_t skillEffects = archer->getUnitParticleSystems().size();
    const std::map<int, Shared::Graphics::UnitParticleSystem *> inUse = archer->getDamageParticleSystemsInUse();
    std::map<int, int> keyPlaces;
    for (const auto &entry : inUse) {
        const auto &list = archer->getDamageParticleSystems();
        keyPlaces[entry.first] = static_cast<int>(std::find(list.begin(), list.end(), entry.second) - list.begin());
    }
    const std::unique_ptr<XmlNode> saved = saveUnits();

    loadUnits(saved.get());
    const Unit *loaded = unit(1);
    EXPECT_EQ(skillEffects, loaded->getUnitParticleSystems().size());
    EXPECT_EQ(2u, loaded->getDamageParticleSystems().size());
    ASSERT_EQ(1u, loaded->getFireParticleSystems().size()) << "the fire is listed once";
    EXPECT_EQ(loaded->getFire(), loaded->getFireParticleSystems()[0]);
    EXPECT_EQ(1u, loaded->getSmokeParticleSystems().size());
    for (const auto &entry : loaded->getDamageParticleSystemsInUse()) {
        const auto &list = loaded->getDamageParticleSystems();
        EXPECT_EQ(keyPlaces[entry.first], std::find(list.begin(), list.end(), entry.second) - list.begin())
            << "damage type " << entry.first << " keeps its own system";
    }
    int owned = 0;
    for (const Shared::Graphics::ParticleSystem *particleSystem : particles.getParticleSystems()) {
        owned += particleSystem->getParticleOwner() == loaded ? 1 : 0;
    }
    // Four damage, fire and smoke effects, the skill's, and the rally the
    // archer gives itself: its giver and receiver effects.
    EXPECT_EQ(static_cast<int>(skillEffects) + 4 + 2, owned) << "every effect drawn, owned by the loaded unit";
    const std::unique_ptr<XmlNode> again = saveUnits();
    EXPECT_EQ(xmlNodeText(saved.get()), xmlNodeText(again.get()));
}

TEST_F(UnitSaveGameTest, AnEmptyReferenceAndOneToAGoneUnit) {
    Unit *peasant = born(7, unitType(south, "peasant"), southFaction, Vec2i(5, 5));
    XmlNode node("Command");
    UnitReference().saveGame(&node);
    UnitReference(peasant).saveGame(&node);
    EXPECT_EQ("<Command><UnitReference id=\"-1\"></UnitReference>"
              "<UnitReference id=\"7\" factionIndex=\"1\"></UnitReference></Command>",
              xmlNodeText(&node));

    UnitReference empty;
    empty.loadGame(&node, &match->world);
    EXPECT_EQ(-1, empty.getUnitId());
    EXPECT_EQ(nullptr, empty.getFaction());
    XmlNode second("Command");
    second.addChild("UnitReference")->addAttribute("id", "7");
    second.getChild("UnitReference")->addAttribute("factionIndex", "1");
    UnitReference toPeasant;
    toPeasant.loadGame(&second, &match->world);
    EXPECT_EQ(peasant, toPeasant.getUnit());
    southFaction->removeUnit(peasant);
    EXPECT_EQ(nullptr, toPeasant.getUnit());
    EXPECT_EQ(7, toPeasant.getUnitId());
    delete peasant;
}

TEST_F(UnitSaveGameStates, DamagedOrHostileNodesFailWithAClearError) {
    struct Case {
        const char *what;
        std::function<void(XmlNode *unit)> damage;
        const char *error;
    };
    const auto setAttribute = [](const char *child, const char *name, const char *value) {
        return [=](XmlNode *unit) {
            XmlNode *node = child[0] == '\0' ? unit : unit->getChild(child);
            if (node->hasAttribute(name)) {
                node->getAttribute(name)->setValue(value);
            } else {
                node->addAttribute(name, value);
            }
        };
    };
    const Case cases[] = {
        {"position off the map", setAttribute("", "pos", "x [40] y [3]"), "Saved unit does not fit on the map"},
        {"position not a position", setAttribute("", "pos", "x [4]"), "x [4]"},
        {"path cell off the map",
         [](XmlNode *unit) {
             unit->getChild("UnitPathBasic")->getChild("pathQueue")->getAttribute("vec")->setValue("x [5] y [32]");
         },
         "Invalid map path position"},
        {"target position off the map", setAttribute("", "targetPos", "x [3] y [-1]"), "targetPos is off the map"},
        {"last position off the map", setAttribute("", "lastPos", "x [33] y [1]"), "lastPos is off the map"},
        {"unknown unit type", setAttribute("", "type", "dragon"), "Unit type not found: [dragon]"},
        {"unknown pre-morph type", setAttribute("", "preMorph_type", "dragon"), "Unit type not found: [dragon]"},
        {"unknown skill", setAttribute("", "currSkillName", "fly_skill"), "No skill named \"fly_skill\""},
        {"skill class out of range", setAttribute("", "currSkillClass", "12"), "Saved skill class out of range"},
        {"field out of range", setAttribute("", "currField", "2"), "Saved unit field out of range"},
        {"negative field", setAttribute("", "targetField", "-1"), "Saved unit field out of range"},
        {"animation index out of range", setAttribute("", "lastModelIndexForCurrSkillType", "9"),
         "animation index out of range"},
        {"unknown load type", setAttribute("", "loadType", "mithril"), "Resource Type not found"},
        {"faction index past the factions", setAttribute("UnitReference", "factionIndex", "2"),
         "factionIndex >= world->getFactionCount() [2] : [2]"},
        {"negative faction index", setAttribute("UnitReference", "factionIndex", "-1"),
         "factionIndex >= world->getFactionCount() [-1] : [2]"},
        {"not a number", setAttribute("", "hp", "many"), "many"},
        {"progress beyond any integer", setAttribute("", "progress", "1e30"), "progress out of range"},
        {"unknown command type", setAttribute("Command", "commandType", "999"), "Saved command type not found"},
        {"giver's skill unknown", setAttribute("UnitAttackBoostEffectOriginator", "skillType", "fly_skill"),
         "No skill named \"fly_skill\""},
        {"giver's skill class out of range", setAttribute("UnitAttackBoostEffectOriginator", "skillClass", "99"),
         "Saved skill class out of range"},
        {"effect's skill class out of range", setAttribute("UnitAttackBoostEffect", "source-skill-class", "-4"),
         "Saved skill class out of range"},
        {"effect's skill unknown", setAttribute("UnitAttackBoostEffect", "source-skill-type", "fly_skill"),
         "No skill named \"fly_skill\""},
        {"id of a unit already read", setAttribute("", "id", "3"), "Saved unit id is already in use: 3"},
        {"stuck position off the map", setAttribute("", "lastStuckPos", "x [3] y [40]"), "lastStuckPos is off the map"},
        {"path search goal off the map", setAttribute("", "currentPathFinderDesiredFinalPos", "x [-2] y [1]"),
         "currentPathFinderDesiredFinalPos is off the map"},
        {"failed search count not a number", setAttribute("", "pathfindFailedConsecutiveFrameCount", "often"),
         "often"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startMatch();
        // The archer (id 1) moves with a path and an order while it boosts
        // its neighbours; the knight (id 3) is read before it.
        boosted();
        Unit *archer = unit(1);
        ASSERT_EQ(crSuccess, give(archer, "move", Vec2i(9, 9)).code);
        archer->getPath()->add(Vec2i(5, 5));
        std::unique_ptr<XmlNode> saved = saveUnits();
        XmlNode *archerNode = saved->getChild("Faction")->getChild("Unit", 0);
        c.damage(archerNode);

        startMatch();
        XmlNode *factionNode = saved->getChild("Faction");
        northFaction->addUnit(Unit::loadGame(factionNode->getChild("Unit", 2), &settings, northFaction,
                                             &match->world));
        const std::string error =
            errorOf([&] { Unit::loadGame(archerNode, &settings, northFaction, &match->world); });
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_EQ(1, northFaction->getUnitCount());
        EXPECT_EQ(nullptr, match->map()->getCell(Vec2i(4, 4))->getUnit(fLand)) << "nothing left in the map";
    }
}

TEST_F(UnitSaveGameTest, ThePathSearchRecordsReadBackAsTheyWere) {
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
    worker->setInBailOutAttempt(true);
    worker->setUsePathfinderExtendedMaxNodes(true);
    worker->setPathfindFailedConsecutiveFrameCount(4000000000u);
    worker->setCurrentPathFinderDesiredFinalPos(Vec2i(9, 4));
    worker->setLastStuckPos(Vec2i(7, 2));
    const std::unique_ptr<XmlNode> first = saveUnits();
    const XmlNode *node = first->getChild("Faction")->getChild("Unit");
    EXPECT_EQ("1", node->getAttribute("inBailOutAttempt")->getValue());
    EXPECT_EQ("1", node->getAttribute("usePathfinderExtendedMaxNodes")->getValue());
    EXPECT_EQ("4000000000", node->getAttribute("pathfindFailedConsecutiveFrameCount")->getValue());
    EXPECT_EQ("x [9] y [4]", node->getAttribute("currentPathFinderDesiredFinalPos")->getValue());
    EXPECT_EQ("x [7] y [2]", node->getAttribute("lastStuckPos")->getValue());

    const std::unique_ptr<XmlNode> second = roundTrip(first.get());
    const Unit *loaded = unit(1);
    EXPECT_TRUE(loaded->getInBailOutAttempt());
    EXPECT_TRUE(loaded->getUsePathfinderExtendedMaxNodes());
    EXPECT_EQ(4000000000u, loaded->getPathfindFailedConsecutiveFrameCount());
    EXPECT_EQ(Vec2i(9, 4), loaded->getCurrentPathFinderDesiredFinalPos());
    EXPECT_EQ(Vec2i(7, 2), loaded->getLastStuckPos());
    EXPECT_EQ(xmlNodeText(first.get()), xmlNodeText(second.get()));
}

TEST_F(UnitSaveGameTest, OnlyTheBasicPathFinderLoadsUnits) {
    born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
    const std::unique_ptr<XmlNode> saved = saveUnits();
    startMatch();
    settings.setPathFinderType(1);
    EXPECT_EQ("detected unsupported pathfinder type!", errorOf([&] {
                  Unit::loadGame(saved->getChild("Faction")->getChild("Unit"), &settings, northFaction,
                                 &match->world);
              }));
}

TEST_F(UnitSaveGameTest, NumbersAreWrittenInTheirSavedForms) {
    // Floats with six decimals and a '.', whatever the locale; positions
    // and vectors in their text forms; an old float progress reads back cut.
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(3, 3));
    worker->setTargetPos(Vec2i(6, 7));
    worker->resetHighlight();
    std::unique_ptr<XmlNode> saved = saveUnits();
    XmlNode *node = saved->getChild("Faction")->getChild("Unit");
    EXPECT_EQ("1.000000", node->getAttribute("highlight")->getValue());
    EXPECT_EQ("x [6] y [7]", node->getAttribute("targetPos")->getValue());
    EXPECT_EQ("x [0] y [0] z [0]", node->getAttribute("targetVec")->getValue());
    EXPECT_EQ("", node->getAttribute("preMorph_type")->getValue());
    EXPECT_FALSE(node->hasAttribute("loadType"));
    EXPECT_FALSE(node->hasChild("Level"));
    const std::string rotation = node->getAttribute("targetRotation")->getValue();
    EXPECT_EQ(rotation.size() - 7, rotation.find('.')) << rotation;
    node->getAttribute("progress")->setValue("150000.000000");
    loadUnits(saved.get());
    EXPECT_EQ(150000, unit(1)->getProgress());
}

}  // namespace
