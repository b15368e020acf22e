#pragma once

#include <csignal>

#include <sys/resource.h>

namespace ZorvanTest {

// Limits the size of every file this process and the children it starts
// meanwhile write, as a full disk would: a write beyond the limit fails
// (EFBIG) instead of raising SIGXFSZ. The children keep the limit for their
// lives; the process gets its own back with the object's end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        applied = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        applied = applied && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isApplied() const { return applied; }

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
    bool applied = false;
};

}  // namespace ZorvanTest
