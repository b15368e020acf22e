#pragma once

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

class Faction;

// A faction's team colour as the HUD shows it: the first pixel of its
// colour texture; white when it has none to read (headless, or the pixels
// were let go).
Shared::Graphics::Vec3f teamColorOf(const Faction *faction);

}}  // namespace Zorvan::Game
