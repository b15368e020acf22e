#pragma once

#include <cstdint>

struct SDL_semaphore;

namespace Shared { namespace Platform {

// A counting semaphore.
class Semaphore {
public:
    explicit Semaphore(uint32_t initialValue = 0);
    ~Semaphore();
    Semaphore(const Semaphore &) = delete;
    Semaphore &operator=(const Semaphore &) = delete;

    // Raises the count by one; 0 on success.
    int signal();
    // Takes one from the count, waiting for it without limit when
    // waitMilliseconds is negative, else at most that long. 0 when taken,
    // timedOut when the time ran out, negative on error.
    int32_t waitTillSignalled(int32_t waitMilliseconds = -1);

    static const int32_t timedOut;

private:
    SDL_semaphore *semaphore;
};

}}  // namespace Shared::Platform
