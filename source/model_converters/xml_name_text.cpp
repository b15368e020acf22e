/*
 * Converts names between a model's single bytes and XML text, one character at a time. The writer
 * of the XML form uses the first function, the writer of the binary form the second.
 */
#include "xml_name_text.h"

namespace Shared { namespace Graphics {

std::string xmlAttributeText(const std::string &name) {
    std::string text;
    for (char c : name) {
        // Where char is signed, 0xE9 would be negative and miss the test for 0x7F and above; as
        // unsigned it becomes "&#233;".
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '"': text += "&quot;"; break;
            default:
                if (byte >= 0x7F || byte == '\t' || byte == '\n' || byte == '\r') {
                    text += "&#" + std::to_string(byte) + ";";
                } else if (byte < 0x20) {
                    text += '?';
                } else {
                    text += c;
                }
        }
    }
    return text;
}

std::string modelNameFromXml(const std::string &value) {
    std::string latin1;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(value[i]);
        if (lead < 0x80) {
            latin1 += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < value.size()) {
            // U+0080 to U+00FF: two bytes, 110000xx 10xxxxxx.
            const unsigned char next = static_cast<unsigned char>(value[++i]);
            // The lead's low two bits go above the next byte's six: 0xC3 0xA9 gives 0xC0 | 0x29 =
            // 0xE9.
            latin1 += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        } else {
            return value;
        }
    }
    return latin1;
}

}}  // namespace Shared::Graphics
