#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

namespace Shared { namespace Graphics {

// Byte access of the image readers to their input stream.

// Bytes from the current position to the end; 0 when the stream cannot tell.
// The position is left as it was.
uint64_t remainingStreamBytes(std::istream &in);

// Reads exactly count bytes; false when the stream ends or fails first.
bool readStreamBytes(std::istream &in, void *data, size_t count);

// Skips count bytes; false when fewer remain.
bool skipStreamBytes(std::istream &in, uint64_t count);

}}  // namespace Shared::Graphics
