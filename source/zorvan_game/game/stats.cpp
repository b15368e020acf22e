#include "game/stats.h"

namespace Zorvan { namespace Game {

void Stats::addDeath(int factionIndex, bool countInStats) {
    if (countInStats) {
        ++deaths[factionIndex];
    }
}

int Stats::getDeaths(int factionIndex) const {
    const auto found = deaths.find(factionIndex);
    return found != deaths.end() ? found->second : 0;
}

}}  // namespace Zorvan::Game
