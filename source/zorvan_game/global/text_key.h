#pragma once

namespace Zorvan { namespace Game {

// Marks a language key that a table holds for a later lookup, so that the
// check of the language files finds it among the keys the code asks for.
constexpr const char *textKey(const char *key) { return key; }

}}  // namespace Zorvan::Game
