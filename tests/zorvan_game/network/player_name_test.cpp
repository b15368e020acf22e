// The one rule for players' names: cleaned of bytes that are no UTF-8,
// counted and cut in characters within 16 characters and 59 bytes, control
// characters made spaces, characters drawn as nothing dropped and the ends
// cleared of space of any kind, never a name nobody sees, numbered when
// another player has the name as a reader sees it, never a mark of the
// program's however padded, fitted into the intro's bytes without splitting a
// character, and logged as one clean line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/player_name.h"
#include "util/system_flags.h"

using Zorvan::Game::distinctPlayerName;
using Zorvan::Game::fittedPlayerName;
using Zorvan::Game::fittedPlayerNameOr;
using Zorvan::Game::namesAPlayer;
using Zorvan::Game::playerNameWithin;
using Zorvan::Game::shownPlayerName;

namespace {

std::string repeated(const std::string &character, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += character;
    return text;
}

const std::string replacement = "\xEF\xBF\xBD";

}  // namespace

TEST(PlayerName, IsCutInCharactersAndNumberedWhenTaken) {
    const std::string cyrillic16 = "АБВГДЕЖЗИЙКЛМНОП";
    const std::string fourByte = "\xF0\x9F\x98\x80";
    const std::string astronaut = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80";  // U+1F469 U+200D U+1F680
    const struct {
        std::string name;
        std::vector<std::string> taken;
        std::string shown;
    } cases[] = {
        {"abcdefghijklmnop", {}, "abcdefghijklmnop"},
        {"abcdefghijklmnopq", {}, "abcdefghijklmnop"},
        {cyrillic16 + "Р", {}, cyrillic16},
        {repeated("中", 16), {}, repeated("中", 16)},
        {repeated(fourByte, 16), {}, repeated(fourByte, 14)},
        {repeated(fourByte, 16), {repeated(fourByte, 14)}, repeated(fourByte, 14) + " 2"},
        {"Jürgen Жук 中文", {"alpha"}, "Jürgen Жук 中文"},
        {"tab\there\nend\x7f", {}, "tab here end"},
        {"alpha", {"alpha"}, "alpha 2"},
        {"alpha", {"alpha", "alpha 2"}, "alpha 3"},
        {cyrillic16, {cyrillic16}, "АБВГДЕЖЗИЙКЛМН 2"},
        // Names that name nobody take the nameless one, numbered as any.
        {"", {}, "Player"},
        {"???", {}, "Player"},
        {"Closed", {}, "Player"},
        {"   ", {"Player"}, "Player 2"},
        {"\t\n", {}, "Player"},
        // A peer's bytes that are no UTF-8 count as what every screen shows.
        {"A" + std::string(40, '\x80'), {}, "A" + repeated(replacement, 15)},
        {"\xC3", {}, replacement},
        {"\xF0\x9F", {}, replacement},
        {"a\xC0\xAF" "b", {}, "a" + replacement + "b"},
        // Names are compared as a reader tells them apart.
        {"Alpha ", {"Alpha"}, "Alpha 2"},
        {"\xE3\x80\x80" "Alpha", {"Alpha "}, "Alpha 2"},
        {"Jose\xCC\x81", {"Jos\xC3\xA9"}, "Jos\xC3\xA9 2"},
        {"Jos\xC3\xA9", {"Jose\xCC\x81"}, "Jos\xC3\xA9 2"},
        {"Al\xE2\x80\xAEpha", {}, "Alpha"},
        // Characters drawn as nothing, wherever they stand: U+2800, U+034F,
        // U+FE0F.
        {"Alpha\xE2\xA0\x80", {"Alpha"}, "Alpha 2"},
        {"\xE2\xA0\x80" "Alpha", {"Alpha"}, "Alpha 2"},
        {"Al\xCD\x8Fpha", {"Alpha"}, "Alpha 2"},
        {"Alp\xEF\xB8\x8Fha", {"Alpha"}, "Alpha 2"},
        {"Alpha", {"Al\xCD\x8Fpha", "Alpha\xE2\xA0\x80 2"}, "Alpha 3"},
        // An emoji sequence keeps its joiner, and is the name of its
        // pictures drawn one after the other.
        {astronaut, {}, astronaut},
        {astronaut, {"\xF0\x9F\x91\xA9\xF0\x9F\x9A\x80"}, astronaut + " 2"},
        // A cut that ends in a space leaves none behind, numbered or not.
        {"abcdefghijklmno pq", {}, "abcdefghijklmno"},
        {"abcdefghijklm op", {"abcdefghijklm op"}, "abcdefghijklm 2"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shown, distinctPlayerName(c.name, c.taken, "Player")) << c.name;
    }
    EXPECT_EQ("abcdefghijklmnop", fittedPlayerName("abcdefghijklmnopqrstuvwxyz01234"));
}

TEST(PlayerName, ANameThatNamesNobodyFallsBack) {
    // Blank, invisible or seat-like however it is padded: U+200B, U+3000,
    // U+00A0, U+FEFF, U+3164, a tab, "???" and "Closed" with spaces; the
    // braille blank U+2800, once and three times, a lone U+0301, the
    // private-use U+E000, and "???" with U+034F inside.
    for (const std::string mark : {"", "   ", "???", "Closed", "\xE2\x80\x8B", "\xE3\x80\x80", "\xC2\xA0",
                                   "\xEF\xBB\xBF", "\xE3\x85\xA4", "\xE2\x80\x8B\xE2\x80\xAE \t", "??? ", " ???",
                                   "Closed ", "\xC2\xA0???\xE2\x80\x8B", "\xE2\xA0\x80",
                                   "\xE2\xA0\x80\xE2\xA0\x80\xE2\xA0\x80", "\xCC\x81", "\xEE\x80\x80", "?\xCD\x8F??"}) {
        EXPECT_FALSE(namesAPlayer(mark)) << "[" << mark << "]";
        EXPECT_EQ("machine", fittedPlayerNameOr(mark, "machine")) << "[" << mark << "]";
    }
    EXPECT_TRUE(namesAPlayer(" ?? "));
    EXPECT_EQ("", fittedPlayerNameOr("???", "   "));
    EXPECT_EQ("Жук", fittedPlayerNameOr("Жук", "machine"));
}

TEST(PlayerName, FitsAFieldOfBytesAtACharactersEnd) {
    EXPECT_EQ("АБВГДЕЖЗИЙКЛМНО", playerNameWithin("АБВГДЕЖЗИЙКЛМНОП", 31)) << "32 bytes: the last letter goes whole";
    EXPECT_EQ("Jürgen Жук 中文", playerNameWithin("Jürgen Жук 中文", 31));
    EXPECT_EQ("中", playerNameWithin("中文", 5));
    EXPECT_EQ("", playerNameWithin("中", 2));
}

// The host's error log (and the terminal it goes to) gets the asked name of
// a peer as one clean line.
TEST(PlayerName, TheAskedNameReachesTheLogCleaned) {
    using Shared::Util::SystemFlags;
    Shared::Util::SystemFlagsType &errors = SystemFlags::getFlagsForType(SystemFlags::debugError);
    const bool wasOn = errors.enabled;
    errors.enabled = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ("Mallory  [2J", shownPlayerName("Mallory\n\x1b[2J\a", {}, "Player"));
    const std::string log = testing::internal::GetCapturedStdout();
    errors.enabled = wasOn;
    EXPECT_NE(std::string::npos, log.find("Player name [Mallory  [2J ] asked for is shown as [Mallory  [2J]")) << log;
    EXPECT_EQ(std::string::npos, log.find_first_of("\x1b\a")) << log;
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
}
