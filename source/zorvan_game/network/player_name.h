#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The one rule for a player's name wherever it is typed, sent or taken: at
// most this many characters (UTF-8, not bytes) and at most this many bytes,
// so that a name in any script fits every field that carries it after the
// intro (the launch record's 60-byte field the tightest) and the host's rows
// alike.
constexpr int maxPlayerNameCharacters = 16;
constexpr std::size_t maxPlayerNameBytes = 59;

// What the host's rows show for a seat whose player it does not know yet,
// and for a seat nobody may take: never a player's name, so never sent nor
// taken as one.
constexpr const char *openSeatName = "???";
constexpr const char *closedSeatName = "Closed";

// False for an empty name, one that holds no letter, digit, punctuation or
// symbol a reader sees (only spaces, characters drawn as nothing such as
// U+200B or the braille blank U+2800, lone combining marks, private-use
// characters), and a mark of the program's own however it is padded ("??? ",
// " Closed"): such a text would show a blank player, an open seat or the
// System's lines.
bool namesAPlayer(const std::string &name);

// The name as the rule allows it and a reader sees it: bytes that are no
// UTF-8 made U+FFFD first (a peer's name is counted as every screen will show
// it), every control character (a tab, a line break) made a space, so that it
// cannot move or break the text it is shown in, characters drawn as nothing
// dropped (the joiners of an emoji sequence kept), its ends cleared of white
// space, composed (NFC), then cut after its 16th character or the last whole
// one within 59 bytes.
std::string fittedPlayerName(const std::string &name);

// The fitted name, or the fitted fallback (the machine's name) when it names
// no player; empty when neither does.
std::string fittedPlayerNameOr(const std::string &name, const std::string &fallback);

// The player's own name as the settings give it ("NetPlayerName"), fitted;
// the machine's name when that names no player.
std::string configuredPlayerName();

// The name within a field of maxBytes bytes (the intro's), cut at the end of
// a character; the lobby's first request brings the whole name.
std::string playerNameWithin(const std::string &name, std::size_t maxBytes);

// The fitted name, numbered ("alpha 2", "alpha 3", …) when another player
// already has it as a reader sees it ("alpha " and "alpha" are one name, so
// are "alpha" with U+2800 or U+034F in it, the two forms of "José", and an
// emoji sequence with and without its joiners), so that no joiner passes for
// someone else; the number stays within the rule by cutting the name before
// it. A name that names no player is taken as `nameless` (numbered the same
// way).
std::string distinctPlayerName(const std::string &name, const std::vector<std::string> &takenNames,
                               const std::string &nameless);

// distinctPlayerName, with one line in the error log when the name shown is
// not the one asked for.
std::string shownPlayerName(const std::string &asked, const std::vector<std::string> &takenNames,
                            const std::string &nameless);

// The name a player's switch request asks to be shown by, as the host takes
// it: empty when the request names nobody (blank, only spaces, a mark such as
// "???"), so that the player keeps the name it has; otherwise fitted and
// numbered when one of `otherNames` (every other player's, not the player's
// own) already has it.
std::string requestedPlayerName(const std::string &asked, const std::vector<std::string> &otherNames);

}}  // namespace Zorvan::Game
