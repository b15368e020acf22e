/*
 * Sends hand-made byte sequences through a loopback pair and checks how the message reader answers
 * each of them. Most go through readCrafted(), which reduces a read to one string: the error's
 * text, "false" for a quiet failure, or empty for success. Several tests also check that the
 * receiver has closed its own end, since the start of the next message can no longer be found. Two
 * tests send unusual but acceptable bytes and examine the decoded message instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "global/game_settings.h"
#include "loopback_pair.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_text.h"
#include "util/compression_utils.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using ZorvanTest::LoopbackPair;
using ZorvanTest::WireForm;

namespace {

// The lowest byte comes first, so 1501 (0x5DD) becomes DD 05 00 00. The cast to unsigned makes the
// shift well defined for negative values.
std::string littleEndian32(int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    }
    return bytes;
}

std::string asText(const NetworkMessage::Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives a valid compressed stream that inflates to exactly plainSize bytes. The compressor's array
// is copied before it is freed, and freeing it is this function's job.
std::string zlibStream(std::size_t plainSize) {
    const std::string plain(plainSize, 'x');
    const Shared::Util::CompressedBlock block = Shared::Util::compressMemoryToMemory(
        reinterpret_cast<const unsigned char *>(plain.data()), static_cast<uint32_t>(plain.size()), 5);
    const std::string stream(reinterpret_cast<const char *>(block.first), block.second);
    delete[] block.first;
    return stream;
}

// Sends the crafted bytes and reads them as one message; the text of the
// refusal, or "" when the read went through, or "false" when it failed quietly.
std::string readCrafted(const std::string &bytes, bool closeSender, bool *receiverStillOpen = nullptr) {
    LoopbackPair pair;
    pair.sendRaw(bytes);
    // Bytes already sent can still be read after the disconnect; the reader meets the end of the
    // stream behind them.
    if (closeSender) {
        pair.a->disconnectSocket();
    }
    std::string outcome;
    try {
        outcome = ZorvanTest::readMessage(pair.b.get()) == nullptr ? "false" : "";
    } catch (const talvor_runtime_error &error) {
        outcome = error.what();
    }
    // Has to be asked here, because the pair and both its sockets are gone once the function
    // returns.
    if (receiverStillOpen != nullptr) {
        *receiverStillOpen = pair.b->isHandleValid();
    }
    return outcome;
}

TEST(HostileMessages, TypeBytesThatNameNoMessageAreRefused) {
    // The error names the type as a signed byte, so 200 is reported as -56 and 255 as -1.
    for (int type : {19, 200, 0, 255}) {
        const std::string outcome = readCrafted(std::string(1, static_cast<char>(type)), false);
        EXPECT_THAT(outcome, HasSubstr("Invalid message type: " + std::to_string(static_cast<int8_t>(type))));
    }
}

TEST(HostileMessages, BodiesCutShortByAPeerThatLeftFailQuietly) {
    for (bool packed : {false, true}) {
        WireForm form(packed);
        for (int type = 1; type < maxNetworkMessageType; ++type) {
            if (type == nmtQuit) {
                continue;  // nothing follows its type byte
            }
            // The type byte and one byte of the body, then the peer goes.
            bool open = true;
            // One body byte is too few for each of the types tried, so the reader is always left
            // waiting for more when the peer goes.
            EXPECT_EQ(readCrafted(std::string(1, static_cast<char>(type)) + std::string(1, '\x01'), true, &open),
                      "false")
                << "type " << type << (packed ? " packed" : " raw");
            EXPECT_FALSE(open);
        }
    }
}

TEST(HostileMessages, FileListsAnnouncingMoreThan1500EntriesAreRefused) {
    // Type 8: type byte, three 255-byte names, three CRCs, the count.
    const std::string data = std::string(1, '\x08') + std::string(3 * 255 + 12, '\0') + littleEndian32(1501);
    const std::string status = std::string(1, '\x09') + std::string(12, '\0') + littleEndian32(1501);
    // A count of -1 would pass a signed comparison against the upper limit alone, yet it has to be
    // refused with the same text.
    const std::string negative = std::string(1, '\x09') + std::string(12, '\0') + littleEndian32(-1);
    for (const std::string &bytes : {data, status, negative}) {
        bool open = true;
        // No entries follow the count and the sender stays connected, so the refusal has to come
        // from the count itself, before any entry is waited for.
        EXPECT_THAT(readCrafted(bytes, false, &open), HasSubstr("more than 1500"));
        EXPECT_FALSE(open) << "a connection whose framing is lost stays open";
    }
}

TEST(HostileMessages, PackedTextsRunningPastTheRecordAreRefused) {
    WireForm form(true);
    NetworkMessageIntro intro(1, "v", "n", 0, 1, 0, 0, "l", 0, "u", "p");
    std::string bytes = asText(intro.packMessage());
    // The type byte and a 4-byte number come first, which puts the text's two length bytes at
    // offsets 5 and 6. They now announce 65535 bytes.
    bytes[5] = '\xFF';  // the version text's length
    bytes[6] = '\xFF';
    bool open = true;
    EXPECT_THAT(readCrafted(bytes, false, &open), HasSubstr("left in the message"));
    EXPECT_FALSE(open);

    // The last text of a chat line announcing one byte more than is left.
    NetworkMessageText text("hi", -1, 0, "german");
    bytes = asText(text.packMessage());
    // Offset 504 follows the type byte, the 501 bytes of packed chat text, the team and the
    // player. Behind the length, 565 - 506 = 59 bytes remain, so 60 is one too many.
    bytes[504] = 0;
    bytes[505] = 60;
    EXPECT_THAT(readCrafted(bytes, false), HasSubstr("left in the message"));
}

TEST(HostileMessages, PackedTextLongerThanItsFieldButInsideTheRecordFillsTheField) {
    WireForm form(true);
    NetworkMessageText text("", -1, 0, "");
    std::string bytes = asText(text.packMessage());
    ASSERT_EQ(bytes.size(), 565u);
    // A 510-byte chat text, then team, player and a 48-byte language: the
    // record's 565 bytes exactly.
    bytes[1] = static_cast<char>(510 >> 8);
    // The high byte of 510 is 1 and the low byte 254. The text then fills offsets 3 to 512, and
    // the language ends at 517 + 48 = 565.
    bytes[2] = static_cast<char>(510 & 0xFF);
    std::memset(&bytes[3], 'a', 510);
    bytes[513] = 1;
    bytes[514] = 2;
    bytes[515] = 0;
    bytes[516] = 48;
    std::memset(&bytes[517], 'b', 48);
    LoopbackPair pair;
    pair.sendRaw(bytes);
    auto received = ZorvanTest::readMessage(pair.b.get());
    ASSERT_NE(received, nullptr);
    const auto &chat = dynamic_cast<const NetworkMessageText &>(*received);
    // The field keeps 499 letters and its zero. The other 11 still have to be skipped, or the team
    // would be read as the letter 'a'.
    EXPECT_EQ(chat.getText(), std::string(499, 'a'));
    EXPECT_EQ(chat.getTeamIndex(), 1);
    EXPECT_EQ(chat.getPlayerIndex(), 2);
    EXPECT_EQ(chat.getTargetLanguage(), std::string(48, 'b'));
}

class HostileLaunch : public testing::Test {
protected:
    // Lays out the type byte, the compressed size with its lowest byte first, and then the body.
    // The size is passed separately so that it can disagree with the body.
    static std::string launchWith(int32_t compressedSize, const std::string &body) {
        return std::string(1, static_cast<char>(nmtLaunch)) + littleEndian32(compressedSize) + body;
    }
};

TEST_F(HostileLaunch, CompressedSizesOutsideTheBoundAreRefused) {
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    for (int32_t size : {-1, 4637, 0x7FFFFFFF, -2147483647 - 1}) {
        bool open = true;
        EXPECT_THAT(readCrafted(launchWith(size, std::string(64, '\0')), false, &open),
                    HasSubstr("compressed size " + std::to_string(size)));
        EXPECT_FALSE(open);
    }
}

TEST_F(HostileLaunch, StreamsThatDoNotInflateToExactlyTheBlockAreRefused) {
    // This stream is valid but 536 bytes short of the block, so only a check of the inflated
    // length can catch it.
    const std::string shortBlock = zlibStream(4000);
    EXPECT_THAT(readCrafted(launchWith(static_cast<int32_t>(shortBlock.size()), shortBlock), false),
                HasSubstr("holds 4000 bytes instead of 4536"));
    // Here the output would not fit into the 4536 bytes of the block, so inflating itself fails.
    const std::string longBlock = zlibStream(5000);
    EXPECT_THAT(readCrafted(launchWith(static_cast<int32_t>(longBlock.size()), longBlock), false),
                HasSubstr("Invalid uncompress return value"));
    // A run of 0x55 does not begin with a valid zlib header.
    EXPECT_THAT(readCrafted(launchWith(100, std::string(100, '\x55')), false),
                HasSubstr("Invalid uncompress return value"));
}

TEST_F(HostileLaunch, SizeZeroIsFollowedByThePlainBlock) {
    GameSettings settings;
    settings.setDescription("plain block");
    settings.setNetworkPlayerName(2, std::string(70, 'n'));
    settings.setNetworkFramePeriod(40);
    settings.setThisFactionIndex(-1);
    NetworkMessageLaunch sent(settings, nmtLaunch);
    // The block comes without its type byte, which launchWith() puts in front.
    NetworkMessage::Bytes block = sent.getData();
    ASSERT_EQ(block.size(), 4536u);
    block[3715] = 2;  // defaultResources: any byte but 0 is true
    LoopbackPair pair;
    // Size 0 marks the block as uncompressed, so the 4536 bytes follow as they are.
    pair.sendRaw(launchWith(0, asText(block)));
    auto received = ZorvanTest::readMessage(pair.b.get());
    ASSERT_NE(received, nullptr);
    GameSettings filled;
    dynamic_cast<const NetworkMessageLaunch &>(*received).fillGameSettings(&filled);
    EXPECT_EQ(filled.getDescription(), "plain block");
    // The 70 letters were cut to 59 to fit a 60-byte field with its closing zero.
    EXPECT_EQ(filled.getNetworkPlayerName(2), std::string(59, 'n'));
    EXPECT_EQ(filled.getNetworkFramePeriod(), 40);
    EXPECT_EQ(filled.getThisFactionIndex(), -1);
    EXPECT_TRUE(filled.getDefaultResources());
    // The reader took exactly the block, leaving nothing behind to be mistaken for the next
    // message.
    EXPECT_FALSE(pair.moreWaiting());
}

}  // namespace
