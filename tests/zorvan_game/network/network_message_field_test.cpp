/*
 * Pins down how message fields become bytes and come back: format letters, record sizes, text
 * cutting, byte order and floating point patterns. Fields refer to the caller's variables, so the
 * same field list serves for packing and for unpacking into them. Text gets the closest look,
 * because it is cut to whole characters when stored and cleaned again when read from a peer, in
 * the raw and in the packed form alike.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "network/network_message_factory.h"
#include "network/network_message_field.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;

namespace {

TEST(PackLetters, EveryTypeHasItsFormatAndSizes) {
    // The packed length is the raw size plus one type byte plus one byte for each text, since a
    // text swaps its final zero for a two-byte length. For nmtText that is 562 + 1 + 2 = 565. A
    // null format skips only the format check, and an empty format goes with packed length 0.
    const struct {
        int type;
        const char *format;
        std::size_t recordSize;
        std::size_t packedLength;
    } cases[] = {{nmtIntro, "cl128s32shcLL60sc60s60s", 356, 362},
                 {nmtPing, "clq", 12, 13},
                 {nmtReady, "cL", 4, 5},
                 {nmtQuit, "c", 0, 1},
                 {nmtText, "c500scc60s", 562, 565},
                 {nmtSynchNetworkGameDataFileCRCCheck, "cLLL256s", 268, 270},
                 {nmtSynchNetworkGameDataFileGet, "c256s", 256, 258},
                 {nmtSwitchSetupRequest, "c256sccc80scc60s", 401, 405},
                 {nmtPlayerIndexMessage, "ch", 2, 3},
                 {nmtLoadingStatus, "cL", 4, 5},
                 {nmtMarkCell, "chhcc500s", 506, 508},
                 {nmtUnMarkCell, "chhc", 5, 6},
                 {nmtHighlightCell, "chhc", 5, 6},
                 {nmtLaunch, nullptr, 4536, 4603},
                 {nmtCommandList, "", 38, 0},
                 {nmtSynchNetworkGameData, "", 781, 0},
                 {nmtSynchNetworkGameDataStatus, "", 16, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        auto message = createEmptyNetworkMessage(static_cast<int8_t>(c.type));
        if (c.format != nullptr) {
            EXPECT_EQ(message->getPackFormat(), c.format);
        }
        EXPECT_EQ(message->getRecordSize(), c.recordSize);
        EXPECT_EQ(message->getPackedLength(), c.packedLength);
        EXPECT_EQ(message->getFixedType(), c.type == nmtBroadCastSetup ? nmtLaunch : c.type);
    }
}

TEST(PackLetters, ATextGoesOutAtItsFullWidth) {
    char text[60] = {};
    copyToTextField(text, "abc");
    const NetworkMessageFields fields{NetworkMessageField(text)};
    unsigned char buffer[61] = {};
    ASSERT_EQ(packFields(buffer, sizeof buffer, fields), 61u);
    // The length is 59 (0x3B), the field's width minus one and not the 3 letters in use. Two
    // length bytes, "abc" and 56 zeros make 61.
    const std::string expected = std::string("\x00\x3B", 2) + "abc" + std::string(56, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 61), expected);
    // One byte less than needed raises an error.
    EXPECT_THROW(packFields(buffer, 60, fields), Shared::Platform::talvor_runtime_error);
}

// A text too long for its field (a 500-character chat line, a replaced
// player's name behind its AI prefix) loses whole characters only.
TEST(PackLetters, ALongTextIsCutAtACharactersEnd) {
    const std::string fourByte = "\xF0\x9F\x98\x80";
    std::string sixteen;
    // Sixteen characters of 4 bytes are 64 bytes. The field has 59 besides its zero, and a
    // fifteenth character would end at byte 60, so 14 remain.
    for (int i = 0; i < 16; ++i) sixteen += fourByte;
    char name[60];
    copyToTextField(name, sixteen);
    EXPECT_EQ(sixteen.substr(0, 56), textOfField(name, sizeof name)) << "14 whole characters within 59 bytes";
    std::string cjk;
    for (int i = 0; i < 500; ++i) cjk += "\xE4\xB8\xAD";
    char chat[500];
    copyToTextField(chat, cjk);
    // Of the 499 usable bytes, 166 characters of 3 bytes fill 498; the last one stays unused.
    EXPECT_EQ(cjk.substr(0, 498), textOfField(chat, sizeof chat));
    char ascii[4];
    copyToTextField(ascii, "abcdef");
    EXPECT_EQ("abc", textOfField(ascii, sizeof ascii));
}

// A peer's text field in either wire form, as every reader of it takes it:
// whole characters only, control bytes as spaces, a line of the field's
// width minus one still whole.
TEST(PackLetters, APeersTextIsReadInWholePrintableCharacters) {
    std::string cjk;
    for (int i = 0; i < 200; ++i) cjk += "\xE4\xB8\xAD";
    // A character cut off at the end is dropped: 500 and 499 bytes of 3-byte characters both read
    // as 498. A broken byte in the middle becomes the replacement character, so "a\xE4b" grows
    // from 3 to 5 bytes. The two-byte control U+0085 turns into one space, while the no-break
    // space U+00A0 is kept.
    const struct {
        std::string sent;  // the field's bytes as they came, at most 500
        std::string read;
    } cases[] = {
        {cjk.substr(0, 500), cjk.substr(0, 498)},
        {cjk.substr(0, 499), cjk.substr(0, 498)},
        {"hello\nSystem: kick\a\x1b[2J\x7f", "hello System: kick  [2J "},
        {"tab\there\xC2\x85" "end\xC2\xA0ok", "tab here end\xC2\xA0ok"},
        {std::string(499, 'a'), std::string(499, 'a')},
        {std::string(500, 'a'), std::string(499, 'a')},
        {"a\xE4" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        char text[500];
        const NetworkMessageFields fields{NetworkMessageField(text)};
        unsigned char raw[500] = {};
        std::memcpy(raw, c.sent.data(), c.sent.size());
        // Filling the target first makes a byte the reader failed to write, above all the closing
        // zero, show up as an x.
        std::memset(text, 'x', sizeof text);
        readRawFields(raw, fields);
        EXPECT_EQ(c.read, textOfField(text));
        EXPECT_EQ('\0', text[sizeof text - 1]);
        // The two leading bytes are the length 0x01F4 = 500, one more than the 499 a packed
        // 500-byte field normally announces.
        unsigned char packed[502] = {0x01, 0xF4};
        std::memcpy(packed + 2, c.sent.data(), c.sent.size());
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(502u, unpackFields(packed, sizeof packed, fields));
        EXPECT_EQ(c.read, textOfField(text));
    }
    // A marker's note keeps its line breaks; what a field carries behind its
    // text's zero (the version field's tail) stays as it came.
    char note[16];
    const unsigned char noteBytes[16] = {'f', 'o', 'r', 'd', '\n', 'w', '\a', 'x'};
    readRawFields(noteBytes, {NetworkMessageField::linesOfText(note)});
    EXPECT_EQ("ford\nw x", textOfField(note));
    char version[16];
    const unsigned char versionBytes[16] = {'v', '\x1b', 0xE4, 0, 'k', 'e', 'y', 0x80};
    readRawFields(versionBytes, {NetworkMessageField(version)});
    EXPECT_EQ("v ", textOfField(version));
    // The escape byte becomes a space and the unfinished character 0xE4 a zero. The original zero
    // follows, and then "key" and 0x80 come through untouched, though 0x80 is not valid text on
    // its own.
    EXPECT_EQ(std::string("v \0\0key\x80", 8), std::string(version, 8));
}

TEST(PackLetters, NumbersAreBigEndianAndSignedValuesComeBack) {
    // Widths of 1, 2, 4 and 8 bytes add up to the 15 of the buffer, with the values starting at
    // offsets 0, 1, 3 and 7.
    int8_t c = -1;
    uint16_t h = 0xBEEF;
    int32_t l = -2;
    int64_t q = 0x0102030405060708LL;
    const NetworkMessageFields fields{NetworkMessageField(&c), NetworkMessageField(&h), NetworkMessageField(&l),
                                      NetworkMessageField(&q)};
    unsigned char buffer[15];
    ASSERT_EQ(packFields(buffer, sizeof buffer, fields), 15u);
    const unsigned char expected[15] = {0xFF, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 15),
              std::string(reinterpret_cast<const char *>(expected), 15));
    EXPECT_EQ(unpacki16(buffer + 1), static_cast<int16_t>(0xBEEF));
    EXPECT_EQ(unpacki32(buffer + 3), -2);
    EXPECT_EQ(unpacki64(buffer + 7), 0x0102030405060708LL);
    // Cleared so that the values checked below can only come from unpacking.
    c = 0;
    h = 0;
    l = 0;
    q = 0;
    EXPECT_EQ(unpackFields(buffer, sizeof buffer, fields), 15u);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(h, 0xBEEF);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(q, 0x0102030405060708LL);
    EXPECT_THROW(unpackFields(buffer, 14, fields), Shared::Platform::talvor_runtime_error);
}

TEST(PackLetters, FloatsPackAsTheirBinaryForms) {
    // All the values have exact binary forms, so comparing with == is sound. For -2.0 in 16 bits
    // with 5 for the exponent, the sign gives 0x8000 and the biased exponent 1 + 15 = 16 gives
    // 0x4000, together 0xC000. Zero has no leading one bit to normalise.
    const struct {
        long double value;
        unsigned bits;
        unsigned expBits;
        uint64_t pattern;
    } cases[] = {{1.5L, 32, 8, 0x3FC00000u},           {-2.0L, 16, 5, 0xC000u},
                 {0.25L, 64, 11, 0x3FD0000000000000ull}, {0.0L, 32, 8, 0},
                 {-0.375L, 32, 8, 0xBEC00000u}};
    for (const auto &c : cases) {
        EXPECT_EQ(packFloat(c.value, c.bits, c.expBits), c.pattern) << static_cast<double>(c.value);
        EXPECT_EQ(unpackFloat(c.pattern, c.bits, c.expBits), c.value);
    }
    float f = 3.25f;
    double g = -1024.5;
    const NetworkMessageFields fields{NetworkMessageField::floatField('d', &f), NetworkMessageField::doubleField(&g)};
    unsigned char buffer[12];
    // The float takes 4 bytes and the double 8.
    ASSERT_EQ(packFields(buffer, sizeof buffer, fields), 12u);
    f = 0;
    g = 0;
    unpackFields(buffer, sizeof buffer, fields);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(g, -1024.5);
}

}  // namespace
