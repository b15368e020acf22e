/*
 * Wraps one end of a pipe as an owned descriptor, with a negative value meaning closed. Reads and
 * writes retry when a signal interrupts them, and a write to a pipe without a reader comes back as
 * false instead of killing the process through SIGPIPE.
 */
#include "platform/posix/pipe_end.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace Shared { namespace Platform {

namespace {

// Keeps SIGPIPE away from the calling thread while it lives: the signal a
// failed pipe write raises is held pending instead of delivered, and taken off
// again before the thread's old mask returns, so that it never arrives later.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // A SIGPIPE already pending from elsewhere is not ours to swallow.
        alreadyPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        blocked = pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask) == 0;
    }
    ~SigpipeBlock() {
        if (!blocked) {
            return;
        }
        // Takes off only a signal that this guard's own write raised. The zero timeout keeps the
        // destructor from waiting if none is pending, and the loop repeats only on EINTR.
        if (raisedHere && !alreadyPending) {
            const timespec noWait{0, 0};
            while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
    SigpipeBlock(const SigpipeBlock &) = delete;
    SigpipeBlock &operator=(const SigpipeBlock &) = delete;

    void noteBrokenPipe() { raisedHere = true; }

private:
    sigset_t pipeSignal;
    sigset_t previousMask;
    bool alreadyPending = false;
    bool blocked = false;
    bool raisedHere = false;
};

}  // namespace

// Takes ownership of the new descriptor after closing the old one, so passing the descriptor
// already held would store a closed one.
void PipeEnd::reset(int newDescriptor) {
    close();
    descriptor = newDescriptor;
}

void PipeEnd::close() {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

bool PipeEnd::canReadWithoutBlocking() const {
    if (descriptor < 0) {
        return false;
    }
    pollfd entry{descriptor, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // Hang-up and error count as ready too: a read then returns at once with end of file or an
    // error.
    return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// May return fewer bytes than asked for; 0 means the writers have closed, and -1 an error or a
// closed end.
ssize_t PipeEnd::readSome(void *buffer, std::size_t size) const {
    if (descriptor < 0) {
        return -1;
    }
    ssize_t count = 0;
    do {
        count = ::read(descriptor, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

bool PipeEnd::writeAll(const void *bytes, std::size_t size) const {
    if (descriptor < 0) {
        return false;
    }
    SigpipeBlock guard;
    const char *next = static_cast<const char *>(bytes);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                guard.noteBrokenPipe();
            }
            return false;
        }
        // A pipe may accept only part of the data: if 10 bytes are left and 4 are written, the
        // next pass starts 4 bytes on with 6 left.
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}}  // namespace Shared::Platform
