// Entry of the game: process set-up, then the game body under its error
// handling.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "main/main_setup.h"
#include "main/test_hooks.h"
#include "main/zorvan_main.h"

namespace {

#ifdef ZORVAN_TEST_HOOKS
// The test build reads its fault injection from the environment.
bool environmentHook(const char *name) {
    const char *value = std::getenv("ZORVAN_TEST_HOOK");
    if (value == nullptr) return false;
    const std::string words = std::string(",") + value + ",";
    return words.find(std::string(",") + name + ",") != std::string::npos;
}
#endif

}  // namespace

int main(int argc, char **argv) {
#ifdef ZORVAN_TEST_HOOKS
    Zorvan::Game::installTestHookReader(environmentHook);
#endif
    try {
        const int setupResult = Zorvan::Game::mainSetup(argc, argv);
        if (setupResult != 0) {
            return setupResult;
        }
    } catch (const std::exception &error) {
        // Nothing of the game is set up yet: the processor test failed.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return Zorvan::Game::runPlatformMain(argc, argv);
}
