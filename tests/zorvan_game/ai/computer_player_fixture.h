#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"

namespace ZorvanTest {

// A rule due on every AI step (25 ms is one world frame) whose test answers
// true and whose execute runs the given action.
class ActionRule : public Zorvan::Game::AiRule {
public:
    ActionRule(Zorvan::Game::Ai *ai, std::function<void()> action) : AiRule(ai), action(std::move(action)) {}
    int getIntervalMs() const override { return 25; }
    std::string getName() const override { return "test action"; }
    bool test() override { return true; }
    void execute() override { action(); }

private:
    std::function<void()> action;
};

// The fixture match with both factions played by the computer ("CPU", so
// that their orders take the commander's road), start locations (2, 2) and
// (12, 12), no AI log, and the AI worker threads as a test asks.
class ComputerPlayerMatch : public FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        Shared::Platform::setMainThreadId();
        gameConfig().setString("AiLog", "0", true);
        gameConfig().setString("AiRedir", "false", true);
        useWorkerThreads(false);
        match.reset();
        match.reset(new LiveMatch(8, 8));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(-1);
        match->map()->setStartLocations({Zorvan::Game::Vec2i(2, 2), Zorvan::Game::Vec2i(12, 12)});
        northFaction = cpuFaction(north, 0);
        southFaction = cpuFaction(south, 1);
    }
    void TearDown() override {
        players.clear();
        FixtureMatch::TearDown();
    }

    void useWorkerThreads(bool on) { gameConfig().setString("EnableAIWorkerThreads", on ? "true" : "false", true); }

    Zorvan::Game::Faction *cpuFaction(const Zorvan::Game::FactionType *type, int index) {
        Zorvan::Game::Faction *faction = match->world.addFaction();
        faction->init(type, Zorvan::Game::ctCpu, tree.get(), &match->world, index, index, index, false, true, nullptr,
                      false);
        return faction;
    }

    Zorvan::Game::AiInterface *computerPlayer(int factionIndex) {
        players.emplace_back(new Zorvan::Game::AiInterface(&match->game, factionIndex, factionIndex));
        return players.back().get();
    }

    std::vector<std::unique_ptr<Zorvan::Game::AiInterface>> players;
};

}  // namespace ZorvanTest
