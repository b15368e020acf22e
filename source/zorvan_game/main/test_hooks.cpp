#include "main/test_hooks.h"

#include <stdexcept>
#include <thread>

namespace Zorvan { namespace Game {

namespace {
TestHookReader hookReader = nullptr;
}

void installTestHookReader(TestHookReader reader) { hookReader = reader; }

bool testHookActive(const char *name) { return hookReader != nullptr && hookReader(name); }

namespace {
// Read at run time, so the compiler cannot see that the write below faults.
int *volatile crashTarget = nullptr;
}  // namespace

__attribute__((noinline)) void zorvanTestCrashHook() { *crashTarget = 42; }

void runCrashTestHooks() {
    if (testHookActive("crash")) {
        zorvanTestCrashHook();
    }
    if (testHookActive("thread-crash")) {
        std::thread(zorvanTestCrashHook).join();
    }
    if (testHookActive("uncaught")) {
        std::thread([] { throw std::logic_error("disk full"); }).join();
    }
}

}}  // namespace Zorvan::Game
