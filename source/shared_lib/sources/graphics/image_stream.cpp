/*
 * Bounds-checked helpers for reading images from a stream; a stream that cannot seek counts as
 * having no bytes left.
 */
#include "graphics/image_stream.h"

namespace Shared { namespace Graphics {

uint64_t remainingStreamBytes(std::istream &in) {
    const std::streampos position = in.tellg();
    if (position < 0 || !in.seekg(0, std::ios::end)) {
        in.clear();
        return 0;
    }
    const std::streampos end = in.tellg();
    in.seekg(position);
    return end > position ? static_cast<uint64_t>(end - position) : 0;
}

// A short read returns false, though the bytes that did arrive are already in data.
bool readStreamBytes(std::istream &in, void *data, size_t count) {
    in.read(static_cast<char *>(data), static_cast<std::streamsize>(count));
    return static_cast<size_t>(in.gcount()) == count && !in.fail();
}

bool skipStreamBytes(std::istream &in, uint64_t count) {
    if (count == 0) {
        return true;
    }
    // Checked beforehand because seeking past the end may succeed on a file stream.
    if (count > remainingStreamBytes(in)) {
        return false;
    }
    in.seekg(static_cast<std::streamoff>(count), std::ios::cur);
    return !in.fail();
}

}}  // namespace Shared::Graphics
