/*
 * Reads an IPv4 address from dotted text into four bytes, keeping the low eight bits of each part,
 * and writes the bytes back as text.
 */
#include "platform/posix/ip_address.h"

#include <cstdlib>

namespace Shared { namespace Platform {

IpAddress::IpAddress(const std::string &text) {
    if (text.empty()) {
        return;
    }
    std::string::size_type scan = 0;
    for (uint8_t &byte : bytes) {
        const std::string::size_type dot = text.find('.', scan);
        const std::string part = text.substr(scan, dot == std::string::npos ? std::string::npos : dot - scan);
        byte = static_cast<uint8_t>(std::atol(part.c_str()) & 0xff);
        // After the last part the scan starts again at the front, so "10.5" is read as 10.5.10.5.
        scan = dot == std::string::npos ? 0 : dot + 1;
    }
}

std::string IpAddress::getString() const {
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

}}  // namespace Shared::Platform
