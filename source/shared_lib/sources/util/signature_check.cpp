/*
 * Checks a file against a detached Ed25519 signature with libsodium, both signature and public key
 * being given as hexadecimal text. verifyFile decodes the two, reads the whole file into memory
 * and lets the library compare; the first step that fails writes reason and ends the check with
 * false.
 */
#include "util/signature_check.h"

#include <sodium.h>

#include <fstream>
#include <iterator>

namespace Shared { namespace Util {

namespace {

// The -1 for other characters lies outside 0..15, so decodeHex can tell it from a digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readWholeFile(const std::string &path, std::string &bytes, std::string &reason) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        reason = "cannot read [" + path + "]";
        return false;
    }
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, caught before the unsigned cast. Checking the size ahead of resize
    // bounds the memory taken.
    if (size < 0 || static_cast<unsigned long long>(size) > SignatureCheck::maxFileBytes) {
        reason = "[" + path + "] is larger than a signed file may be";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A file that shrank since its size was taken gives a short read and is refused.
    if (!in.read(&bytes[0], size)) {
        reason = "cannot read [" + path + "]";
        return false;
    }
    return true;
}

}  // namespace

bool SignatureCheck::decodeHex(const std::string &hex, std::size_t byteCount, std::string &bytes) {
    // Also rules out odd lengths and keeps the indexes below in range.
    if (hex.size() != byteCount * 2) return false;
    bytes.assign(byteCount, '\0');
    for (std::size_t i = 0; i < byteCount; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "a7" becomes 10 * 16 + 7 = 167.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

bool SignatureCheck::verifyFile(const std::string &path, const std::string &signatureHex,
                                const std::string &publicKeyHex, std::string &reason) {
    // Repeated calls are fine: sodium_init returns 1 once initialised, and only a negative result
    // is a failure.
    if (sodium_init() < 0) {
        reason = "the signature library could not start";
        return false;
    }
    std::string signature;
    if (signatureHex.empty()) {
        reason = "no signature was given";
        return false;
    }
    if (!decodeHex(signatureHex, signatureBytes, signature)) {
        reason = "the signature is not " + std::to_string(signatureBytes) + " bytes of hexadecimal text";
        return false;
    }
    std::string publicKey;
    if (!decodeHex(publicKeyHex, publicKeyBytes, publicKey)) {
        reason = "the publisher's key is not " + std::to_string(publicKeyBytes) + " bytes of hexadecimal text";
        return false;
    }
    std::string bytes;
    if (!readWholeFile(path, bytes, reason)) return false;
    // Takes signature and key without lengths, relying on decodeHex having enforced them.
    const int result = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                                   reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                                   reinterpret_cast<const unsigned char *>(publicKey.data()));
    if (result != 0) {
        reason = "the signature does not match the publisher's key";
        return false;
    }
    return true;
}

}}  // namespace Shared::Util
