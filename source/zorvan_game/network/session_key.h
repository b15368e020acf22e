#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A fresh session key for a newly accepted client: drawn from the system's
// random source (safe from any thread), positive, never 0. Uniqueness among
// the slots is the server's to check.
int drawSessionKey();

// A session key as logs, status reports and saved games may show it: every
// digit but the last two hidden, so that nobody who reads them can take over
// a connection or the administrating player's rights.
std::string maskSessionKey(int key);

// A fresh rejoin secret: 128 bits of the system's random source as 32
// lower-case hexadecimal digits. The host hands one to each player in the
// greeting only that player receives; a returning player is moved back to its
// old slot only when it shows the secret of that slot as well as its unique
// id, which every player sees.
std::string drawRejoinSecret();

// Whether a returned secret is the kept one; an empty secret matches nothing.
// The comparison takes the same time wherever the two first differ.
bool rejoinSecretsMatch(const std::string &kept, const std::string &returned);

}}  // namespace Zorvan::Game
