/*
 * Draws session keys and rejoin secrets from the system's random source, masks keys for display
 * and checks a returned secret against the kept one. Both draws take their bits from one helper
 * that yields 32 bits at a time, and nothing is stored between calls.
 */
#include "network/session_key.h"

#include <sys/random.h>

#include <cstdint>
#include <random>

namespace Zorvan { namespace Game {

namespace {

uint32_t systemRandomWord() {
    uint32_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // Without the system call the library's device source still is the
        // system's random source.
        std::random_device device;
        bits = device();
    }
    return bits;
}

}  // namespace

int drawSessionKey() {
    for (;;) {
        // Clearing the top bit keeps the draw within 0 to 2147483647, so the cast cannot give a
        // negative key; a zero is simply drawn again.
        const int key = static_cast<int>(systemRandomWord() & 0x7fffffffu);
        if (key != 0) {
            return key;
        }
    }
}

std::string maskSessionKey(int key) {
    std::string text = std::to_string(key);
    const std::size_t shown = 2;
    for (std::size_t index = 0; index + shown < text.size(); ++index) {
        if (text[index] != '-') {
            text[index] = '*';
        }
    }
    // Short keys never enter the loop above and are masked whole: 42 becomes **, while 12345
    // becomes ***45.
    return text.size() <= shown ? std::string(text.size(), '*') : text;
}

std::string drawRejoinSecret() {
    static const char digits[] = "0123456789abcdef";
    std::string secret;
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = systemRandomWord();
        // The lowest four bits come out first: the word 0x1234abcd is written as dcba4321.
        for (int digit = 0; digit < 8; ++digit, bits >>= 4) {
            secret += digits[bits & 0xfu];
        }
    }
    return secret;
}

bool rejoinSecretsMatch(const std::string &kept, const std::string &returned) {
    if (kept.empty() || kept.size() != returned.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t index = 0; index < kept.size(); ++index) {
        // Differing bits are gathered rather than returned on, so each character is looked at.
        difference |= static_cast<unsigned char>(kept[index] ^ returned[index]);
    }
    return difference == 0;
}

}}  // namespace Zorvan::Game
