#include "world/world.h"

namespace Zorvan { namespace Game {

// The once-a-second step of the world (fog of war, the units' per-second
// step, the consumables' balance) comes with the world record; until then a
// second passes without it.
void World::tick() {}

}}  // namespace Zorvan::Game
