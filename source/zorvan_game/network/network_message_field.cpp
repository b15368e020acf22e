/*
 * Turns a list of message fields into bytes and back in two encodings: a packed one with
 * big-endian numbers and length-prefixed texts, and a raw one with little-endian numbers and
 * full-width texts. Both walk the list in order and move their position on by each field's width.
 * Floats go through packFloat and unpackFloat in the packed form only. Received texts of either
 * encoding pass through storeReceivedText, which cleans them inside their field. The packed
 * functions check the space left before each field and throw when it runs out, with the earlier
 * fields already written.
 */
#include "network/network_message_field.h"

#include <algorithm>
#include <cstring>

#include "util/readable_text.h"
#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Packed float widths and exponent bits of the three float letters.
struct FloatLayout {
    // One bit is the sign and what remains after the exponent is the fraction: 16/5 leaves 10
    // fraction bits, 32/8 leaves 23 and 64/11 leaves 52.
    unsigned bits;
    unsigned expBits;
};

FloatLayout floatLayout(char letter) {
    switch (letter) {
    case 'f':
        return {16, 5};
    case 'd':
        return {32, 8};
    // Stands for 'g'. Callers test isFloatLetter first, so no other letter arrives here.
    default:
        return {64, 11};
    }
}

bool isFloatLetter(char letter) { return letter == 'f' || letter == 'd' || letter == 'g'; }

// Value 0x0127 with width 2 becomes the bytes 01 27. Shifting instead of copying memory gives the
// same bytes on a host of either byte order, and bits above the width are dropped.
void writeBigEndian(unsigned char *out, uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
}

uint64_t readBigEndian(const unsigned char *in, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | in[i];
    }
    return value;
}

void writeLittleEndian(unsigned char *out, uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

uint64_t readLittleEndian(const unsigned char *in, std::size_t width) {
    uint64_t value = 0;
    // Starts at the last byte, the most significant one, and counts down to 1 because an unsigned
    // index could never go below 0 to end the loop.
    for (std::size_t i = width; i > 0; --i) {
        value = (value << 8) | in[i - 1];
    }
    return value;
}

// The integer field's value, its bits in the low width bytes.
uint64_t loadInteger(const void *address, std::size_t width) {
    // memcpy is used because a field in a byte-packed record may be unaligned. The unsigned
    // temporaries keep the sign from spreading into the high bytes: an int8 of -1 loads as 0xFF.
    switch (width) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, address, 1);
        return v;
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, address, 2);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, address, 4);
        return v;
    }
    default: {
        uint64_t v;
        std::memcpy(&v, address, 8);
        return v;
    }
    }
}

void storeInteger(void *address, std::size_t width, uint64_t value) {
    switch (width) {
    case 1: {
        const uint8_t v = static_cast<uint8_t>(value);
        std::memcpy(address, &v, 1);
        break;
    }
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(address, &v, 2);
        break;
    }
    case 4: {
        const uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(address, &v, 4);
        break;
    }
    default:
        std::memcpy(address, &value, 8);
        break;
    }
}

// Letters 'f' and 'd' both point to a 4-byte float in memory and differ only in their packed
// width. Only 'g' points to a double, so the letter decides how many bytes may be read.
uint64_t loadPackedFloat(const NetworkMessageField &field) {
    const FloatLayout layout = floatLayout(field.getLetter());
    long double value;
    if (field.getLetter() == 'g') {
        double v;
        std::memcpy(&v, field.getAddress(), sizeof v);
        value = v;
    } else {
        float v;
        std::memcpy(&v, field.getAddress(), sizeof v);
        value = v;
    }
    return packFloat(value, layout.bits, layout.expBits);
}

void storePackedFloat(const NetworkMessageField &field, uint64_t pattern) {
    const FloatLayout layout = floatLayout(field.getLetter());
    const long double value = unpackFloat(pattern, layout.bits, layout.expBits);
    if (field.getLetter() == 'g') {
        const double v = static_cast<double>(value);
        std::memcpy(field.getAddress(), &v, sizeof v);
    } else {
        const float v = static_cast<float>(value);
        std::memcpy(field.getAddress(), &v, sizeof v);
    }
}

// The field as it came, its text made the received text. Bytes behind the
// text's zero other than zeros (the version field's tail) are kept: the
// cleaned text then keeps within the text's own bytes, else within the field.
void storeReceivedText(const NetworkMessageField &field, const unsigned char *bytes, std::size_t length) {
    char *text = static_cast<char *>(field.getAddress());
    const std::size_t width = field.getRawWidth();
    std::memset(text, 0, width);
    // At most width - 1 bytes are copied over the zeroed field, so its last byte stays zero and
    // ends the text.
    std::memcpy(text, bytes, std::min(length, width - 1));
    const std::size_t textLength = textOfField(text, width).size();
    const bool tail = std::any_of(text + textLength, text + width, [](char c) { return c != '\0'; });
    // Cleaning can lengthen a text, since one invalid byte becomes the three bytes of U+FFFD. With
    // a tail present, growth would overwrite it, so the limit is the text's present length:
    // \"ab\", a zero and \"xy\" in a field of 8 give room 2. Without a tail the text may grow to
    // 7.
    const std::size_t room = tail ? textLength : width - 1;
    const std::string received = receivedText(text, textLength, room + 1, field.keepsLineBreaks());
    std::memcpy(text, received.data(), received.size());
    // Clears what a shortened text leaves behind: 5 bytes cleaned down to 3 get 2 zeros. The max
    // makes the count 0 when the text grew, where the unsigned subtraction would otherwise wrap.
    std::memset(text + received.size(), 0, std::max(received.size(), textLength) - received.size());
}

[[noreturn]] void throwOverrun(const char *what, std::size_t needed, std::size_t left) {
    throw talvor_runtime_error(std::string(what) + " needs " + std::to_string(needed) + " bytes but only " +
                               std::to_string(left) + " are left in the message");
}

}  // namespace

NetworkMessageField::NetworkMessageField(char letter, void *address, std::size_t size)
    : letter(letter), address(address), width(size) {
    const std::size_t expected = letter == 's' ? size : packedNumberWidth(letter);
    // Float letters are checked against their size in memory, not their packed width: 'f' takes 2
    // packed bytes but must point to a 4-byte float.
    const bool sizeMatches = isFloatLetter(letter) ? size == (letter == 'g' ? sizeof(double) : sizeof(float))
                                                   : size == expected;
    // An unknown letter has expected width 0 and is refused here. Refusing size 0 also means that
    // a text's width - 1, used by the encoders and decoders, cannot wrap.
    if (expected == 0 || !sizeMatches || size == 0) {
        throw talvor_runtime_error(std::string("A message field of letter '") + letter + "' cannot hold " +
                                   std::to_string(size) + " bytes");
    }
}

NetworkMessageField NetworkMessageField::floatField(char letter, float *value) {
    // Any letter other than 'f' gives the 32-bit form.
    return NetworkMessageField(letter == 'f' ? 'f' : 'd', value, sizeof *value);
}

NetworkMessageField NetworkMessageField::doubleField(double *value) {
    return NetworkMessageField('g', value, sizeof *value);
}

std::size_t NetworkMessageField::packedNumberWidth(char letter) {
    switch (letter) {
    case 'c':
    case 'C':
        return 1;
    case 'h':
    case 'H':
    case 'f':
        return 2;
    case 'l':
    case 'L':
    case 'd':
        return 4;
    case 'q':
    case 'Q':
    case 'g':
        return 8;
    default:
        return 0;
    }
}

std::string packFormatOf(const NetworkMessageFields &fields) {
    std::string format;
    for (const NetworkMessageField &field : fields) {
        if (field.getLetter() == 's') {
            // The number is the text's raw width, not its packed size: char[128] gives \"128s\"
            // but takes 129 packed bytes, 2 for the length and 127 of text.
            format += std::to_string(field.getRawWidth());
        }
        format += field.getLetter();
    }
    return format;
}

// An int8, an int32 and a char[128] make 1 + 4 + 129 = 134 bytes here and 1 + 4 + 128 = 133 in
// rawSizeOf.
std::size_t packedSizeOf(const NetworkMessageFields &fields) {
    std::size_t size = 0;
    for (const NetworkMessageField &field : fields) {
        size += field.getPackedWidth();
    }
    return size;
}

std::size_t rawSizeOf(const NetworkMessageFields &fields) {
    std::size_t size = 0;
    for (const NetworkMessageField &field : fields) {
        size += field.getRawWidth();
    }
    return size;
}

std::size_t packFields(unsigned char *buffer, std::size_t capacity, const NetworkMessageField *fields,
                       std::size_t count) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const NetworkMessageField &field = fields[i];
        const std::size_t width = field.getPackedWidth();
        // used never exceeds capacity, so the subtraction cannot wrap, while a sum of used and
        // width could.
        if (width > capacity - used) {
            throwOverrun("Packing a field", width, capacity - used);
        }
        unsigned char *out = buffer + used;
        if (field.getLetter() == 's') {
            // The field's last byte is not sent. Zeros behind a short text do go out, which keeps
            // the packed length constant.
            const std::size_t length = field.getRawWidth() - 1;
            writeBigEndian(out, length, 2);
            std::memcpy(out + 2, field.getAddress(), length);
        } else if (isFloatLetter(field.getLetter())) {
            writeBigEndian(out, loadPackedFloat(field), width);
        } else {
            writeBigEndian(out, loadInteger(field.getAddress(), width), width);
        }
        used += width;
    }
    return used;
}

std::size_t unpackFields(const unsigned char *buffer, std::size_t size, const NetworkMessageField *fields,
                         std::size_t count) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const NetworkMessageField &field = fields[i];
        const unsigned char *in = buffer + used;
        const std::size_t left = size - used;
        if (field.getLetter() == 's') {
            if (left < 2) {
                throwOverrun("A packed text's length", 2, left);
            }
            const std::size_t length = readBigEndian(in, 2);
            if (length > left - 2) {
                throwOverrun("A packed text", length, left - 2);
            }
            // The sender's length may be longer than this field. With a width of 16 and a length
            // of 20, 15 bytes are kept.
            const std::size_t kept = length < field.getRawWidth() - 1 ? length : field.getRawWidth() - 1;
            storeReceivedText(field, in + 2, kept);
            // Steps over the announced length, not the kept one, or the next field would be read
            // from the middle of this text. In the example above that is 22 bytes.
            used += 2 + length;
            continue;
        }
        const std::size_t width = field.getPackedWidth();
        if (width > left) {
            throwOverrun("A packed number", width, left);
        }
        if (isFloatLetter(field.getLetter())) {
            storePackedFloat(field, readBigEndian(in, width));
        } else {
            storeInteger(field.getAddress(), width, readBigEndian(in, width));
        }
        used += width;
    }
    return used;
}

void writeRawFields(unsigned char *buffer, const NetworkMessageFields &fields) {
    for (const NetworkMessageField &field : fields) {
        if (field.getLetter() == 's') {
            std::memcpy(buffer, field.getAddress(), field.getRawWidth());
            buffer += field.getRawWidth();
            continue;
        }
        // A float's raw form is its memory image, in the common byte order.
        const std::size_t width = field.getRawWidth();
        writeLittleEndian(buffer, loadInteger(field.getAddress(), width), width);
        buffer += width;
    }
}

void readRawFields(const unsigned char *buffer, const NetworkMessageFields &fields) {
    for (const NetworkMessageField &field : fields) {
        if (field.getLetter() == 's') {
            // The field's last byte on the wire is ignored, yet the position below still moves by
            // the full width to stay in step with writeRawFields.
            storeReceivedText(field, buffer, field.getRawWidth() - 1);
            buffer += field.getRawWidth();
            continue;
        }
        // The raw width is the size in memory, so an 'f' field takes 4 bytes here and only 2 in
        // the packed form.
        const std::size_t width = field.getRawWidth();
        storeInteger(field.getAddress(), width, readLittleEndian(buffer, width));
        buffer += width;
    }
}

uint64_t packFloat(long double value, unsigned bits, unsigned expBits) {
    // Zero has to leave early, because doubling it would never reach 1 and the second loop would
    // not end. A negative zero loses its sign here.
    if (value == 0.0L) {
        return 0;
    }
    const unsigned significandBits = bits - expBits - 1;
    uint64_t sign = 0;
    long double normal = value;
    if (value < 0) {
        sign = 1;
        normal = -value;
    }
    // Scales the value into the range from 1 up to 2 and counts the steps. For 6.5 in the 16/5
    // layout this gives 1.625 and shift 2.
    int shift = 0;
    while (normal >= 2.0L) {
        normal /= 2.0L;
        ++shift;
    }
    while (normal < 1.0L) {
        normal *= 2.0L;
        --shift;
    }
    normal -= 1.0L;
    // The leading 1 is implied and not stored. For 6.5, 0.625 * 1024.5 is 640.3, cut to 640; the
    // exponent is 2 + 15 = 17, so the pattern is 0x4680.
    const uint64_t significand =
        static_cast<uint64_t>(normal * (static_cast<long double>(uint64_t(1) << significandBits) + 0.5L));
    const uint64_t exponent = static_cast<uint64_t>(shift + ((1 << (expBits - 1)) - 1));
    return (sign << (bits - 1)) | (exponent << significandBits) | significand;
}

long double unpackFloat(uint64_t pattern, unsigned bits, unsigned expBits) {
    // Without this case the implied leading 1 would turn the zero pattern into a small non-zero
    // number, 2 to the power -15 in the 16/5 layout.
    if (pattern == 0) {
        return 0.0L;
    }
    const unsigned significandBits = bits - expBits - 1;
    // Reverses packFloat: 0x4680 has fraction 640, giving 640 / 1024 + 1 = 1.625, and exponent 17
    // - 15 = 2, which doubles it twice to 6.5. The sign bit is applied last.
    long double result = static_cast<long double>(pattern & ((uint64_t(1) << significandBits) - 1));
    result /= static_cast<long double>(uint64_t(1) << significandBits);
    result += 1.0L;
    const int bias = (1 << (expBits - 1)) - 1;
    int shift = static_cast<int>((pattern >> significandBits) & ((uint64_t(1) << expBits) - 1)) - bias;
    for (; shift > 0; --shift) {
        result *= 2.0L;
    }
    for (; shift < 0; ++shift) {
        result /= 2.0L;
    }
    return ((pattern >> (bits - 1)) & 1) != 0 ? -result : result;
}

// The cast to the signed type of the same width restores the sign: bytes FF FE read as 65534 and
// become -2.
int16_t unpacki16(const unsigned char *bytes) { return static_cast<int16_t>(readBigEndian(bytes, 2)); }
int32_t unpacki32(const unsigned char *bytes) { return static_cast<int32_t>(readBigEndian(bytes, 4)); }
int64_t unpacki64(const unsigned char *bytes) { return static_cast<int64_t>(readBigEndian(bytes, 8)); }

void copyToTextField(char *field, std::size_t width, const std::string &text) {
    // The whole width is cleared first because the encoders send the bytes behind the text too,
    // and an earlier, longer text would otherwise go out with the new one.
    std::memset(field, 0, width);
    // A text too long for the field loses whole characters only: a cut
    // inside one would reach the peers as a broken character.
    std::memcpy(field, text.data(), Shared::Util::utf8BytesWithin(text, width - 1));
}

std::string textOfField(const char *field, std::size_t width) {
    std::size_t length = 0;
    // The width is tested before the byte is read, so a field without a zero gives its full width
    // and nothing beyond it.
    while (length < width && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

std::string receivedText(const char *bytes, std::size_t length, std::size_t width, bool keepLineBreaks) {
    // The limit applies twice: to the bytes read, and again to the cleaned text, which replacement
    // characters can make longer than its source.
    return Shared::Util::wholePrintableText(textOfField(bytes, std::min(length, width - 1)), width - 1,
                                            keepLineBreaks);
}

}}  // namespace Zorvan::Game
