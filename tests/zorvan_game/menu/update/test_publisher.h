#pragma once

#include <string>
#include <vector>

#include "../../../shared_lib/graphics/image_test_tools.h"
#include "temp_dir.h"

namespace ZorvanTest {

// A publisher of the tests' own: an Ed25519 key made by openssl in a test
// folder, its public half as the game reads it, and signatures of files as a
// publisher would make them.
class TestPublisher {
public:
    explicit TestPublisher(const std::string &folder) : key(folder + "publisher.pem"), folder(folder) {
        made = runTool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key}).status == 0 &&
               runTool({"openssl", "pkey", "-in", key, "-pubout", "-outform", "DER", "-out", folder + "pub.der"})
                       .status == 0;
        const std::string der = readFileBytes(folder + "pub.der");
        if (made && der.size() >= 32) publicKeyHex = hexOf(der.substr(der.size() - 32));
    }

    bool ready() const { return made && !publicKeyHex.empty(); }
    // The signature of the file's bytes as hexadecimal text; empty on failure.
    std::string sign(const std::string &file) const {
        const std::string signature = folder + "signature.bin";
        if (runTool({"openssl", "pkeyutl", "-sign", "-inkey", key, "-rawin", "-in", file, "-out", signature}).status != 0) {
            return "";
        }
        return hexOf(readFileBytes(signature));
    }

    std::string publicKeyHex;

private:
    static std::string hexOf(const std::string &bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (const unsigned char c : bytes) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }

    std::string key;
    std::string folder;
    bool made = false;
};

}  // namespace ZorvanTest
