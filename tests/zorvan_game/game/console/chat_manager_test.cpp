// The chat line: editing UTF-8 text by whole characters, sending, prompts,
// name completion and the lines that arrive.
#include "game/console/chat_manager.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "../../global/test_game_config.h"
#include "game/console/console.h"
#include "global/game_settings.h"
#include "network/network_manager.h"
#include "../recording_network_interface.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::ChatManager;
using Zorvan::Game::Console;
using Zorvan::Game::CustomInputCallbackInterface;
using Zorvan::Game::GameSettings;
using Zorvan::Game::NetworkChatEntry;
using Zorvan::Game::NetworkManager;

namespace {

// Starts from a zeroed event, so beyond the type a handler finds only the key code and the
// modifiers set. The prompt test also passes the result to keyUp, where the type still says key
// down.
SDL_KeyboardEvent keyEvent(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = code;
    event.keysym.mod = modifiers;
    return event;
}

// Keeps what the last call brought and counts the calls. A second prompt overwrites the text of
// the first, so the count is what shows that a new answer came.
class RecordingPrompt : public CustomInputCallbackInterface {
public:
    void processInputText(const std::string &value, bool wasCancelled) override {
        text = value;
        cancelled = wasCancelled;
        ++calls;
    }
    std::string text;
    bool cancelled = false;
    int calls = 0;
};

class ChatManagerTest : public ::testing::Test {
protected:
    ChatManagerTest() {
        // Arriving lines sound: the sound renderer reads its volumes.
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            ZorvanTest::testGameConfig().setString(key, "80", true);
        }
        settings.setFactionCount(3);
        // All three names begin with "an" when case is ignored, which gives the Tab test several
        // matches to walk through in slot order.
        const char *names[] = {"Anna", "Andy", "Ann"};
        for (int slot = 0; slot < 3; ++slot) {
            settings.setNetworkPlayerName(slot, names[slot]);
            // Slot and start location are the same number here, so a chat line from player 2 finds
            // the name in slot 2.
            settings.setStartLocationIndex(slot, slot);
        }
        network->setGameSettings(&settings);
        network->setNetworkPlayerName("Anna");
        network->setPlayerIndex(0);
        // The 1 is this player's team: the test of arriving lines shows one sent to team 1 and
        // drops one sent to team 3.
        chat.init(&console, 1);
    }

    void press(SDL_Keycode code) { chat.keyDown(keyEvent(code)); }
    void open() {
        // Return on an open, empty line closes it, so a second press without this check would undo
        // the first.
        if (!chat.getEditEnabled()) {
            press(SDLK_RETURN);
        }
    }
    // The recorded lengths describe the text's bytes exactly.
    void expectConsistent() {
        // For "ab" and a two-byte letter the lengths 1, 1 and 2 add up to the 4 bytes of the text,
        // while the character count is 3.
        EXPECT_EQ(chat.getText().size(), static_cast<size_t>(std::accumulate(chat.getCharacterLengths().begin(),
                                                                             chat.getCharacterLengths().end(), 0)));
    }

    // The network interface holds the address of these settings. Members are destroyed in reverse
    // order, so the settings must stay declared before it to outlive it.
    GameSettings settings;
    ZorvanTest::InstalledRecordingInterface network;
    Console console;
    ChatManager chat;
};

TEST_F(ChatManagerTest, EditsByWholeCharacters) {
    EXPECT_FALSE(chat.textInput("closed")) << "the line takes text only while open";
    open();
    EXPECT_TRUE(chat.textInput("abc"));
    press(SDLK_BACKSPACE);
    EXPECT_EQ("ab", chat.getText());
    EXPECT_TRUE(chat.textInput("\xc3\xa4"));   // a with diaeresis: two bytes
    EXPECT_TRUE(chat.textInput("\xe2\x82\xac"));  // the euro sign: three bytes
    // The characters are a, b, the two-byte letter and the three-byte sign: 4 characters in 7
    // bytes.
    EXPECT_EQ(4, chat.getCharacterCount());
    press(SDLK_BACKSPACE);
    EXPECT_EQ("ab\xc3\xa4", chat.getText());
    press(SDLK_BACKSPACE);
    EXPECT_EQ("ab", chat.getText()) << "both bytes of the letter at once";
    expectConsistent();
    press(SDLK_BACKSPACE);
    press(SDLK_BACKSPACE);
    // One press more than there are letters left: Backspace on an empty line must change nothing
    // and must not close the line.
    press(SDLK_BACKSPACE);
    EXPECT_EQ("", chat.getText());
    EXPECT_TRUE(chat.getEditEnabled());
}

TEST_F(ChatManagerTest, APasteStopsAtTheLimitInCharacters) {
    open();
    std::string pasted;
    for (int i = 0; i < 100; ++i) {
        // Mixing two-byte and one-byte letters makes a limit in bytes give a different result from
        // one in characters: the 100 characters take 150 bytes.
        pasted += i % 2 == 0 ? "\xc3\xb6" : "x";
    }
    // The result is true although the last ten characters are cut off; false is for a line that
    // takes nothing.
    EXPECT_TRUE(chat.textInput(pasted));
    EXPECT_EQ(90, chat.getCharacterCount());
    // The 90 characters kept are 45 of two bytes and 45 of one, 90 + 45 = 135 bytes.
    EXPECT_EQ(135u, chat.getText().size());
    EXPECT_FALSE(chat.textInput("y")) << "a full line takes no more";
    press(SDLK_BACKSPACE);
    EXPECT_EQ(89, chat.getCharacterCount());
    // With 89 of 90 places taken there is room for one character, so the first letter stays with
    // both its bytes and the second goes.
    EXPECT_EQ(ChatManager::limitTextLength("\xc3\xb6\xc3\xb6", 89, 90), "\xc3\xb6");

    // Added text counts characters too, and a whole text or nothing goes in.
    chat.addText("\xc3\xb6\xc3\xb6");
    // Two letters would make 91, so neither is added, where textInput would have kept the first.
    EXPECT_EQ(89, chat.getCharacterCount());
    chat.addText("\xc3\xb6");
    EXPECT_EQ(90, chat.getCharacterCount());
    press(SDLK_BACKSPACE);
    EXPECT_EQ(89, chat.getCharacterCount());
    // The first 89 characters are 45 two-byte letters and 44 of one byte, 134 bytes; a removal by
    // single bytes would leave half a letter behind.
    EXPECT_EQ(pasted.substr(0, 134), chat.getText()) << "the added letter leaves whole";
    expectConsistent();
}

TEST_F(ChatManagerTest, EnterOpensSendsAndCloses) {
    open();
    press(SDLK_RETURN);
    EXPECT_FALSE(chat.getEditEnabled()) << "an empty line closes";
    EXPECT_TRUE(network->getSentTexts().empty());

    open();
    chat.textInput("hi");
    press(SDLK_RETURN);
    ASSERT_EQ(1u, network->getSentTexts().size());
    // The sent text gets a leading star, which marks it as a player's line and is taken off again
    // before a console shows it.
    EXPECT_EQ("*hi", network->getSentTexts()[0].text);
    EXPECT_EQ(-1, network->getSentTexts()[0].teamIndex);
    EXPECT_FALSE(network->getSentTexts()[0].echoLocal);
    EXPECT_EQ("hi", console.getLineItem(0).text) << "the own echo has no mark";
    EXPECT_EQ("Anna", console.getLineItem(0).senderName);
    EXPECT_FALSE(chat.getEditEnabled());
    EXPECT_EQ("", chat.getText());

    // In a lobby the line stays open, and a name override is the sender.
    chat.init(&console, 1, true, "Host");
    open();
    chat.textInput("ready");
    press(SDLK_RETURN);
    EXPECT_TRUE(chat.getEditEnabled());
    // The console still holds "hi" from before the second init; index 0 is the newest line, so
    // this reads "ready".
    EXPECT_EQ("Host", console.getLineItem(0).senderName);

    // Without a network game the failure is reported, not swallowed.
    NetworkManager::getInstance().end();
    // The lobby line stayed open after the last send, so text goes in without another open().
    chat.textInput("lost");
    try {
        // The error has to pass out of keyDown itself; the failure below is reached only when
        // nothing is thrown.
        press(SDLK_RETURN);
        ADD_FAILURE();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_EQ(0u, std::string(error.what()).find("In ["));
        // The message quotes the failed condition as text, so rewording that condition in the chat
        // code also changes what is matched here.
        EXPECT_NE(std::string::npos, std::string(error.what()).find("error [gameNetworkInterface==NULL"));
    }
}

TEST_F(ChatManagerTest, APromptReturnsItsTextOrItsCancellation) {
    RecordingPrompt prompt;
    // The prompt opens the line by itself, with no Return first. It is handed over by address and
    // called later, so it must live until the input ends.
    chat.startCustomInput(&prompt, 500);
    EXPECT_TRUE(chat.isCustomInput());
    // 120 characters lie above the 90 of an ordinary chat line and below the 500 asked for, so
    // they fit only if the prompt's limit replaces the usual one.
    EXPECT_TRUE(chat.textInput(std::string(120, 'n')));
    EXPECT_EQ(120, chat.getCharacterCount()) << "the prompt's own limit";
    press(SDLK_RETURN);
    EXPECT_EQ(std::string(120, 'n'), prompt.text);
    EXPECT_FALSE(prompt.cancelled);
    EXPECT_FALSE(chat.getEditEnabled());
    EXPECT_TRUE(network->getSentTexts().empty());

    chat.startCustomInput(&prompt, 0);
    chat.textInput("note");
    // Escape cancels on the key's release, not on its press.
    chat.keyUp(keyEvent(SDLK_ESCAPE));
    EXPECT_EQ(2, prompt.calls);
    // The typed "note" is dropped, and the empty text also replaces the 120 letters recorded by
    // the first call.
    EXPECT_EQ("", prompt.text);
    EXPECT_TRUE(prompt.cancelled);
    EXPECT_FALSE(chat.isCustomInput());
    EXPECT_FALSE(chat.getEditEnabled());
}

TEST_F(ChatManagerTest, TabWalksThroughThePlayersNames) {
    open();
    chat.textInput("a");
    chat.textInput("n");
    // Tab keeps the typed "an" and puts the rest of a matching name after it, so the lower-case a
    // stays: "an" + "na", then "dy", then "n", and after the last name the first again.
    const char *expected[] = {"anna", "andy", "ann", "anna"};
    for (const char *line : expected) {
        press(SDLK_TAB);
        EXPECT_EQ(line, chat.getText());
        expectConsistent();
    }
    chat.textInput(" ");
    press(SDLK_TAB);
    // The search word is still "an", so the first match adds its remaining "na" after the space.
    EXPECT_EQ("anna na", chat.getText()) << "after a space the old search word completes anew";
    chat.textInput("x");
    EXPECT_EQ("nax", chat.getCompletionPrefix()) << "typing starts a new search word";
    press(SDLK_TAB);
    EXPECT_EQ("anna nax", chat.getText()) << "nothing matches";

    // The further words come after the players.
    chat.getCompletionList() = {"naxos"};
    press(SDLK_TAB);
    // The search word is "nax", so the match adds "os".
    EXPECT_EQ("anna naxos", chat.getText());
}

TEST_F(ChatManagerTest, ShowsTheLinesMeantForThisPlayer) {
    // The fields are the text, the team it is for (-1 for everybody), the sender's index and the
    // language, empty for none in particular.
    network->addChatInfo(NetworkChatEntry{"*hello Anna", -1, 2, ""});
    network->addChatInfo(NetworkChatEntry{"*team secret", 3, 2, ""});
    network->addChatInfo(NetworkChatEntry{"*for the team", 1, 1, ""});
    // Addressed to everybody, yet left out because of its language.
    network->addChatInfo(NetworkChatEntry{"*bonjour", -1, 1, "fr"});
    network->addChatInfo(NetworkChatEntry{"Andy has disconnected", -1, -1, ""});
    chat.updateNetwork();
    EXPECT_TRUE(network->getChatTextList(false).empty());
    // Of the five entries, the one for team 3 and the French one are dropped; the other three
    // stand newest first.
    ASSERT_EQ(3, console.getLineCount());
    EXPECT_EQ("Andy has disconnected", console.getLineItem(0).text) << "a notice keeps its text";
    EXPECT_EQ("for the team", console.getLineItem(1).text);
    EXPECT_TRUE(console.getLineItem(1).teamMode);
    EXPECT_EQ("hello Anna", console.getLineItem(2).text);
    EXPECT_EQ("Ann", console.getLineItem(2).senderName) << "player 2 starts at location 2";
    EXPECT_FALSE(console.getLineItem(2).teamMode);

    // What a relay passes on for a player always carries the mark, so a
    // player cannot make a line look like a notice.
    EXPECT_EQ("*Andy has disconnected", ChatManager::asPlayerLine("Andy has disconnected"));
    // A star already there is not doubled, while an empty text still becomes a marked line.
    EXPECT_EQ("*hi", ChatManager::asPlayerLine("*hi"));
    EXPECT_EQ("*", ChatManager::asPlayerLine(""));
}

}  // namespace
