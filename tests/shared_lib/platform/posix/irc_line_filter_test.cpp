#include <gtest/gtest.h>

#include <string>

#include "platform/posix/irc_line_filter.h"

using Shared::Platform::IrcLineFilter;

namespace {

std::string filtered(const std::string &bytes, bool byteByByte = false) {
    IrcLineFilter filter;
    std::string out;
    if (byteByByte) {
        for (const char c : bytes) filter.feed(&c, 1, out);
    } else {
        filter.feed(bytes.data(), bytes.size(), out);
    }
    return out;
}

}  // namespace

TEST(IrcLineFilter, PassesLinesTheLibraryTakesAndDropsTheRest) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {":s 001 me :hi\r\n", ":s 001 me :hi\r\n"},
        {"PING :x\n", "PING :x\r\n"},
        {":s 999 x\r\n", ":s 999 x\r\n"},
        {":x!y@z PRIVMSG #c :000 x\r\n", ":x!y@z PRIVMSG #c :000 x\r\n"},
        // The lines the chat lives on.
        {":s NOTICE x :y\r\n", ":s NOTICE x :y\r\n"},
        {":s PING :x\r\n", ":s PING :x\r\n"},
        {":n!u@h JOIN #c\r\n:n!u@h JOIN :#c\r\n", ":n!u@h JOIN #c\r\n:n!u@h JOIN :#c\r\n"},
        {":n!u@h PART #c :bye\r\n", ":n!u@h PART #c :bye\r\n"},
        {":n!u@h QUIT :bye\r\n", ":n!u@h QUIT :bye\r\n"},
        {":n!u@h NICK newnick\r\n", ":n!u@h NICK newnick\r\n"},
        {":s MODE me :+i\r\n:s TOPIC #c :t\r\n", ":s MODE me :+i\r\n:s TOPIC #c :t\r\n"},
        {":s 353 me = #c :a b\r\n", ":s 353 me = #c :a b\r\n"},
        // No sender where the library reads one, a bare "N" it takes for
        // NICK, too few parameters, a command ending its line (the library
        // then reads an earlier line's rest as its parameters) or one the
        // library does not know.
        {"N\r\n", ""},
        {"NICK newnick\r\n", ""},
        {":s NOTICE\r\n", ""},
        {":s NOTICE x\r\n", ""},
        {"NOTICE x :y\r\n", ""},
        {"PRIVMSG #c :\x01VERSION\x01\r\n", ""},
        {"JOIN #c\r\n", ""},
        {": NICK x\r\n", ""},
        {":s  PRIVMSG #c :x\r\n", ""},
        {":s NICK\r\n", ""},
        {":n!u@h QUIT\r\n", ""},
        {":s MODE me\r\n", ""},
        {":s 001\r\n", ""},
        {":s NICK \r\n", ""},
        {":s P x\r\n", ""},
        {":s PONG :x\r\n", ""},
        {"PING\r\n", ""},
        {"000 x\r\n", ""},
        {":s 000\r\n", ""},
        {":s  0001 x\r\n", ""},
        {":s 00 x\r\n", ""},
        {":s 1000 x\r\n", ""},
        {":s 0a0 x\r\n", ""},
        {":onlyprefix\r\n", ""},
        {":s \r\n", ""},
        {"\r\n\n", ""},
        {"half", ""},
        // The library reads up to a zero byte: the command is the one before it.
        {std::string(":\0" "000 x\r\n", 9), ""},
        {std::string(":s\0" "x 000 y\r\n", 12), ""},
        {std::string(":s PRIVMSG #c :a\0" "b\r\n", 20), ":s PRIVMSG #c :a\r\n"},
        {std::string(":s 001 me\0" "000 x\r\n", 17), ":s 001 me\r\n"},
        {std::string("\0" ":s 001 me\r\n", 12), ""},
    };
    for (const auto &example : cases) {
        EXPECT_EQ(example.out, filtered(example.in)) << example.in;
        EXPECT_EQ(example.out, filtered(example.in, true)) << example.in;
    }
}

// A line longer than the protocol's 512 bytes is cut to them, at the start
// of a character; what follows up to its end is skipped, and the next line
// passes whole.
TEST(IrcLineFilter, CutsLongLinesAtACharacterAndSkipsTheirRest) {
    std::string twoByteText;
    for (int i = 0; i < 1000; ++i) twoByteText += "\xc3\xa4";
    const std::string head = ":x PRIVMSG #c :";
    for (const bool byteByByte : {false, true}) {
        const std::string out = filtered(head + twoByteText + "\r\nPING :after\r\n", byteByByte);
        const std::string::size_type end = out.find("\r\n");
        ASSERT_NE(std::string::npos, end);
        EXPECT_LE(end + 2, IrcLineFilter::maxLineBytes);
        EXPECT_GE(end + 3, IrcLineFilter::maxLineBytes);
        EXPECT_EQ(0u, (end - head.size()) % 2) << "cut inside a character";
        EXPECT_EQ(0, (head + twoByteText).compare(0, end, out, 0, end));
        EXPECT_EQ("PING :after\r\n", out.substr(end + 2));
    }
    // A line of exactly 512 bytes passes whole, its CR included as its end.
    const std::string fits = head + std::string(IrcLineFilter::maxLineBytes - 2 - head.size(), 'a');
    EXPECT_EQ(fits + "\r\n", filtered(fits + "\r\n", true));
    // One of 511 bytes ended by a bare LF gains a CR: it is cut to fit.
    for (const bool byteByByte : {false, true}) {
        EXPECT_EQ(fits + "\r\n", filtered(fits + "b\n", byteByByte));
    }
    IrcLineFilter filter;
    std::string out;
    const std::string endless = head + std::string(100000, 'x');
    filter.feed(endless.data(), endless.size(), out);
    filter.feed("\r\n:s 001 me\r\n", 13, out);
    EXPECT_EQ(endless.substr(0, IrcLineFilter::maxLineBytes - 2) + "\r\n:s 001 me\r\n", out);
    EXPECT_EQ(1u, filter.cutLines());
}
