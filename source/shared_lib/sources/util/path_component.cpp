/*
 * Accepts or refuses names and relative paths: a path is split at either slash, and each step must
 * pass the same byte check.
 */
#include "util/path_component.h"

namespace Shared { namespace Util {

bool isSafePathComponent(const std::string &name) { return isSafePathStep(name); }

// Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes. Bytes from 0x80 up
// are accepted, which lets UTF-8 names through.
bool isSafePathStep(std::string_view name) {
    if (name.empty() || name == ".") {
        return false;
    }
    // One pass, one table look-up a byte: every step of every file name a
    // tech tree gives comes here.
    struct RefusedBytes {
        bool of[256];
        constexpr RefusedBytes() : of() {
            for (int byte = 0; byte < 0x20; ++byte) {
                of[byte] = true;
            }
            of[0x7f] = true;
            of[static_cast<unsigned char>('/')] = true;
            of[static_cast<unsigned char>('\\')] = true;
            of[static_cast<unsigned char>(':')] = true;
        }
    };
    static constexpr RefusedBytes refused;
    char previous = '\0';
    for (const char c : name) {
        if (refused.of[static_cast<unsigned char>(c)] || (c == '.' && previous == '.')) {
            return false;
        }
        previous = c;
    }
    return true;
}

// A leading, doubled or trailing separator gives an empty step, so "/a", "a//b", "a/" and the
// empty path are all refused.
bool isSafeRelativePath(const std::string &path) {
    size_t start = 0;
    while (true) {
        const size_t end = path.find_first_of("/\\", start);
        const std::string step = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!isSafePathComponent(step)) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

}}  // namespace Shared::Util
