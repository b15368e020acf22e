#include "main/program/program_rates.h"

namespace Zorvan { namespace Game {

int ProgramRates::updateFps = 40;
int ProgramRates::cameraFps = 100;

}}  // namespace Zorvan::Game
