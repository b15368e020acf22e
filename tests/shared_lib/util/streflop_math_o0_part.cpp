// Built with -O0 (see tests/CMakeLists.txt): the library's own source compiled a
// second time, inside a namespace of its own so that it cannot clash with the
// optimised copy in shared_lib.
//
// The standard headers it uses come first, at global scope, so that their
// include guards keep them out of the namespace; the library's header is left
// to the source itself, which then declares its functions inside it.
#include <cstdint>
#include <cstring>

#include "streflop_math_o0_part.h"

namespace StreflopAtO0 {
namespace Copy {
#include "../../../source/shared_lib/sources/util/streflop_math.cpp"
}  // namespace Copy

float sinf(float x) {
    return Copy::Shared::Util::streflopSinf(x);
}

float cosf(float x) {
    return Copy::Shared::Util::streflopCosf(x);
}

float atan2f(float y, float x) {
    return Copy::Shared::Util::streflopAtan2f(y, x);
}

float sqrtf(float x) {
    return Copy::Shared::Util::streflopSqrtf(x);
}

}  // namespace StreflopAtO0
