#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The computer player's built-in numbers that a faction file may override,
// by number; the faction file may also give them by these names.
enum AIBehaviorStaticValueCategory {
    aibsvcMaxBuildRadius = 0,
    aibsvcMinMinWarriors = 1,
    aibsvcMinMinWarriorsExpandCpuEasy = 2,
    aibsvcMinMinWarriorsExpandCpuMega = 3,
    aibsvcMinMinWarriorsExpandCpuUltra = 4,
    aibsvcMinMinWarriorsExpandCpuNormal = 5,
    aibsvcMaxMinWarriors = 6,
    aibsvcMaxExpansions = 7,
    aibsvcVillageRadius = 8,
    aibsvcMinStaticResourceCount = 9,
    aibsvcScoutResourceRange = 10,
    aibsvcMinWorkerAttackersHarvesting = 11,
    aibsvcMinBuildSpacing = 12,
    aibsvcCount = 13
};

// The number of the static value of exactly that name ("MaxBuildRadius" ...
// "MinBuildSpacing", case sensitive). Any other text raises
// std::runtime_error "unknown enum lookup [<name>]". Safe to call from several
// threads at once.
int aiBehaviorStaticValueFromName(const std::string &name);

}}  // namespace Zorvan::Game
