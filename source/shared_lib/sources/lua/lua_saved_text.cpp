/*
 * Stores a Lua string, which may hold arbitrary bytes, in an XML attribute and restores it.
 * Writing tests the value first: valid UTF-8 without control characters other than tab and line
 * ends goes in as it is, anything else as two hex digits per byte. A second attribute, named with
 * the suffix "_encoding", marks the hex form, and reading looks for it to tell the two apart.
 * Damaged hex raises an error instead of yielding part of the text.
 */
#include "lua/lua_saved_text.h"

#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Lua {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

const char *const hexDigits = "0123456789abcdef";
const char *const encodingSuffix = "_encoding";

// The length of the UTF-8 sequence at text[at], 0 when none starts there
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8SequenceLength(const std::string &text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned lowest = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A text cut off inside a sequence is refused here, before the loop reads past its last byte.
    if (at + length > text.size()) {
        return 0;
    }
    // The lead byte keeps its low bits and each following byte adds six: for E2 82 AC the mask is
    // 0x0F and the code grows from 2 to 0x82 to 0x20AC.
    unsigned code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone lets some bad forms through: E0 80 80 decodes to 0, below the 0x800 a
    // three-byte form needs, and ED A0 80 to the surrogate 0xD800.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= lowest && code <= 0x10FFFF && !surrogate ? length : 0;
}

// Knows lower case alone, the form hexDigits writes, and gives -1 for other characters.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool LuaSavedText::isPlainText(const std::string &text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        // Tabs and line ends are carried (a scenario's code is full of them);
        // the other control characters are not.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            return false;
        }
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

void LuaSavedText::write(XmlNode *node, const std::string &name, const std::string &value) {
    if (isPlainText(value)) {
        node->addAttribute(name, std::string())->setValue(value);
        return;
    }
    std::string hex;
    hex.reserve(value.size() * 2);
    for (const char byte : value) {
        // Without the cast, byte 0xFF would be -1 where char is signed and index before the
        // digits; as 255 it gives "ff".
        hex += hexDigits[static_cast<unsigned char>(byte) >> 4];
        hex += hexDigits[static_cast<unsigned char>(byte) & 0x0F];
    }
    node->addAttribute(name, std::string())->setValue(hex);
    node->addAttribute(name + encodingSuffix, "hex");
}

std::string LuaSavedText::read(const XmlNode &node, const std::string &name) {
    const std::string &stored = node.getAttribute(name)->getValue();
    const std::string encodingName = name + encodingSuffix;
    if (!node.hasAttribute(encodingName)) {
        return stored;
    }
    const std::string &encoding = node.getAttribute(encodingName)->getValue();
    if (encoding != "hex") {
        throw talvor_runtime_error("The saved text [" + name + "] has the unknown encoding [" + encoding + "]", true);
    }
    // Past this check each digit at an even place has a partner, so the loop can read stored[at +
    // 1].
    if (stored.size() % 2 != 0) {
        throw talvor_runtime_error("The saved text [" + name + "] has an odd number of hex digits", true);
    }
    std::string value;
    value.reserve(stored.size() / 2);
    for (std::size_t at = 0; at < stored.size(); at += 2) {
        const int high = hexValue(stored[at]);
        const int low = hexValue(stored[at + 1]);
        if (high < 0 || low < 0) {
            throw talvor_runtime_error("The saved text [" + name + "] holds [" + stored.substr(at, 2) +
                                           "], which are no hex digits",
                                       true);
        }
        value += static_cast<char>(high * 16 + low);
    }
    return value;
}

}}  // namespace Shared::Lua
