/*
 * Reads a model's bytes in order from either a memory buffer or an open file, keeping one offset
 * for both. Each read first asks has whether enough bytes remain; if not, it reports failure and
 * moves nothing. A file that fails during a read or seek throws instead.
 */
#include "graphics/z3m_byte_cursor.h"

#include <cstring>
#include <stdexcept>

#include "util/byte_order.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Graphics {

namespace {

template <typename T>
bool takeValues(Z3mByteCursor &cursor, T *out, uint64_t count) {
    if (!cursor.has(count, sizeof(T))) {
        return false;
    }
    // Returns before out is touched, so nothing is copied for an empty array.
    if (count == 0) {
        return true;
    }
    if (cursor.isFile()) {
        cursor.readFromFile(out, static_cast<size_t>(count) * sizeof(T));
    } else {
        // take cannot return null here, because has accepted the same number of bytes above.
        std::memcpy(out, cursor.take(count * sizeof(T)), static_cast<size_t>(count) * sizeof(T));
    }
    PlatformByteOrder::fromCommonEndianArray(out, static_cast<size_t>(count));
    return true;
}

}  // namespace

bool Z3mByteCursor::has(uint64_t count, uint64_t elementSize) const {
    if (elementSize == 0 || count == 0) {
        return true;
    }
    // Dividing avoids an overflow in count * elementSize. With 10 bytes left and 4-byte elements,
    // 10 / 4 allows two, so a count of 3 is refused.
    return count <= remaining() / elementSize;
}

const uint8_t *Z3mByteCursor::take(uint64_t count) {
    if (!has(count, 1)) {
        return nullptr;
    }
    // Zero bytes are always there, even in an empty buffer.
    static const uint8_t nothing = 0;
    if (file != nullptr && count > 0) {
        // The returned pointer leads into this buffer, so it holds only until the next take from
        // the file.
        piece.resize(static_cast<size_t>(count));
        readFromFile(piece.data(), piece.size());
        return piece.data();
    }
    if (data == nullptr) {
        return &nothing;
    }
    const uint8_t *start = data + offset;
    offset += static_cast<size_t>(count);
    return start;
}

bool Z3mByteCursor::skip(uint64_t count) {
    if (file == nullptr || !has(count, 1)) {
        return take(count) != nullptr;
    }
    if (count > 0 && std::fseek(file, static_cast<long>(count), SEEK_CUR) != 0) {
        throw std::runtime_error("the model file could not be read on");
    }
    offset += static_cast<size_t>(count);
    return true;
}

void Z3mByteCursor::readFromFile(void *out, size_t count) {
    if (std::fread(out, 1, count, file) != count) {
        throw std::runtime_error("the model file ended before its size");
    }
    // The offset moves only after a full read.
    offset += count;
}

bool Z3mByteCursor::takeFloats(float *out, uint64_t count) { return takeValues(*this, out, count); }

bool Z3mByteCursor::takeU32s(uint32_t *out, uint64_t count) { return takeValues(*this, out, count); }

}}  // namespace Shared::Graphics
