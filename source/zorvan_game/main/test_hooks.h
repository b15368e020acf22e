#pragma once

namespace Zorvan { namespace Game {

// Fault injection for the program's own process tests. The shipped program
// installs no reader, so every hook is off there; the test build's entry
// installs one that reads the comma-separated words of the environment
// variable ZORVAN_TEST_HOOK. Hooks never change the option table.
typedef bool (*TestHookReader)(const char *name);
void installTestHookReader(TestHookReader reader);
bool testHookActive(const char *name);

// The crashes a process test asks for: "crash" faults in
// zorvanTestCrashHook on the main thread, "thread-crash" on a thread of its
// own, "uncaught" throws an exception nobody catches; "runtime-error" (tested
// in the main body) fails the start-up with the game's own error (a
// refusal), "start-up-fault" with a library's exception (a fault),
// "crash-after-start-up" (tested in the main body) faults once the user
// folders are known.
void runCrashTestHooks();
// Writes through a null pointer; kept out of line so that its frame names it.
void zorvanTestCrashHook();

}}  // namespace Zorvan::Game
