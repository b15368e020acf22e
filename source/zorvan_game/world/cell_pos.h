#pragma once

#include <string>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

// A position on the map's cell grid (or, where said, its surface grid).
using Vec2i = Shared::Graphics::Vec2<int>;

// "x [3] y [4]": the form logs and saved games write cell positions in.
std::string cellPosText(const Vec2i &pos);
// Reads the form above; raises talvor_runtime_error for any other text, so a
// broken saved game never yields a made-up position.
Vec2i cellPosFromText(const std::string &text);

// Positions order by x, then y: the order of every map keyed by cells, which
// the simulation walks and so must be the same on every peer.
struct CellPosLess {
    bool operator()(const Vec2i &a, const Vec2i &b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

}}  // namespace Zorvan::Game
