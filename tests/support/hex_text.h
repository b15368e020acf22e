#pragma once

#include <string>

namespace ZorvanTest {

// Bytes as lower-case hex, as the tests' peers print and take raw bytes.
inline std::string hexOf(const std::string &text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace ZorvanTest
