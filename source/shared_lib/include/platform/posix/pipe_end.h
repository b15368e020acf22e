#pragma once

#include <cstddef>
#include <sys/types.h>

namespace Shared { namespace Platform {

// One end of an anonymous pipe given to the process by number (inherited from
// the parent that started it). The end is owned: it is closed with the object.
//
// Writing never ends the process: a write to a pipe whose reader has gone
// fails with false instead of raising SIGPIPE, whatever the process does with
// that signal elsewhere.
class PipeEnd {
public:
    PipeEnd() = default;
    explicit PipeEnd(int descriptor) : descriptor(descriptor) {}
    ~PipeEnd() { close(); }
    PipeEnd(const PipeEnd &) = delete;
    PipeEnd &operator=(const PipeEnd &) = delete;

    bool isOpen() const { return descriptor >= 0; }
    int getDescriptor() const { return descriptor; }

    // Takes over another descriptor, closing the one held.
    void reset(int newDescriptor);
    void close();

    // Without waiting: whether a read would not block, which is also the case
    // when the writer has closed its end (the read then gives 0 bytes).
    bool canReadWithoutBlocking() const;
    // Reads what is there, up to size bytes: the count, 0 at the end of the
    // pipe, -1 on an error.
    ssize_t readSome(void *buffer, std::size_t size) const;
    // Writes all bytes (a short write is continued); false on any error,
    // including a reader that has gone.
    bool writeAll(const void *bytes, std::size_t size) const;

private:
    int descriptor = -1;
};

}}  // namespace Shared::Platform
