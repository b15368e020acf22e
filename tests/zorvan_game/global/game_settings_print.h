#pragma once

#include <ostream>

#include "global/game_settings.h"

namespace Zorvan { namespace Game {
// A failed comparison of two settings prints them whole.
inline void PrintTo(const GameSettings &settings, std::ostream *out) { *out << settings.toString(); }
}}  // namespace Zorvan::Game
