#include "ai/ai.h"

namespace Zorvan { namespace Game {

// The rule list of every computer player, in the order they run.
void Ai::createRules() {}

}}  // namespace Zorvan::Game
