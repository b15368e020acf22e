#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Shared { namespace Graphics {

// Writes a binary model file and checks every step: a failed write, flush or
// close makes the whole output count as failed, so a full disk is never taken
// for a complete file. Multi-byte values go out little-endian. Needs nothing
// beyond the standard library (the converters use it too).
class Z3mFileWriter {
public:
    Z3mFileWriter() = default;
    // Closes a file that is still open; its failure is the caller's concern only
    // through close().
    ~Z3mFileWriter();
    Z3mFileWriter(const Z3mFileWriter &) = delete;
    Z3mFileWriter &operator=(const Z3mFileWriter &) = delete;

    // Creates or empties the file; false when it cannot be opened.
    bool open(const std::string &path);
    // Each returns false once any write so far has failed.
    bool write(const void *bytes, size_t size);
    bool writeFloats(const float *values, size_t count);
    bool writeU32s(const uint32_t *values, size_t count);
    // Flushes and closes; true only when the file was open and every write,
    // the flush and the close succeeded.
    bool close();

    bool isOpen() const { return file != nullptr; }
    bool hasFailed() const { return failed; }

private:
    template <typename T>
    bool writeValues(const T *values, size_t count);

    FILE *file = nullptr;
    bool failed = false;
};

}}  // namespace Shared::Graphics
