#include "platform/common/shared_library_values.h"

namespace Shared { namespace PlatformCommon {

const char *const sharedLibraryVersionString = "v0.4.1";

namespace {

// Function-local so that code run during static initialisation of other files
// already finds the initial value.
std::string &defaultWindowFont() {
    static std::string font = "fixed";
    return font;
}

}  // namespace

const std::string &getDefaultWindowFont() { return defaultWindowFont(); }

void setDefaultWindowFont(const std::string &font) { defaultWindowFont() = font; }

}}  // namespace Shared::PlatformCommon
