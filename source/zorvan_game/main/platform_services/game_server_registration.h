#pragma once

namespace Zorvan { namespace Game {

// Lets the network manager make the game's real host interface (the game
// port, the file transfer port and the admin status port) whenever a screen
// or a match asks for the host role. The process does this once at start-up,
// before the first state exists; tests that drive matches in process leave it
// out so that their hosts open no ports.
void registerGameServerInterface();

}}  // namespace Zorvan::Game
