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

}}  // namespace Zorvan::Game
