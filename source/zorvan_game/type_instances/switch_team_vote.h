#pragma once

namespace Zorvan { namespace Game {

// One faction's answer to a player who asks to join its team: the network
// commander makes one per member of the asked-for team, and the vote command
// fills in the answer.
struct SwitchTeamVote {
    int factionIndex = -1;  // the faction that asks to switch teams
    int oldTeam = -1;       // its team when it asked
    int newTeam = -1;       // the team it asks to join
    bool voted = false;     // this faction has answered
    bool allowSwitchTeam = false;
};

}}  // namespace Zorvan::Game
