#pragma once

namespace Zorvan { namespace Game {

// A headless server has no window whose events carry a termination: a
// SIGTERM or SIGINT from its administrator (or a service manager) is caught
// here and ends the main loop as "quit" does, so that the server leaves its
// master server's list and exits normally. A second signal during the
// shutdown ends the process at once.
class EndSignal {
public:
    static void catchTerminationSignals();
    static bool received();
};

}}  // namespace Zorvan::Game
