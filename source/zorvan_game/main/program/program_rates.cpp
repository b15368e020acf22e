/*
 * Gives the loop's shared step rates their starting values.
 */
#include "main/program/program_rates.h"

#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

int ProgramRates::updateFps = GameConstants::updateFps;
// One camera step per 10 ms.
int ProgramRates::cameraFps = 100;

}}  // namespace Zorvan::Game
