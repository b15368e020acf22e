// The lobby chat's texts: the nick, the identify command and what a line may
// carry to the channel.
#include <gtest/gtest.h>

#include <string>

#include "menu/browser/lobby_chat_text.h"

using Zorvan::Game::LobbyChatText;

TEST(LobbyChatText, TheNickIsMadeOfTheFirstNineCharactersOfTheName) {
    EXPECT_EQ("Thunderbo", LobbyChatText::shortName("Thunderbolt Seven"));
    EXPECT_EQ("QV_Thunderbo_12", LobbyChatText::generatedNick("Thunderbolt Seven", 12));
    // Spaces turn into '-' in the nick only.
    EXPECT_EQ("Big Oak", LobbyChatText::shortName("Big Oak"));
    EXPECT_EQ("QV_Big-Oak_998", LobbyChatText::generatedNick("Big Oak", 998));
    // Characters, not bytes: a name of umlauts is not cut inside one.
    EXPECT_EQ("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4",
              LobbyChatText::shortName("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"));
}

TEST(LobbyChatText, AnIdentifyCommandOnlyWithAPassword) {
    EXPECT_EQ("", LobbyChatText::identifyCommand(""));
    EXPECT_EQ("identify s3cret", LobbyChatText::identifyCommand("s3cret"));
}

TEST(LobbyChatText, ASentLineHoldsNoControlCharacterAndFitsOneMessage) {
    EXPECT_EQ("abQUIT :xVERSION", LobbyChatText::sendable("a\rb\nQUIT :x\x01VERSION\x01\x7f"));
    EXPECT_EQ("ab", LobbyChatText::sendable(std::string("a\0b", 3)));
    const std::string longTitle(10000, 'x');
    EXPECT_EQ(LobbyChatText::maxLineBytes, LobbyChatText::sendable(longTitle).size());
    // Cut at a character boundary: "ä" is two bytes.
    EXPECT_EQ("x", LobbyChatText::sendable("x\xc3\xa4", 2));
    const std::string notice = LobbyChatText::joinNotice(std::string(10000, '\x01') + longTitle);
    EXPECT_LE(notice.size(), LobbyChatText::maxLineBytes);
    EXPECT_EQ(0u, notice.find("   <<   is connecting to 'xxx"));
    EXPECT_EQ('\'', notice.back());
}
