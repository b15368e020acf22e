/*
 * Turns the name of a static value into its enum number through one constant table that is filled
 * at the first lookup and only read after that.
 */
#include "types/ai_behavior_static_value_category.h"

#include <map>
#include <stdexcept>

namespace Zorvan { namespace Game {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when two threads make the first lookup together.
const std::map<std::string, int> &staticValueNames() {
    // The entries use the enumerators, so renumbering the enum keeps the table right, but a new
    // enumerator needs an entry here or its name raises. aibsvcCount has none, being the number of
    // values and not a value.
    static const std::map<std::string, int> names = {
        {"MaxBuildRadius", aibsvcMaxBuildRadius},
        {"MinMinWarriors", aibsvcMinMinWarriors},
        {"MinMinWarriorsExpandCpuEasy", aibsvcMinMinWarriorsExpandCpuEasy},
        {"MinMinWarriorsExpandCpuMega", aibsvcMinMinWarriorsExpandCpuMega},
        {"MinMinWarriorsExpandCpuUltra", aibsvcMinMinWarriorsExpandCpuUltra},
        {"MinMinWarriorsExpandCpuNormal", aibsvcMinMinWarriorsExpandCpuNormal},
        {"MaxMinWarriors", aibsvcMaxMinWarriors},
        {"MaxExpansions", aibsvcMaxExpansions},
        {"VillageRadius", aibsvcVillageRadius},
        {"MinStaticResourceCount", aibsvcMinStaticResourceCount},
        {"ScoutResourceRange", aibsvcScoutResourceRange},
        {"MinWorkerAttackersHarvesting", aibsvcMinWorkerAttackersHarvesting},
        {"MinBuildSpacing", aibsvcMinBuildSpacing},
    };
    // The table lives until the program ends, so the reference stays valid after the call.
    return names;
}

}  // namespace

int aiBehaviorStaticValueFromName(const std::string &name) {
    const std::map<std::string, int> &names = staticValueNames();
    const auto found = names.find(name);
    if (found == names.end()) {
        throw std::runtime_error("unknown enum lookup [" + name + "]");
    }
    return found->second;
}

}}  // namespace Zorvan::Game
