/*
 * Writes raw bytes and arrays of numbers to a binary file and remembers whether anything went
 * wrong. The calls run open, writes, close. A failure makes all later writes fail until the next
 * open, so checking the result of close is enough. The destructor closes a file left open but
 * cannot report an error.
 */
#include "graphics/z3m_file_writer.h"

#include "util/byte_order.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Graphics {

Z3mFileWriter::~Z3mFileWriter() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool Z3mFileWriter::open(const std::string &path) {
    if (file != nullptr) {
        // Opening again closes the earlier file first, and its failures are forgotten.
        std::fclose(file);
    }
    file = std::fopen(path.c_str(), "wb");
    failed = file == nullptr;
    return !failed;
}

bool Z3mFileWriter::write(const void *bytes, size_t size) {
    if (failed || file == nullptr) {
        // Writing without an open file also counts as a failure.
        failed = true;
        return false;
    }
    if (size > 0 && std::fwrite(bytes, 1, size, file) != size) {
        failed = true;
    }
    return !failed;
}

template <typename T>
bool Z3mFileWriter::writeValues(const T *values, size_t count) {
    if (!PlatformByteOrder::isBigEndianHost<T>()) {
        return write(values, count * sizeof(T));
    }
    // Big-endian hosts turn the values around in small batches.
    T batch[256];
    for (size_t done = 0; done < count;) {
        // The last batch may be shorter: 600 values go out as 256, 256 and 88.
        const size_t size = count - done < 256 ? count - done : 256;
        for (size_t i = 0; i < size; ++i) {
            batch[i] = PlatformByteOrder::toCommonEndian(values[done + i]);
        }
        if (!write(batch, size * sizeof(T))) {
            return false;
        }
        done += size;
    }
    return !failed;
}

bool Z3mFileWriter::writeFloats(const float *values, size_t count) { return writeValues(values, count); }

bool Z3mFileWriter::writeU32s(const uint32_t *values, size_t count) { return writeValues(values, count); }

bool Z3mFileWriter::close() {
    if (file == nullptr) {
        return false;
    }
    // Flushing brings out errors in bytes still buffered, such as those of a full disk.
    if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        failed = true;
    }
    if (std::fclose(file) != 0) {
        failed = true;
    }
    // Keeps the destructor from closing the file again; a second close returns false.
    file = nullptr;
    return !failed;
}

}}  // namespace Shared::Graphics
