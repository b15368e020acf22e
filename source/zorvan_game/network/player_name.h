#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The one rule for a player's name wherever it is typed, sent or taken: at
// most this many characters (UTF-8, not bytes), so that a name in any script
// fits the intro's field, the lobby's edit field and the host's rows alike.
constexpr int maxPlayerNameCharacters = 16;

// What the host's rows show for a seat whose player it does not know yet:
// never a player's name, so never sent nor taken as one.
constexpr const char *openSeatName = "???";
inline bool namesAPlayer(const std::string &name) { return !name.empty() && name != openSeatName; }

// The name as the rule allows it: cut after its 16th character, never inside
// one, and every control character (a tab, a line break) made a space, so
// that it cannot move or break the text it is shown in.
std::string fittedPlayerName(const std::string &name);

// The name within a field of maxBytes bytes (the intro's), cut at the end of
// a character; the lobby's first request brings the whole name.
std::string playerNameWithin(const std::string &name, std::size_t maxBytes);

// The fitted name, numbered ("alpha 2", "alpha 3", …) when another player
// already has it, so that no joiner passes for someone else; the number
// stays within the rule by cutting the name before it.
std::string distinctPlayerName(const std::string &name, const std::vector<std::string> &takenNames);

}}  // namespace Zorvan::Game
