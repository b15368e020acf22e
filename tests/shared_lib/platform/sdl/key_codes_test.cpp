/*
 * Pins how an SDL key event is compared with a wanted key, how key names turn into 16-bit codes,
 * and how a comma-separated text fills the table of allowed keys. The events are built by hand, so
 * neither a window nor a running SDL is needed. The table of allowed keys is shared by the whole
 * process, which is why its tests go through a fixture that clears it afterwards.
 */
#include "platform/sdl/key_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "util/talvor_runtime_error.h"

using namespace Shared::Platform;

namespace {

// The event starts zeroed, so fields not set here cannot carry chance values into a comparison.
SDL_KeyboardEvent keyEvent(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    SDL_KeyboardEvent event = {};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = code;
    event.keysym.mod = modifiers;
    return event;
}

}  // namespace

TEST(IsKeyPressed, MatchesKeysAndTheirEquivalents) {
    struct Case {
        SDL_Keycode compareKey;
        SDL_Keycode pressed;
        bool expected;
    };
    const Case cases[] = {
        {'a', 'a', true},
        {'a', 'A', true},                  // letters match in either case
        {'A', 'a', true},
        {'a', 'b', false},
        {13, 0x40000058, true},            // Return matches keypad Enter
        {0x40000058, 13, true},            // and the other way round
        {8, 127, true},                    // Backspace also matches Delete
        {127, 8, false},                   // but Delete does not match Backspace
        {'[', '{', false},                 // only letters are folded
        {'x', -61, false},                 // text delivered as a key (negative) compares as 0
        {0, -61, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isKeyPressed(c.compareKey, keyEvent(c.pressed)), c.expected)
            << c.compareKey << " vs " << c.pressed;
    }
}

TEST(IsKeyPressed, CtrlAndAltDisqualifyOnlyWhenModifiersAreNotAllowed) {
    struct Case {
        Uint16 modifiers;
        bool modifiersAllowed;
        bool expected;
    };
    // Ctrl and Alt on either side turn a match away when modifiers are not allowed. Shift passes
    // in both settings.
    const Case cases[] = {
        {KMOD_LCTRL, false, false}, {KMOD_RCTRL, false, false}, {KMOD_LALT, false, false},
        {KMOD_RALT, false, false},  {KMOD_LCTRL, true, true},   {KMOD_LSHIFT, false, true},
        {KMOD_RSHIFT, true, true},  {KMOD_NONE, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isKeyPressed('s', keyEvent('s', c.modifiers), c.modifiersAllowed), c.expected)
            << "mod " << c.modifiers << " allowed " << c.modifiersAllowed;
    }
}

TEST(IsKeyPressed, ChecksTheGivenModifierMasksOnly) {
    // The masks name modifiers that must not be held. KMOD_SHIFT covers both Shift keys, so left
    // Shift spoils the match, while left Ctrl lies outside KMOD_ALT and does no harm.
    EXPECT_FALSE(isKeyPressed('s', keyEvent('s', KMOD_LSHIFT), std::vector<int>{KMOD_SHIFT}));
    EXPECT_TRUE(isKeyPressed('s', keyEvent('s', KMOD_LCTRL), std::vector<int>{KMOD_ALT}));
    // A key that does not match stays unmatched whatever the masks say.
    EXPECT_FALSE(isKeyPressed('s', keyEvent('t'), std::vector<int>{}));
}

TEST(ExtractKeyPressed, GivesTheEventsCodeUnchanged) {
    EXPECT_EQ(extractKeyPressed(keyEvent('q')), 'q');
    EXPECT_EQ(extractKeyPressed(keyEvent(SDLK_F1)), SDLK_F1);
    // The negative code comes back as it is, although isKeyPressed compares the same code as 0.
    EXPECT_EQ(extractKeyPressed(keyEvent(-61)), -61);
}

TEST(KeyCodeFromName, ResolvesQuotedCharactersSdlNamesAndFirstBytes) {
    struct Case {
        std::string name;
        uint16_t expected;
    };
    // A single character in quotes gives itself, an exact name such as "Space" gives its key code,
    // and anything else falls back to its first byte, so "F1" becomes 'F', 70. The byte E9 read as
    // a signed char is -23, and 65536 - 23 = 65513, which is 0xFFE9.
    const Case cases[] = {
        {"'a'", 97},
        {"a", 97},
        {"Return", 13},
        {"Escape", 27},
        {"Space", 32},
        {"Delete", 127},
        {"Backspace", 8},
        {"Tab", 9},
        {"return", 114},                 // no exact name: its first letter
        {"F1", 70},                      // function keys lie beyond the named range
        {"'\xE9'", 0xFFE9},              // a high byte is sign-extended, kept to 16 bits
        {"\xE9", 0xFFE9},
        {"''", 39},                      // two characters: no quoted form, first byte
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keyCodeFromName(c.name), c.expected) << c.name;
    }
}

TEST(KeyCodeFromName, RejectsAnEmptyName) {
    try {
        keyCodeFromName("");
        FAIL() << "an empty key name was accepted";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_EQ(std::string(error.what()).rfind("Unsupported key name: []", 0), 0u);
    }
}

class AllowedKeysTest : public ::testing::Test {
protected:
    void TearDown() override { clearAllowedKeys(); }
};

TEST_F(AllowedKeysTest, EntersTheCodesOfATrimmedList) {
    setAllowedKeys("  a ,  Return ");
    // The map sorts by code, so Return (13) stands before 'a' (97) although it was entered second.
    const std::map<uint16_t, bool> expected = {{13, true}, {97, true}};
    EXPECT_EQ(getAllowedKeys(), expected);

    setAllowedKeys("Escape");
    EXPECT_EQ(getAllowedKeys(), (std::map<uint16_t, bool>{{27, true}}));  // the list is replaced
}

TEST_F(AllowedKeysTest, EmptyListOrClearLeavesNothing) {
    setAllowedKeys("a");
    // An empty text is a valid list with no keys, unlike an empty entry beside a comma, which
    // throws.
    setAllowedKeys("");
    EXPECT_TRUE(getAllowedKeys().empty());
    setAllowedKeys("a");
    clearAllowedKeys();
    EXPECT_TRUE(getAllowedKeys().empty());
}

TEST_F(AllowedKeysTest, AnEmptyEntryFailsAfterTheEntriesBeforeIt) {
    EXPECT_THROW(setAllowedKeys("a,,b"), Shared::Platform::talvor_runtime_error);
    // Entries are stored as they are read: 'a' is already in when the empty entry throws, and 'b'
    // is not reached. A caller that catches the error is left with this partial list.
    EXPECT_EQ(getAllowedKeys(), (std::map<uint16_t, bool>{{97, true}}));
    // A comma at the end also counts as an empty entry.
    EXPECT_THROW(setAllowedKeys("a,"), Shared::Platform::talvor_runtime_error);
}
