#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Shared { namespace Graphics {

// Reads a model file's bytes from the front, refusing every request that asks
// for more than is left. Counts from a file are multiplied out in 64 bits and
// compared with what is left before anything is allocated or copied, so a
// damaged or hostile file can neither overrun the buffer nor make the reader
// allocate memory the file does not back. Needs nothing beyond the standard
// library (the converters use it too).
//
// It reads either a buffer or an open file of a known size. From a file the
// arrays go straight into their destination, without a copy of the whole file
// in between; a file that ends before its size raises std::runtime_error.
class Z3mByteCursor {
public:
    Z3mByteCursor(const uint8_t *data, size_t size) : data(data), size(size), offset(0) {}
    // The file's next size bytes; the file stays open and owned by the caller.
    Z3mByteCursor(std::FILE *file, size_t size) : data(nullptr), size(size), offset(0), file(file) {}

    uint64_t remaining() const { return size - offset; }
    size_t position() const { return offset; }
    // Whether count elements of elementSize bytes are left; no overflow for any
    // 32-bit count and size.
    bool has(uint64_t count, uint64_t elementSize) const;

    // The next size bytes, or null (and nothing consumed) when fewer are left.
    // From a file they stay valid until the next take.
    const uint8_t *take(uint64_t size);
    bool skip(uint64_t size);
    // Little-endian floats and 32-bit values into host order; false (nothing
    // consumed) when fewer than count are left.
    bool takeFloats(float *out, uint64_t count);
    bool takeU32s(uint32_t *out, uint64_t count);

    bool isFile() const { return file != nullptr; }
    // From a file: count bytes read into out, or std::runtime_error.
    void readFromFile(void *out, size_t count);

private:
    const uint8_t *data;
    size_t size;
    size_t offset;
    std::FILE *file = nullptr;
    std::vector<uint8_t> piece;
};

}}  // namespace Shared::Graphics
