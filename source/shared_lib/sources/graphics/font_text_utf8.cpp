/*
 * Decodes UTF-8 one code point at a time and refuses overlong forms, surrogates and values above
 * 0x10FFFF. A caller passes the returned position back in until it reaches length, and position
 * must be below length on entry. Malformed input yields the replacement and advances by one byte,
 * so such a loop always ends.
 */
#include "graphics/font_text_utf8.h"

namespace Shared { namespace Graphics {

namespace {

struct SequenceRule {
    unsigned char leadMask;  // bits of the lead byte that carry the value
    size_t continuations;
    uint32_t smallest;  // shorter forms are overlong
};

bool sequenceRule(unsigned char lead, SequenceRule &rule) {
    if (lead >= 0xC2 && lead <= 0xDF) rule = SequenceRule{0x1F, 1, 0x80};
    else if (lead >= 0xE0 && lead <= 0xEF) rule = SequenceRule{0x0F, 2, 0x800};
    else if (lead >= 0xF0 && lead <= 0xF4) rule = SequenceRule{0x07, 3, 0x10000};
    else return false;
    return true;
}

}  // namespace

size_t nextUtf8CodePoint(const char *text, size_t length, size_t position, uint32_t &codePoint,
                         uint32_t replacement) {
    const unsigned char lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        codePoint = lead;
        return position + 1;
    }
    codePoint = replacement;
    SequenceRule rule;
    // The lead byte is one of the bytes left, hence <=: a lead that needs 2 continuations with
    // only 2 bytes left is cut short.
    if (!sequenceRule(lead, rule) || length - position <= rule.continuations) return position + 1;
    uint32_t value = lead & rule.leadMask;
    for (size_t i = 1; i <= rule.continuations; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80) return position + 1;
        // Each continuation adds six bits: for 0xC3 0xA9 the lead leaves 3, and (3 << 6) | 0x29 is
        // 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < rule.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return position + 1;
    codePoint = value;
    return position + 1 + rule.continuations;
}

}}  // namespace Shared::Graphics
