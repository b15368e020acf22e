#include "network/session_key.h"

#include <sys/random.h>

#include <cstdint>
#include <random>

namespace Zorvan { namespace Game {

int drawSessionKey() {
    for (;;) {
        uint32_t bits = 0;
        if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
            // Without the system call the library's device source still is
            // the system's random source.
            std::random_device device;
            bits = device();
        }
        const int key = static_cast<int>(bits & 0x7fffffffu);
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
    return text.size() <= shown ? std::string(text.size(), '*') : text;
}

}}  // namespace Zorvan::Game
