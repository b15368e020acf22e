#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// One field of a message record as the two wire encodings see it: its pack
// letter, where it lives and, for a text, its width. A message lists its
// fields once, in wire order, and both encodings are driven by that list, so
// the raw record and the packed form can never disagree about the order.
//
// Letters (multi-byte values big-endian in the packed form, little-endian in
// the raw record): c C int8/uint8, h H int16/uint16, l L int32/uint32,
// q Q int64/uint64, f d g floats packed into 16/32/64 bits, s a text of a
// fixed width N (raw: N bytes, zero-filled; packed: a 16-bit length, then
// that many bytes).
class NetworkMessageField {
public:
    explicit NetworkMessageField(int8_t *value) : NetworkMessageField('c', value, sizeof *value) {}
    explicit NetworkMessageField(uint8_t *value) : NetworkMessageField('C', value, sizeof *value) {}
    explicit NetworkMessageField(int16_t *value) : NetworkMessageField('h', value, sizeof *value) {}
    explicit NetworkMessageField(uint16_t *value) : NetworkMessageField('H', value, sizeof *value) {}
    explicit NetworkMessageField(int32_t *value) : NetworkMessageField('l', value, sizeof *value) {}
    explicit NetworkMessageField(uint32_t *value) : NetworkMessageField('L', value, sizeof *value) {}
    explicit NetworkMessageField(int64_t *value) : NetworkMessageField('q', value, sizeof *value) {}
    explicit NetworkMessageField(uint64_t *value) : NetworkMessageField('Q', value, sizeof *value) {}
    template <std::size_t N>
    explicit NetworkMessageField(char (&text)[N]) : NetworkMessageField('s', text, N) {}

    // A field of a byte-packed record, whose members cannot be pointed to by
    // typed pointers: the size must be the letter's width (a text's width for
    // 's'), else talvor_runtime_error is raised.
    NetworkMessageField(char letter, void *address, std::size_t size);

    // Float fields: 'f' or 'd' for a float, 'g' for a double.
    static NetworkMessageField floatField(char letter, float *value);
    static NetworkMessageField doubleField(double *value);
    // A text shown on lines of its own (a marker's note): a peer's line
    // breaks in it are kept where every other control character becomes a
    // space.
    template <std::size_t N>
    static NetworkMessageField linesOfText(char (&text)[N]) {
        NetworkMessageField field(text);
        field.lineBreaksKept = true;
        return field;
    }

    char getLetter() const { return letter; }
    void *getAddress() const { return address; }
    // The bytes the field takes in the raw record.
    std::size_t getRawWidth() const { return width; }
    // The bytes it takes in the packed form.
    std::size_t getPackedWidth() const { return letter == 's' ? width + 1 : packedNumberWidth(letter); }
    bool keepsLineBreaks() const { return lineBreaksKept; }

    // The width of a number letter in the packed form; 0 for an unknown letter.
    static std::size_t packedNumberWidth(char letter);

private:
    char letter;
    void *address;
    std::size_t width;
    bool lineBreaksKept = false;
};

typedef std::vector<NetworkMessageField> NetworkMessageFields;

// The pack format text of a field list ("cl128s..."), and the sizes of the two
// encodings of a record with these fields.
std::string packFormatOf(const NetworkMessageFields &fields);
std::size_t packedSizeOf(const NetworkMessageFields &fields);
std::size_t rawSizeOf(const NetworkMessageFields &fields);

// The packed encoder: writes the fields in order and returns the bytes written.
// A text of width N is always sent as N - 1 bytes behind its length, so every
// message of a class has the same packed length. A buffer too small for the
// fields raises talvor_runtime_error.
std::size_t packFields(unsigned char *buffer, std::size_t capacity, const NetworkMessageField *fields,
                       std::size_t count);
inline std::size_t packFields(unsigned char *buffer, std::size_t capacity, const NetworkMessageFields &fields) {
    return packFields(buffer, capacity, fields.data(), fields.size());
}
// The packed decoder: fills the fields from size bytes and returns the bytes
// used. A text takes at most its width - 1 bytes of what its length
// announces, read as receivedText and always terminated; a length or a field that would run past
// the bytes given raises talvor_runtime_error, so a peer's bytes can neither
// overrun a field nor make the decoder read beyond the message.
std::size_t unpackFields(const unsigned char *buffer, std::size_t size, const NetworkMessageField *fields,
                         std::size_t count);
inline std::size_t unpackFields(const unsigned char *buffer, std::size_t size, const NetworkMessageFields &fields) {
    return unpackFields(buffer, size, fields.data(), fields.size());
}

// The raw record: numbers little-endian, texts as their full zero-filled
// width. The reader takes every text as receivedText, terminated in its
// field's last byte at the latest. The buffer holds rawSizeOf(fields) bytes.
void writeRawFields(unsigned char *buffer, const NetworkMessageFields &fields);
void readRawFields(const unsigned char *buffer, const NetworkMessageFields &fields);

// The float codec of the packed form: the sign, a biased exponent of expBits
// bits and the fraction in the rest of bits bits. 0 is 0; no infinities or NaNs.
uint64_t packFloat(long double value, unsigned bits, unsigned expBits);
long double unpackFloat(uint64_t pattern, unsigned bits, unsigned expBits);

// Two's complement big-endian values back to signed numbers.
int16_t unpacki16(const unsigned char *bytes);
int32_t unpacki32(const unsigned char *bytes);
int64_t unpacki64(const unsigned char *bytes);

// Copies text into a zero-filled field of width bytes, cut to the whole
// UTF-8 characters within width - 1 bytes so that the field always ends in a
// zero and never inside a character.
void copyToTextField(char *field, std::size_t width, const std::string &text);
template <std::size_t N>
void copyToTextField(char (&field)[N], const std::string &text) {
    copyToTextField(field, N, text);
}
// A peer's text of a field of width bytes, from its first length bytes (at
// most width - 1) up to the first zero: whole characters only (one the field
// or the sender cut off goes), bytes that are no UTF-8 made U+FFFD and
// control characters spaces (line breaks kept when keepLineBreaks), so that
// no reader of it (a console row, a relay to the other players, a log line)
// meets a cut character or a byte that moves the text it is shown in. The
// decoders put it in place of the text they read; what a field holds behind
// its text's zero (the version field's tail) stays as it came.
std::string receivedText(const char *bytes, std::size_t length, std::size_t width, bool keepLineBreaks = false);

// The text of a field up to its first zero, never past its width.
std::string textOfField(const char *field, std::size_t width);
template <std::size_t N>
std::string textOfField(const char (&field)[N]) {
    return textOfField(field, N);
}

}}  // namespace Zorvan::Game
