// A faction's switch-team votes: one per asking faction, answered one at a
// time in order of the asking faction's index.

#include "type_instances/faction.h"

namespace Zorvan { namespace Game {

void Faction::setSwitchTeamVote(const SwitchTeamVote &vote) { switchTeamVotes[vote.factionIndex] = vote; }

SwitchTeamVote *Faction::getSwitchTeamVote(int askingFactionIndex) {
    const auto found = switchTeamVotes.find(askingFactionIndex);
    return found == switchTeamVotes.end() ? nullptr : &found->second;
}

SwitchTeamVote *Faction::getFirstOpenSwitchTeamVote() {
    for (auto &entry : switchTeamVotes) {
        if (!entry.second.voted) {
            return &entry.second;
        }
    }
    return nullptr;
}

}}  // namespace Zorvan::Game
