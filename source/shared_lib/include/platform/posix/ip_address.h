#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace Platform {

// An IPv4 address: four bytes in the order of their dotted text.
class IpAddress {
public:
    IpAddress() = default;
    // Reads up to four dot-separated parts, each as atol reads it, keeping the low
    // 8 bits. A text with fewer parts wraps to its start again (so "192.168.1"
    // gives 192.168.1.192); parts after the fourth are ignored.
    explicit IpAddress(const std::string &text);

    std::string getString() const;
    uint8_t getByte(int index) const { return bytes[index]; }

private:
    uint8_t bytes[4] = {0, 0, 0, 0};
};

}}  // namespace Shared::Platform
