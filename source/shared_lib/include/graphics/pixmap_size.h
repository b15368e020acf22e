#pragma once

#include <cstdint>

namespace Shared { namespace Graphics {

// The most bytes one pixmap buffer may hold. Sizes come from file headers, so a
// header that asks for more is refused before anything is allocated. 1 GiB
// holds a 16384 x 16384 RGBA image, the largest texture drivers take.
constexpr uint64_t maxPixmapBytes = uint64_t(1) << 30;

// width x height x depth x components, worked out in 64 bits, when every factor
// is positive and the product is at most maxPixmapBytes; 0 otherwise.
uint64_t checkedPixmapBytes(int64_t width, int64_t height, int64_t depth, int64_t components);

}}  // namespace Shared::Graphics
