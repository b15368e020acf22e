#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "global/loading_screen_button.h"
#include "graphics/vec.h"
#include "platform/sdl/mutex.h"
#include "util/properties.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The loading screen and the game log. Every loading step adds a line: it is
// appended to the log file and becomes the screen's status line, redrawn at
// once when the caller asks. While a match loads the screen also shows a
// background picture, a progress bar, a random gameplay hint with a button for
// the next one, and (while a host waits for its players) a cancel button.
// Drawn on the main thread, which owns the OpenGL context.
class Logger {
public:
    // Lines kept for getLines beyond which the oldest are dropped.
    static constexpr size_t keptLineLimit = 4096;

    static Logger &getInstance();

    void setLogFilePath(const std::string &path);
    const std::string &getLogFilePath() const { return logFilePath; }
    // Starts the file with its header; raises talvor_runtime_error when it
    // cannot be written.
    void beginLogFile();

    // Appends the line to the log file (silently skipped when the file cannot
    // be opened), makes it the status line and, with redraw, draws the screen
    // unless headless. A non-empty detail is drawn under the status line.
    void add(const std::string &text, bool redraw = false, const std::string &detail = "");

    void setStageText(const std::string &text);
    std::string getStageText() const;
    void setState(const std::string &text) { setStageText(text); }
    std::string getState() const { return getStageText(); }
    void setProgressPercent(int percent);
    int getProgressPercent() const;
    void setProgress(int value) { setProgressPercent(value); }
    int getProgress() const { return getProgressPercent(); }
    void setProgressBarShown(bool shown) { progressBarShown = shown; }
    bool getProgressBarShown() const { return progressBarShown; }

    // The background picture, loaded and shared through the renderer's texture
    // cache; an empty path: the core data background.
    void loadLoadingScreen(const std::string &path);
    const Shared::Graphics::Texture2D *getBackgroundTexture() const { return backgroundTexture; }

    void loadGameHints(const std::string &englishPath, const std::string &translationPath, bool clearFirst);
    void showNextHint();
    void discardHints();
    const std::string &getHintText() const { return hintText; }

    void setCancelLoadingEnabled(bool enabled);
    bool isCancelRequested() const { return cancelRequested; }
    void setCancelRequested(bool requested) { cancelRequested = requested; }
    // A click in virtual screen units; nothing is redrawn.
    void handleMouseClick(int x, int y);
    const LoadingScreenButton &getNextHintButton() const { return nextHintButton; }
    const LoadingScreenButton &getCancelButton() const { return cancelButton; }

    void redrawLoadingScreen();

    // The lines added since the last clear (the newest keptLineLimit), oldest
    // first, and the status line.
    std::vector<std::string> getLines() const;
    std::string getCurrent() const;
    std::string getDetail() const;
    // Empties the status line, the stage text, the progress and the hints.
    void clear();

    static const Shared::Graphics::Vec4f textColour;

private:
    Logger();
    ~Logger();
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    static std::string defaultLogFilePath();
    // Both with the mutex held.
    void appendToLogFile(const std::string &text);
    void closeLogFile();
    std::string hintLine() const;
    void drawTexts(bool text3D);
    void drawHint(bool text3D);

    std::string logFilePath;
    // The log file kept open for appending between lines; null until the
    // first line after a (re)start or a change of path.
    FILE *logFile = nullptr;
    std::string stageText;
    std::string currentLine;
    std::string detailLine;
    const Shared::Graphics::Texture2D *backgroundTexture = nullptr;
    Shared::Util::Properties hintsDefault;
    Shared::Util::Properties hintsTranslated;
    std::string hintText;
    int progressPercent = 0;
    bool progressBarShown = false;
    bool cancelRequested = false;
    LoadingScreenButton cancelButton;
    LoadingScreenButton nextHintButton;

    // Loaders on the faction worker threads add lines too.
    mutable Shared::Platform::Mutex mutex;
    std::deque<std::string> lines;
};

}}  // namespace Zorvan::Game
