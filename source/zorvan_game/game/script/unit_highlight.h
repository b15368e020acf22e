#pragma once

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// The circle a script has drawn around a unit. Values out of range take the
// renderer's defaults when drawn (a red part below 0: the faction's colour).
struct UnitHighlight {
    float radius = 0.0f;
    float thickness = 0.0f;
    Shared::Graphics::Vec4f colour;
};

}}  // namespace Zorvan::Game
