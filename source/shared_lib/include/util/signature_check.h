#pragma once

#include <cstddef>
#include <string>

namespace Shared { namespace Util {

// Checks that a file is exactly what a publisher signed: an Ed25519 signature
// made over the file's whole bytes (as `openssl pkeyutl -sign -rawin` makes
// it), given with the publisher's public key as hexadecimal texts.
class SignatureCheck {
public:
    static constexpr std::size_t publicKeyBytes = 32;
    static constexpr std::size_t signatureBytes = 64;
    // Larger files are refused unread rather than held in memory.
    static constexpr std::size_t maxFileBytes = 512u * 1024u * 1024u;

    // True when the signature is the publisher's over the file; otherwise
    // false with the reason (a missing or malformed signature or key, an
    // unreadable or oversized file, or a signature that does not match).
    static bool verifyFile(const std::string &path, const std::string &signatureHex, const std::string &publicKeyHex,
                           std::string &reason);

    // The bytes of a hexadecimal text of exactly the given length in bytes
    // (either case, no separators); false when it is not one.
    static bool decodeHex(const std::string &hex, std::size_t byteCount, std::string &bytes);
};

}}  // namespace Shared::Util
