#include "platform/sdl/text_encoding.h"

#include <algorithm>
#include <cstring>

namespace Shared { namespace Platform {

namespace {

bool isContinuationByte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// True when the `count` bytes after index `lead` lie inside the text and are all
// continuation bytes.
bool hasContinuationBytes(const unsigned char *text, size_t length, size_t lead, size_t count) {
    if (lead + count >= length) {
        return false;
    }
    for (size_t i = 1; i <= count; ++i) {
        if (!isContinuationByte(text[lead + i])) {
            return false;
        }
    }
    return true;
}

// The number of bytes the sequence led by this byte announces in all, 1 for a
// byte that cannot lead one.
int announcedSequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 1;
}

}  // namespace

char *latin1ToUtf8(const char *latin1Text) {
    if (latin1Text == nullptr || latin1Text[0] == '\0') {
        return new char[1]{'\0'};
    }
    const size_t length = std::strlen(latin1Text);
    size_t highBytes = 0;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(latin1Text[i]) >= 0x80) ++highBytes;
    }
    char *result = new char[length + highBytes + 1];
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(latin1Text[i]);
        if (byte < 0x80) {
            result[out++] = static_cast<char>(byte);
        } else if (byte >= 0xC0) {
            result[out++] = static_cast<char>(0xC3);
            result[out++] = static_cast<char>(byte - 0x40);
        } else {
            result[out++] = static_cast<char>(0xC2);
            result[out++] = static_cast<char>(byte);
        }
    }
    result[out] = '\0';
    return result;
}

char *decodeUtf8Text(const char *utf8Text) {
    const size_t length = utf8Text == nullptr ? 0 : std::strlen(utf8Text);
    // One byte more than eight per input byte, so that even an empty input gives
    // a terminated text.
    char *result = new char[8 * length + 1]();
    const unsigned char *text = reinterpret_cast<const unsigned char *>(utf8Text);
    size_t out = 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = text[i];
        size_t step = 1;
        char decoded = '?';
        if (lead < 0x80) {
            decoded = static_cast<char>(lead);
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            if (hasContinuationBytes(text, length, i, 1)) {
                const unsigned code = ((lead & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
                if (code < 256) decoded = static_cast<char>(code);
                step = 2;
            }
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (hasContinuationBytes(text, length, i, 2)) step = 3;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            if (hasContinuationBytes(text, length, i, 3)) step = 4;
        }
        result[out++] = decoded;
        i += step;
    }
    return result;
}

int utf8SequenceLength(const char *text) {
    if (text == nullptr) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return 1;  // the terminator of an empty text included
    size_t further = 0;
    if (lead >= 0xC2 && lead <= 0xDF) further = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) further = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) further = 3;
    // Looking at most four bytes ahead is enough: no sequence announces more.
    const size_t terminatorIndex = strnlen(text, 4);
    return static_cast<int>(1 + std::min(further, terminatorIndex));
}

bool isAsciiText(const std::string &text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::vector<int> getUtf8CharacterLengths(const std::string &text) {
    std::vector<int> lengths;
    size_t position = 0;
    while (position < text.size()) {
        const size_t remaining = text.size() - position;
        const size_t announced =
            static_cast<size_t>(announcedSequenceLength(static_cast<unsigned char>(text[position])));
        const size_t length = std::min(announced, remaining);
        lengths.push_back(static_cast<int>(length));
        position += length;
    }
    return lengths;
}

void reverseUtf8Text(std::string &text) {
    if (text.empty()) return;
    std::string reversed(text.rbegin(), text.rend());
    // After the byte reversal every lead byte stands behind its continuation
    // bytes; walking backwards, each lead puts its own sequence back in order.
    // A lead without enough bytes before it (a cut sequence) is left alone.
    size_t i = reversed.size() - 1;
    while (i >= 1) {
        const unsigned char byte = static_cast<unsigned char>(reversed[i]);
        size_t sequenceLength = 1;
        if (byte >= 0xC0 && byte <= 0xDF) sequenceLength = 2;
        else if (byte >= 0xE0 && byte <= 0xEF) sequenceLength = 3;
        else if (byte >= 0xF0) sequenceLength = 4;
        if (sequenceLength > 1 && i + 1 >= sequenceLength) {
            const size_t first = i + 1 - sequenceLength;
            std::reverse(reversed.begin() + static_cast<std::ptrdiff_t>(first),
                         reversed.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            if (first == 0) break;
            i = first - 1;
        } else {
            --i;
        }
    }
    text = reversed;
}

}}  // namespace Shared::Platform
