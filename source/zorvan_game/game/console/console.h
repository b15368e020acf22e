#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "graphics/font_changed_callback_interface.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class Font2D;
class Font3D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// One message line: its text, when it came (the console's clock), who sent it
// (a player index or a name, or nobody) and how it is drawn.
struct ConsoleLineInfo {
    std::string text;
    float timeStamp = 0.0f;
    int playerIndex = -1;
    std::string senderName;
    Shared::Graphics::Vec3f color;
    bool teamMode = false;
};

// The message area of the match and of the menu screens: a few timed lines on
// screen, newest first, each leaving after the time-out, and a longer history
// of the same lines that the renderer can show instead. It follows its fonts
// through the core data's font reloads. Main thread only.
class Console : public Shared::Graphics::FontChangedCallbackInterface {
public:
    // Reads "ConsoleMaxLines", "ConsoleMaxLinesStored", "ConsoleTimeout" and
    // "FontConsoleBaseSize" and registers for font changes.
    Console();
    ~Console() override;
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // The general form. A line with a player index of 0 or more, in a network
    // game, is shown with the name of the player who starts there. Lines of
    // nobody stay out of the history while onlyChatMessagesInStoredLines is
    // set.
    void addLine(const std::string &line, bool playSound = false, int playerIndex = -1,
                 const Shared::Graphics::Vec3f &color = white(), bool teamMode = false,
                 bool clearOtherLines = false);
    // A line whose sender is known by name only; it always joins the history.
    void addLine(const std::string &line, bool playSound, const std::string &playerName,
                 const Shared::Graphics::Vec3f &color = white(), bool teamMode = false);
    // A white line of nobody that replaces every line and the history.
    void addLineOnly(const std::string &line);
    // White lines of nobody in the player's language.
    void addLangLine(const std::string &languageKey, bool clearOtherLines = false);
    void addLangLineWithSuffix(const std::string &languageKey, const std::string &suffix,
                               bool clearOtherLines = false);
    // The same for a key given as a literal: the text is looked up once a
    // language and kept, and the line takes the room of one that left, so
    // that an order's result line allocates nothing.
    void addLangLineWithSuffix(const char *languageKey, const std::string &suffix, bool clearOtherLines = false);
    // Looks the text of such a literal key up ahead of its first line.
    void keepLangText(const char *languageKey) { langText(languageKey); }
    void addScenarioLangLine(const std::string &languageKey, bool clearOtherLines = false);

    // Copies of line i, 0 the newest; an index out of range raises
    // talvor_runtime_error.
    ConsoleLineInfo getLineItem(int i) const;
    ConsoleLineInfo getStoredLineItem(int i) const;
    int getLineCount() const { return static_cast<int>(lines.size()); }
    int getStoredLineCount() const { return static_cast<int>(storedLines.size()); }
    // Newest first.
    using Lines = std::deque<ConsoleLineInfo>;
    const Lines &getLines() const { return lines; }
    const Lines &getStoredLines() const { return storedLines; }
    void clearLines() { spareAll(lines); }
    void clearStoredLines() { spareAll(storedLines); }

    // One update tick: the clock moves on and the oldest line leaves once it
    // is older than the time-out (one line per tick).
    void update();

    void setFont(Shared::Graphics::Font2D *newFont);
    void setFont3D(Shared::Graphics::Font3D *newFont);
    // Back to the core data's console fonts.
    void resetFonts();
    void fontChanged(std::string fontUniqueId, Shared::Graphics::Font *newFont) override;

    void setInstanceName(const std::string &name) { instanceName = name; }
    const std::string &getInstanceName() const { return instanceName; }
    const std::string &getFontCallbackName() const { return fontCallbackName; }
    void setStringToHighlight(const std::string &value) { stringToHighlight = value; }
    const std::string &getStringToHighlight() const { return stringToHighlight; }
    void setXPos(int value) { xPos = value; }
    void setYPos(int value) { yPos = value; }
    void setLineHeight(int value) { lineHeight = value; }
    void setOnlyChatMessagesInStoredLines(bool value) { onlyChatMessagesInStoredLines = value; }
    int getXPos() const { return xPos; }
    int getYPos() const { return yPos; }
    int getLineHeight() const { return lineHeight; }
    // The area the lines stay inside, in virtual units, so that they keep off
    // the widgets of the owner's screen: rows end before rightEdge, and only
    // the rows that end below topEdge are drawn (an older line that does not
    // fit whole is left out). 0 keeps the screen's edge.
    void setRightEdge(int value) { rightEdge = value; }
    void setTopEdge(int value) { topEdge = value; }
    int getRightEdge() const { return rightEdge; }
    int getTopEdge() const { return topEdge; }
    // The rows that fit under topEdge, at least one; without a top edge as
    // many as an int holds.
    int getMaxRows() const;
    bool getOnlyChatMessagesInStoredLines() const { return onlyChatMessagesInStoredLines; }
    int getMaxLines() const { return maxLines; }
    int getMaxStoredLines() const { return maxStoredLines; }
    float getTimeout() const { return timeout; }
    float getTimeElapsed() const { return timeElapsed; }
    Shared::Graphics::Font2D *getFont() const { return font; }
    Shared::Graphics::Font3D *getFont3D() const { return font3D; }

    static Shared::Graphics::Vec3f white() { return Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f); }

private:
    void insertLine(const ConsoleLineInfo &info, bool clearOtherLines, bool keepInHistory);
    // A copy of info joins the front, in the room of a spare line when there
    // is one; a line past the limit leaves for the spares.
    void pushFront(Lines &list, const ConsoleLineInfo &info, int limit);
    void spareAll(Lines &list);
    void fillPendingLine(const std::string &line, int playerIndex, const std::string &senderName,
                         const Shared::Graphics::Vec3f &color, bool teamMode);
    // The text of a literal key in the current language, kept until a
    // language is loaded again.
    const std::string &langText(const char *languageKey);
    static std::string senderNameOf(int playerIndex);
    [[noreturn]] static void reportAddFailure(const char *function, int line, const std::exception &error);

    float timeElapsed = 0.0f;
    Lines lines;
    Lines storedLines;
    // The room each line's text takes at the start.
    static constexpr std::size_t textRoom = 128;
    // Lines that left, with the room of their texts, for the next ones.
    std::vector<ConsoleLineInfo> spareLines;
    // The line being added, kept with its room.
    ConsoleLineInfo pendingLine;
    std::string composedText;
    struct LangText {
        const char *key;
        std::string text;
    };
    static constexpr std::size_t langTextRoom = 32;
    std::vector<LangText> langTexts;
    uint64_t langTextsChangeCount = 0;
    std::string stringToHighlight;
    int maxLines = 10;
    int maxStoredLines = 20;
    float timeout = 20.0f;
    int xPos = 20;
    int yPos = 20;
    int lineHeight = 20;
    int rightEdge = 0;
    int topEdge = 0;
    Shared::Graphics::Font2D *font = nullptr;
    Shared::Graphics::Font3D *font3D = nullptr;
    std::string fontName;
    std::string font3DName;
    bool onlyChatMessagesInStoredLines = true;
    std::string instanceName = "Generic-Console";
    std::string fontCallbackName;
};

}}  // namespace Zorvan::Game
