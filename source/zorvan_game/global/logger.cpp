/*
 * Records the loading messages of the game in a log file and a bounded list of lines, and draws
 * the loading screen that shows the newest one. Lines enter through add(), which updates the file
 * and the status line under the mutex and only then, with the mutex released, may redraw. The
 * mutex guards the open file, the lines, the stage text and the progress; hints, buttons, the
 * background and the cancel flag are used without it and belong to the drawing thread. Hints pass
 * from loadGameHints() through showNextHint() into hintText, and the next-hint button takes clicks
 * only once drawHint() has placed it.
 */
#include "global/logger.h"

#include <cstdio>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {
// Longest hint line drawn, in bytes.
const size_t hintLineLimit = 8095;
// What Properties::getRandomEntry answers for an empty hint file.
const char *const noHintFound = "nothing found";

// The search resumes behind the inserted text, so a replacement that contains the searched string
// is not expanded again: "a" to "aa" turns "aba" into "aabaa" and ends.
void replaceAll(std::string &text, const std::string &find, const std::string &replacement) {
    // An empty string is found at every position, so the loop would never finish.
    if (find.empty()) return;
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
    }
}
}  // namespace

const Shared::Graphics::Vec4f Logger::textColour(1.0f, 1.0f, 1.0f, 0.1f);

// Built on the first call, so the default log path follows the settings present at that moment;
// setLogFilePath() changes it afterwards.
Logger &Logger::getInstance() {
    static Logger logger;
    return logger;
}

// The buttons start disabled and with a raw text, which keeps Lang out of the construction; the
// translated texts are set by the loading and drawing methods.
Logger::Logger() : logFilePath(defaultLogFilePath()), mutex(CODE_AT_LINE) {
    cancelButton.setText("buttonCancel");
    nextHintButton.setText("buttonCancel");
}

// Tries the logs folder first, then the "UserData_Root" setting, and ends with a bare "log.txt" in
// the working directory. The logs folder is used as returned, while the setting gets a missing
// separator: "/data" gives "/data/log.txt". The settings may not exist yet, hence the null check.
std::string Logger::defaultLogFilePath() {
    const std::string logsPath = getGameReadWritePath("logs");
    if (!logsPath.empty()) return logsPath + "log.txt";
    const Config *config = Config::findInstance();
    std::string userData = config != nullptr ? config->getString("UserData_Root", "") : "";
    if (!userData.empty() && userData.back() != '/' && userData.back() != '\\') userData += "/";
    return userData + "log.txt";
}

// Runs with the destruction of static objects and takes no lock, so no thread may still be adding
// lines by then.
Logger::~Logger() { closeLogFile(); }

void Logger::setLogFilePath(const std::string &path) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    // An open handle would go on receiving lines for the old path; closing it makes the next line
    // open the new one.
    closeLogFile();
    logFilePath = path;
}

void Logger::closeLogFile() {
    if (logFile != nullptr) {
        std::fclose(logFile);
        // Null is what tells appendToLogFile() to open the file again, and it makes a second close
        // do nothing.
        logFile = nullptr;
    }
}

void Logger::appendToLogFile(const std::string &text) {
    // A load adds hundreds of lines: the file stays open between them rather
    // than being opened and closed for each. Every line is flushed at once,
    // so the file on disk holds each complete line as soon as it is added
    // (for readers following it, and when the game dies). Opened again on
    // the next line when it could not be opened.
    if (logFile == nullptr) {
        // "e": close on exec, so that programs the game starts do not hold
        // the log open.
        logFile = std::fopen(logFilePath.c_str(), "ae");
        // The line is then missing from the file only; add() still keeps it in memory and shows
        // it.
        if (logFile == nullptr) return;
    }
    std::fputs(text.c_str(), logFile);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

void Logger::beginLogFile() {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    // The append handle goes first, because the file is emptied below through a handle of its own.
    // That one is closed again after the header, and the next line reopens the file for appending
    // behind it.
    closeLogFile();
    FILE *file = std::fopen(logFilePath.c_str(), "w");
    if (file == nullptr) throw Shared::Platform::talvor_runtime_error("Error opening log file" + logFilePath);
    std::fputs("Log file\n\n", file);
    std::fclose(file);
}

void Logger::add(const std::string &text, bool redraw, const std::string &detail) {
    {
        // The lock ends with this block, before the redraw, so worker threads can add lines while
        // the screen is drawn. The redraw locks again for the short moments in which it copies
        // what it shows.
        MutexLocker lock(&mutex, CODE_AT_LINE);
        appendToLogFile(text);
        currentLine = text;
        // Replaced even when empty, so a detail lasts only until the next line.
        detailLine = detail;
        lines.push_back(text);
        if (lines.size() > keptLineLimit) lines.pop_front();
    }
    if (redraw && !Shared::Util::headlessMode) redrawLoadingScreen();
}

void Logger::setStageText(const std::string &text) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    stageText = text;
}

// The copy is made under the lock, since another thread may replace the text right after it is
// released.
std::string Logger::getStageText() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return stageText;
}

// The value is stored as given, without a range check, and becomes visible at the next redraw.
void Logger::setProgressPercent(int percent) {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    progressPercent = percent;
}

int Logger::getProgressPercent() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return progressPercent;
}

void Logger::loadLoadingScreen(const std::string &path) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] filepath = [%s]\n", __FILE__,
                             "Zorvan::Game::Logger::loadLoadingScreen", __LINE__, path.c_str());
    Renderer *renderer = Renderer::getInitialised();
    // Null, for an empty path or without a renderer, makes redrawLoadingScreen() use the core data
    // background.
    backgroundTexture = path.empty() || renderer == nullptr ? nullptr : renderer->findTexture(path);
    cancelButton.setText(Lang::getInstance().getString("Cancel"));
}

void Logger::loadGameHints(const std::string &englishPath, const std::string &translationPath, bool clearFirst) {
    // Both files are needed; with either path missing, the hints and button texts stay as they
    // were.
    if (englishPath.empty() || translationPath.empty()) return;
    SystemFlags::handleDebug(SystemFlags::debugSystem,
                             "In [%s::%s Line: %d] filePathEnglish = [%s]\n filePathTranslation = [%s]\n",
                             __FILE__, __FUNCTION__, __LINE__, englishPath.c_str(), translationPath.c_str());
    hintsDefault.load(englishPath, clearFirst);
    hintsTranslated.load(translationPath, clearFirst);
    showNextHint();
    Lang &lang = Lang::getInstance();
    nextHintButton.setText(lang.getString("ShowNextHint"));
    cancelButton.setText(lang.getString("Cancel"));
}

// The key is drawn from the English hints, so a hint that only the translation holds never
// appears. The text is looked up in the translation, then in English, and at last becomes a
// message naming the key.
void Logger::showNextHint() {
    const std::string key = hintsDefault.getRandomEntry(true);
    // An English hint file without entries has no hint to show.
    if (key.empty() || key == noHintFound) {
        hintText.clear();
        return;
    }
    std::string text = hintsTranslated.getString(key, "");
    if (text.empty()) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] key [%s] not found for [%s] hint translation\n", __FILE__,
                                 __FUNCTION__, __LINE__, key.c_str(), Lang::getInstance().getLanguage().c_str());
        text = hintsDefault.getString(key, "");
        if (text.empty()) text = "Problems to resolve hint key '" + key + "'";
    }
    // The hint files spell a line break as a backslash and an "n"; here the two characters become
    // a real one.
    replaceAll(text, "\\n", "\n");
    // Puts the player's key bindings into the hint: with a binding "Up" set to "W", "Press #Up#"
    // becomes "Press W". Without key settings the marks stay in the text.
    if (const Config *keys = Config::findInstance(cfgMainKeys)) {
        for (const std::pair<std::string, std::string> &binding : keys->getMergedProperties()) {
            replaceAll(text, "#" + binding.first + "#", binding.second);
        }
    }
    hintText = text;
}

void Logger::discardHints() {
    // An empty text is what makes redrawLoadingScreen() leave out the hint and its button.
    hintText.clear();
    hintsDefault.clear();
    hintsTranslated.clear();
}

void Logger::setCancelLoadingEnabled(bool enabled) {
    const Metrics &metrics = Metrics::getInstance();
    // Half the width is subtracted to centre the button: on the 1000 x 750 screen it starts at x
    // 500 - 62 = 438 and y 375.
    cancelButton.place(metrics.getVirtualW() / 2 - 62, metrics.getVirtualH() * 50 / 100, 125, 22);
    cancelButton.setText(Lang::getInstance().getString("Cancel"));
    cancelButton.setEnabled(enabled);
}

// Cancelling only raises a flag, which stays up until setCancelRequested(false); the loading code
// has to ask for it. A new hint likewise shows only at the next redraw.
void Logger::handleMouseClick(int x, int y) {
    if (cancelButton.mouseClick(x, y)) cancelRequested = true;
    if (nextHintButton.mouseClick(x, y)) {
        showNextHint();
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    }
}

std::string Logger::hintLine() const {
    std::string line = Lang::getInstance().getString("Hint");
    const size_t placeholder = line.find("%s");
    // Only the first "%s" is filled, by plain replacement and not as a format, so percent signs
    // within the hint stay as they are. A translation without "%s" is shown without the hint.
    if (placeholder != std::string::npos) line.replace(placeholder, 2, hintText);
    if (line.size() > hintLineLimit) line.resize(hintLineLimit);
    return line;
}

void Logger::redrawLoadingScreen() {
    // Content loaded without a window (tools, tests) has no screen to draw.
    Renderer *target = Renderer::getInitialised();
    if (Shared::Util::headlessMode || target == nullptr) return;
    Renderer &renderer = *target;
    CoreData &coreData = CoreData::getInstance();
    const Metrics &metrics = Metrics::getInstance();
    const int w = metrics.getVirtualW();
    const int h = metrics.getVirtualH();
    renderer.reset2d();
    renderer.clearBuffers();
    renderer.renderBackground(backgroundTexture != nullptr ? backgroundTexture : coreData.getBackgroundTexture());
    const bool text3D = font3DRenderingEnabled;
    Shared::Graphics::Font *barFont = text3D ? coreData.getDisplayFontSmall3D() : coreData.getDisplayFontSmall();
    // The font can still be null while core data is loading, and the bar is then skipped.
    if (progressBarShown && barFont != nullptr) {
        if (text3D) {
            renderer.renderProgressBar3D(getProgressPercent(), w / 4, h * 59 / 100,
                                         static_cast<Shared::Graphics::Font3D *>(barFont),
                                         500, "");
        } else {
            renderer.renderProgressBar(getProgressPercent(), w / 4, h * 59 / 100,
                                       static_cast<Shared::Graphics::Font2D *>(barFont), 500,
                                       "");
        }
    }
    // Later calls paint over earlier ones, so texts, hint and button come after the background,
    // and the buffer swap comes last.
    drawTexts(text3D);
    if (!hintText.empty()) drawHint(text3D);
    if (cancelButton.getEnabled()) {
        renderer.renderButtonBox(cancelButton.getX(), cancelButton.getY(), cancelButton.getW(),
                                 cancelButton.getH(), cancelButton.getText(), text3D);
    }
    renderer.swapBuffers();
}

// The renderer is used without a null check; redrawLoadingScreen() has made sure that it exists.
void Logger::drawTexts(bool text3D) {
    Renderer &renderer = *Renderer::getInitialised();
    CoreData &coreData = CoreData::getInstance();
    const Metrics &metrics = Metrics::getInstance();
    const int x = metrics.getVirtualW() / 4;
    const int h = metrics.getVirtualH();
    std::string stage, status, detail;
    {
        // Copying all three under one lock keeps a status line together with its own detail, and
        // nothing is locked during the drawing.
        MutexLocker lock(&mutex, CODE_AT_LINE);
        stage = stageText;
        status = currentLine;
        detail = detailLine;
    }
    struct Line {
        const std::string &text;
        Shared::Graphics::Font *font;
        Shared::Graphics::Font *font3D;
        int y;
    };
    // With 750 units of height the rows lie at y 487, 465 and 420, which leaves the progress bar
    // at 442 between status and detail.
    const Line drawn[] = {
        {stage, coreData.getMenuFontBig(), coreData.getMenuFontBig3D(), h * 65 / 100},
        {status, coreData.getMenuFontNormal(), coreData.getMenuFontNormal3D(), h * 62 / 100},
        {detail, coreData.getMenuFontNormal(), coreData.getMenuFontNormal3D(), h * 56 / 100},
    };
    for (const Line &line : drawn) {
        // Comparing addresses picks out the detail row itself; an empty stage or status text is
        // still passed on.
        if (&line.text == &detail && detail.empty()) continue;
        // Core data adds lines while it loads its fonts: a text whose font is
        // not there yet is left out.
        if ((text3D ? line.font3D : line.font) == nullptr) continue;
        if (text3D) {
            renderer.renderTextShadow3D(line.text, static_cast<Shared::Graphics::Font3D *>(line.font3D), textColour,
                                        x, line.y, false);
        } else {
            renderer.renderTextShadow(line.text, static_cast<Shared::Graphics::Font2D *>(line.font), textColour, x,
                                      line.y, false);
        }
    }
}

void Logger::drawHint(bool text3D) {
    Renderer &renderer = *Renderer::getInitialised();
    CoreData &coreData = CoreData::getInstance();
    const Metrics &metrics = Metrics::getInstance();
    const int w = metrics.getVirtualW();
    const int y = metrics.getVirtualH() * 90 / 100;
    const std::string line = hintLine();
    Shared::Graphics::Font *font = text3D ? coreData.getMenuFontBig3D() : coreData.getMenuFontBig();
    if (font == nullptr) return;
    const int x = static_cast<int>(w / 2 - font->getMetrics()->getTextWidth(line) / 2);
    // Shadowed like the other texts of the screen: their colour's alpha only
    // asks for the shadow, and drawn at that alpha the hint would not be seen.
    if (text3D) {
        renderer.renderTextShadow3D(line, static_cast<Shared::Graphics::Font3D *>(font), textColour, x, y, false);
    } else {
        renderer.renderTextShadow(line, static_cast<Shared::Graphics::Font2D *>(font), textColour, x, y, false);
    }
    // Done at the first hint drawn only; until then the button is disabled and ignores clicks. On
    // the 1000 x 750 screen it lands at x 413, y 695.
    if (!nextHintButton.getEnabled()) {
        nextHintButton.place(w / 2 - 87, y + 20, 175, 22);
        nextHintButton.setText(Lang::getInstance().getString("ShowNextHint"));
        nextHintButton.setEnabled(true);
    }
    renderer.renderButtonBox(nextHintButton.getX(), nextHintButton.getY(), nextHintButton.getW(),
                             nextHintButton.getH(), nextHintButton.getText(), text3D);
}

std::vector<std::string> Logger::getLines() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return std::vector<std::string>(lines.begin(), lines.end());
}

std::string Logger::getCurrent() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return currentLine;
}

std::string Logger::getDetail() const {
    MutexLocker lock(&mutex, CODE_AT_LINE);
    return detailLine;
}

void Logger::clear() {
    {
        // The log file, its path, the background and the cancel flag are left alone. The hints are
        // emptied after the lock ends, as the mutex does not cover them.
        MutexLocker lock(&mutex, CODE_AT_LINE);
        lines.clear();
        currentLine.clear();
        detailLine.clear();
        stageText.clear();
        progressPercent = 0;
    }
    discardHints();
}

}}  // namespace Zorvan::Game
