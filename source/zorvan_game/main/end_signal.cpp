/*
 * Records SIGTERM and SIGINT in one flag, which the handler installed by catchTerminationSignals
 * sets and received() reads.
 */
#include "main/end_signal.h"

#include <signal.h>

namespace Zorvan { namespace Game {

namespace {

volatile sig_atomic_t endSignalled = 0;

void noteEndSignal(int) { endSignalled = 1; }

}  // namespace

void EndSignal::catchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after one delivery, so repeating the signal kills.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool EndSignal::received() { return endSignalled != 0; }

}}  // namespace Zorvan::Game
