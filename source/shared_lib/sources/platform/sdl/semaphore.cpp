/*
 * Wraps an SDL counting semaphore: construction either yields a handle or throws, signal adds one
 * to the count, and a wait takes one away, blocking while the count is zero.
 */
#include "platform/sdl/semaphore.h"

#include <SDL_mutex.h>

#include <cstdio>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

namespace {

// Function and line come from the caller, so the message points at the check that failed, not at
// this helper.
[[noreturn]] void throwNoSemaphore(const char *function, int line) {
    char text[1024];
    std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] semaphore == NULL", __FILE_NAME__, function, line);
    throw talvor_runtime_error(text);
}

}  // namespace

const int32_t Semaphore::timedOut = SDL_MUTEX_TIMEDOUT;

Semaphore::Semaphore(uint32_t initialValue) : semaphore(SDL_CreateSemaphore(initialValue)) {
    if (semaphore == nullptr) {
        throwNoSemaphore("Shared::Platform::Semaphore::Semaphore", __LINE__);
    }
}

Semaphore::~Semaphore() {
    // The constructor guarantees a handle, so there is nothing to complain about
    // here (and a destructor must not throw).
    SDL_DestroySemaphore(semaphore);
    semaphore = nullptr;
}

int Semaphore::signal() {
    if (semaphore == nullptr) {
        throwNoSemaphore("Shared::Platform::Semaphore::signal", __LINE__);
    }
    return SDL_SemPost(semaphore);
}

// Returns 0 when a count was taken, or timedOut when the limit passed first.
int32_t Semaphore::waitTillSignalled(int32_t waitMilliseconds) {
    if (semaphore == nullptr) {
        throwNoSemaphore("Shared::Platform::Semaphore::waitTillSignalled", __LINE__);
    }
    // A negative limit waits without end; 0 only polls, returning at once.
    if (waitMilliseconds < 0) {
        return SDL_SemWait(semaphore);
    }
    return SDL_SemWaitTimeout(semaphore, static_cast<Uint32>(waitMilliseconds));
}

}}  // namespace Shared::Platform
