#include "graphics/pixmap_size.h"

namespace Shared { namespace Graphics {

uint64_t checkedPixmapBytes(int64_t width, int64_t height, int64_t depth, int64_t components) {
    const int64_t factors[] = {width, height, depth, components};
    uint64_t bytes = 1;
    for (const int64_t factor : factors) {
        // Each factor fits in 32 bits and the running product stays at most
        // maxPixmapBytes (2^30), so no step can overflow 64 bits.
        if (factor <= 0 || factor > INT32_MAX) {
            return 0;
        }
        bytes *= static_cast<uint64_t>(factor);
        if (bytes > maxPixmapBytes) {
            return 0;
        }
    }
    return bytes;
}

}}  // namespace Shared::Graphics
