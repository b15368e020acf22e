#include "graphics/z3m_byte_cursor.h"

#include <cstring>

#include "util/byte_order.h"

using Shared::Util::PlatformByteOrder;

namespace Shared { namespace Graphics {

namespace {

template <typename T>
bool takeValues(Z3mByteCursor &cursor, T *out, uint64_t count) {
    if (!cursor.has(count, sizeof(T))) {
        return false;
    }
    const uint8_t *bytes = cursor.take(count * sizeof(T));
    if (count > 0) {
        std::memcpy(out, bytes, static_cast<size_t>(count) * sizeof(T));
        PlatformByteOrder::fromCommonEndianArray(out, static_cast<size_t>(count));
    }
    return true;
}

}  // namespace

bool Z3mByteCursor::has(uint64_t count, uint64_t elementSize) const {
    if (elementSize == 0 || count == 0) {
        return true;
    }
    return count <= remaining() / elementSize;
}

const uint8_t *Z3mByteCursor::take(uint64_t count) {
    if (!has(count, 1)) {
        return nullptr;
    }
    // Zero bytes are always there, even in an empty buffer.
    static const uint8_t nothing = 0;
    if (data == nullptr) {
        return &nothing;
    }
    const uint8_t *start = data + offset;
    offset += static_cast<size_t>(count);
    return start;
}

bool Z3mByteCursor::skip(uint64_t count) { return take(count) != nullptr; }

bool Z3mByteCursor::takeFloats(float *out, uint64_t count) { return takeValues(*this, out, count); }

bool Z3mByteCursor::takeU32s(uint32_t *out, uint64_t count) { return takeValues(*this, out, count); }

}}  // namespace Shared::Graphics
