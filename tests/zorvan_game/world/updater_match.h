#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../type_instances/fixture_match.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/skill_type.h"
#include "world/unit_updater.h"
#include "world/world.h"

namespace ZorvanTest {

// The fixture match with its unit updater bound, the local player on team 0
// and a third faction, "west": northmen on team 1, so that knights and
// archers of both teams can fight. The map is surfaceSide² surface cells
// (twice as many cells a side).
class UpdaterMatch : public FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        // The units' own generators are drawn from on the main thread only.
        Shared::Platform::setMainThreadId();
        // Warnings and hits may sound: the sound renderer reads its volumes.
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "80", true);
        }
        playableTree();
        bindMatch(8);
    }

    // The fixture tree with what fights need: walking archers tire and a
    // killed peasant leaves loot; then what a test's own patch adds.
    void playableTree() {
        match.reset();
        const std::string factions = root.path() + "techs/fixture_tree/factions/";
        for (const auto &entry : std::filesystem::recursive_directory_iterator(factions)) {
            if (entry.path().extension() != ".xml" || entry.path().parent_path().parent_path().filename() != "units") {
                continue;
            }
            std::string text = readFile(entry.path().string());
            if (entry.path().filename() == "archer.xml") {
                // Walking tires archers, so that they can run out of energy.
                replaceAll(text, "<name value=\"move_skill\" />", "<name value=\"move_skill\" /><ep-cost value=\"3\" />");
            }
            if (entry.path().filename() == "peasant.xml") {
                replaceAll(text, "</parameters>",
                           "<resources-death>"
                           "<resource name=\"energy\" amount-faction-percent=\"50\" loss-faction-percent=\"50\" />"
                           "<resource name=\"gold\" amount-value=\"30\" loss-value=\"1000\" />"
                           "<resource name=\"food\" loss-value=\"1000\" allow-negative=\"true\" />"
                           "</resources-death></parameters>");
            }
            patchUnitType(entry.path().filename().string(), text);
            std::ofstream(entry.path().string(), std::ios::binary | std::ios::trunc) << text;
        }
        tree.reset(new Zorvan::Game::TechTree(Zorvan::Game::TechTree::SearchPaths{root.path() + "techs/"}));
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        tree->loadByName("fixture_tree", {"northmen", "southmen"}, &checksum, loadedFiles, false);
        north = tree->getTypeByName("northmen");
        south = tree->getTypeByName("southmen");
    }

    // A test's own change of a unit type's XML (file name, text).
    virtual void patchUnitType(const std::string & /*fileName*/, std::string & /*text*/) {}

    static std::string readFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void replaceAll(std::string &text, const std::string &from, const std::string &to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }

    // A new match on a map of that surface side, bound as above, with a
    // worker thread for every faction when asked; its events go to the
    // recording script unless another script manager is given.
    void bindMatch(int surfaceSide, bool workers = false, Zorvan::Game::ScriptManager *scriptManager = nullptr) {
        match.reset();
        match.reset(new LiveMatch(surfaceSide, surfaceSide));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(0);
        match->world.setThisTeamIndex(0);
        match->world.setScriptManager(scriptManager != nullptr ? scriptManager : &script);
        northFaction = match->addFaction(north, 0, tree.get(), true, workers);
        southFaction = match->addFaction(south, 1, tree.get(), true, workers);
        westFaction = match->addFaction(north, 1, tree.get(), true, workers);
        match->world.setFrameCount(1);
        updater()->init(&match->game);
    }

    Zorvan::Game::UnitUpdater *updater() { return match->world.getUnitUpdater(); }

    // A finished unit of the faction's type of that name.
    Zorvan::Game::Unit *unit(int id, Zorvan::Game::Faction *faction, const char *typeName,
                             const Zorvan::Game::Vec2i &pos) {
        return born(id, faction->getType()->getUnitType(typeName), faction, pos);
    }

    // The unit's command type of that name, given as its only order.
    void order(Zorvan::Game::Unit *unit, const char *commandName, const Zorvan::Game::Vec2i &pos,
               bool queue = false) {
        const Zorvan::Game::CommandResult result =
            unit->giveCommand(new Zorvan::Game::Command(command(unit->getType(), commandName), pos), queue);
        ASSERT_EQ(Zorvan::Game::crSuccess, result.code) << result.text;
    }
    void orderOn(Zorvan::Game::Unit *unit, const char *commandName, const Zorvan::Game::Unit *target) {
        const Zorvan::Game::CommandResult result =
            unit->giveCommand(new Zorvan::Game::Command(command(unit->getType(), commandName), target));
        ASSERT_EQ(Zorvan::Game::crSuccess, result.code) << result.text;
    }

    // World frames until the predicate holds or the limit is reached; the
    // frames run.
    template <class Done>
    int runUntil(Done done, int limit) {
        int frames = 0;
        while (frames < limit && !done()) {
            match->world.updateAllFactionUnits();
            ++frames;
        }
        return frames;
    }

    const Zorvan::Game::SkillType *skill(const Zorvan::Game::Unit *unit, const char *name) const {
        const Zorvan::Game::UnitType *type = unit->getType();
        for (int i = 0; i < type->getSkillTypeCount(); ++i) {
            if (type->getSkillType(i)->getName() == name) {
                return type->getSkillType(i);
            }
        }
        ADD_FAILURE() << "no skill " << name;
        return nullptr;
    }

    RecordingScript script;
    Zorvan::Game::Faction *westFaction = nullptr;
};

}  // namespace ZorvanTest
