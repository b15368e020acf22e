#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace Shared { namespace Graphics {
class Font2D;
class Font3D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class Console;
class GameNetworkInterface;

// Takes a line that the chat line was opened for as a prompt: the finished
// text, or the empty text with cancelled set.
class CustomInputCallbackInterface {
public:
    virtual void processInputText(const std::string &text, bool cancelled) = 0;
    virtual ~CustomInputCallbackInterface() = default;
};

// The one-line chat editor of the match and of the network screens. It edits
// UTF-8 text by whole characters (its limits count characters, not bytes),
// opens, sends, cancels and completes the line on the keys, sends finished
// lines through the game network interface and shows the lines that arrive in
// its console. Opened with a callback it serves as a plain text prompt. Main
// thread only.
class ChatManager {
public:
    // What a player's own lines begin with; a line without it is a notice of
    // the program itself.
    static constexpr char playerLineMark = '*';
    static constexpr int defaultMaxTextLength = 90;

    ChatManager();
    ChatManager(const ChatManager &) = delete;
    ChatManager &operator=(const ChatManager &) = delete;

    // Binds the console, the local player's team and the screen kind; a
    // sender name override replaces the local player as the sender of own
    // lines. Team mode may be switched on again.
    void init(Console *console, int ownTeamIndex, bool inMenu = false, const std::string &senderNameOverride = "");

    // The key handlers. Enter opens, sends or closes the line, Tab completes
    // a player name, Backspace deletes a character, the team-mode key flips
    // team mode while the line is closed, and Escape (on release) cancels.
    // A failure is logged and raised as talvor_runtime_error.
    void keyDown(SDL_KeyboardEvent key);
    void keyPress(SDL_KeyboardEvent key);
    void keyUp(SDL_KeyboardEvent key);
    // Typed or pasted text: as much as fits, cut at a character boundary;
    // false when the line is closed or full or nothing fits.
    bool textInput(const std::string &input);

    // Shows the lines that arrived: for everybody or the own team, in the
    // player's language; lines of players without their mark.
    void updateNetwork();

    // Opens the line as a prompt for callback, with its own character limit
    // (the chat limit when maxLength is not above 0).
    void startCustomInput(CustomInputCallbackInterface *callback, int maxLength);
    void setTeamModeDisabled(bool disabled);

    // Opens the chat line empty, as Return on a closed line does.
    void switchOnEdit();
    // Adds text while the line is open and the whole of it fits the limit.
    void addText(const std::string &added);
    // Appends character by character; with updatePrefix the completion's
    // search word follows every character.
    void appendText(const std::string &added, bool updatePrefix);
    // Removes count characters from the end.
    void deleteText(int count, bool updatePrefix);
    // The longest start of text, in whole characters, that keeps a line of
    // currentLength characters within maxLength.
    static std::string limitTextLength(const std::string &text, int currentLength, int maxLength);
    // The word after the last space becomes the completion's search word.
    void updateCompletionPrefix();

    // The text a relay passes on for a player's line: with the player's mark
    // added when it is missing, so that no player's line shows as a notice.
    static std::string asPlayerLine(const std::string &text);

    bool getEditEnabled() const { return editing; }
    bool isCustomInput() const { return customInput != nullptr; }
    bool getInMenu() const { return inMenu; }
    bool getTeamMode() const { return teamMode; }
    bool getTeamModeDisabled() const { return teamModeDisabled; }
    const std::string &getText() const { return text; }
    const std::vector<int> &getCharacterLengths() const { return characterLengths; }
    int getCharacterCount() const { return static_cast<int>(characterLengths.size()); }
    const std::string &getCompletionPrefix() const { return completionPrefix; }
    std::vector<std::string> &getCompletionList() { return completionList; }
    int getXPos() const { return xPos; }
    int getYPos() const { return yPos; }
    void setXPos(int value) { xPos = value; }
    void setYPos(int value) { yPos = value; }
    int getMaxTextLength() const { return maxTextLength; }
    void setMaxTextLength(int value) { maxTextLength = value; }
    Shared::Graphics::Font2D *getFont() const { return font; }
    Shared::Graphics::Font3D *getFont3D() const { return font3D; }
    // The console font pair of the core data unless a screen gives its own.
    void setFont(Shared::Graphics::Font2D *value) { font = value; }
    void setFont3D(Shared::Graphics::Font3D *value) { font3D = value; }
    Console *getConsole() const { return console; }

private:
    int limitInForce() const { return customInput != nullptr ? maxCustomTextLength : maxTextLength; }
    void clearText();
    void onEnter();
    void sendLine();
    static int ownPlayerIndex(GameNetworkInterface &network);
    void switchTeamMode();
    void completeName();
    // The completion of searchWord from names: the candidate after the entry
    // that equals currentWord (or the first); empty when there is none.
    std::string completionFrom(const std::vector<std::string> &names, const std::string &searchWord,
                               const std::string &currentWord, bool &replacing) const;
    void showReceivedLines();
    [[noreturn]] static void reportFailure(const char *function, int line, const std::exception &error,
                                           bool withLineLabel);

    bool editing = false;
    bool teamMode = false;
    bool teamModeDisabled = false;
    Console *console = nullptr;
    std::string text;
    std::vector<int> characterLengths;
    int ownTeamIndex = -1;
    bool inMenu = false;
    std::string senderNameOverride;
    int xPos = 75;
    int yPos = 155;
    int maxTextLength = defaultMaxTextLength;
    Shared::Graphics::Font2D *font = nullptr;
    Shared::Graphics::Font3D *font3D = nullptr;
    std::string completionPrefix;
    std::vector<std::string> completionList;
    CustomInputCallbackInterface *customInput = nullptr;
    int maxCustomTextLength = defaultMaxTextLength;
};

}}  // namespace Zorvan::Game
