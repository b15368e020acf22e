// The one rule for players' names: counted and cut in UTF-8 characters,
// control characters made spaces, numbered when another player has the name,
// and fitted into the intro's bytes without splitting a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/player_name.h"

using Zorvan::Game::distinctPlayerName;
using Zorvan::Game::fittedPlayerName;
using Zorvan::Game::playerNameWithin;

TEST(PlayerName, IsCutInCharactersAndNumberedWhenTaken) {
    const std::string cyrillic16 = "АБВГДЕЖЗИЙКЛМНОП";
    const struct {
        std::string name;
        std::vector<std::string> taken;
        std::string shown;
    } cases[] = {
        {"abcdefghijklmnop", {}, "abcdefghijklmnop"},
        {"abcdefghijklmnopq", {}, "abcdefghijklmnop"},
        {cyrillic16 + "Р", {}, cyrillic16},
        {"Jürgen Жук 中文", {"alpha"}, "Jürgen Жук 中文"},
        {"tab\there\nend\x7f", {}, "tab here end "},
        {"alpha", {"alpha"}, "alpha 2"},
        {"alpha", {"alpha", "alpha 2"}, "alpha 3"},
        {cyrillic16, {cyrillic16}, "АБВГДЕЖЗИЙКЛМН 2"},
        {"", {""}, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shown, distinctPlayerName(c.name, c.taken)) << c.name;
    }
    EXPECT_EQ("abcdefghijklmnop", fittedPlayerName("abcdefghijklmnopqrstuvwxyz01234"));
}

TEST(PlayerName, FitsAFieldOfBytesAtACharactersEnd) {
    EXPECT_EQ("АБВГДЕЖЗИЙКЛМНО", playerNameWithin("АБВГДЕЖЗИЙКЛМНОП", 31)) << "32 bytes: the last letter goes whole";
    EXPECT_EQ("Jürgen Жук 中文", playerNameWithin("Jürgen Жук 中文", 31));
    EXPECT_EQ("中", playerNameWithin("中文", 5));
    EXPECT_EQ("", playerNameWithin("中", 2));
}
