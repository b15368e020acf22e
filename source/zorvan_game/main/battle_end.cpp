/*
 * Shows the table of a finished match and leads the player back to the main menu. The constructor
 * takes over the finished match, prints the outcome to the console and starts the end video and
 * music; from then on update() and render() run until the exit button or the confirm box calls
 * leaveToMainMenu(). render() first draws the whole table for 300 frames, then takes a picture of
 * it and afterwards draws that picture with the live button, box and pointer on top. A headless
 * host draws nothing: its update() shuts the program down or reopens the lobby. The console rows
 * and the table share controlCell() and the choice of frame rate, so the two agree.
 */
#include "main/battle_end.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "facilities/text_fit.h"
#include "game/game.h"
#include "global/auto_test.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "main/program/program.h"
#include "main/program/program_rates.h"
#include "main/start_modes.h"
#include "menu/main_menu.h"
#include "platform/sdl/window.h"
#include "sound/sound_renderer.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/readable_text.h"
#include "util/string_utils.h"
#include "util/text_search.h"
#include "util/system_flags.h"

#include <exception>

using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Vec3f;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Equal to Selection::observerTeamIndex. A player on this team gets no column and takes no part in
// finding the best values; a local player on it is named as observer in the heading.
const int observerTeam = 8;
const int buttonHeight = 22;

// One piece of text of the table in the font pair of the current text mode.
void drawText(const std::string &text, Font *font2d, Font *font3d, const Vec3f &colour, int x, int y) {
    // render() returns before any drawing when there is no renderer, so the pointer is set
    // whenever the table calls this.
    Renderer &renderer = *Renderer::getInitialised();
    if (font3DRenderingEnabled) {
        // The cast gives null for a missing font as well as for one of the wrong kind; the text is
        // then left out and the rest of the table is still drawn.
        if (Font3D *font = dynamic_cast<Font3D *>(font3d)) renderer.renderText3D(text, font, colour, x, y, false);
    } else if (Font2D *font = dynamic_cast<Font2D *>(font2d)) {
        renderer.renderText(text, font, colour, x, y, false);
    }
}

// The row labels stand from x 20 to a little before the first column at 180.
const int labelColumnWidth = 154;
// The players' columns stand 100 apart; a cell's text ends as far before the
// next column as the labels end before the first.
const int columnWidth = 100;
// The labels start at 20 and may take 154, so they end at 174, 6 before the first column; a cell
// therefore gets 100 - 6 = 94.
const int cellWidth = columnWidth - (180 - 20 - labelColumnWidth);

// Every line of the text is no wider than width in the font (a font that
// cannot measure leaves the text as it is).
bool fitsWidth(const std::string &text, const Font *font, int width) {
    if (font == nullptr || font->getMetrics() == nullptr) return true;
    try {
        // The lines are measured one by one, because a cell may hold several, such as a name with
        // the leaving time below it. A line exactly as wide as the limit still fits.
        for (const std::string &line : Shared::Util::splitByAnyOf(text, "\n")) {
            if (font->getMetrics()->getTextWidth(line) > static_cast<float>(width)) return false;
        }
    } catch (const std::exception &) {
        // A failed measurement counts as fitting, so the text is drawn uncut in its usual font and
        // the table does not fail over it.
        return true;
    }
    return true;
}

// The fonts of a row's texts: its own, and the small one a text takes that
// is too wide for its column in it.
struct RowFonts {
    // The struct only points to the fonts that drawTable() gets from CoreData; it frees none of
    // them. Which font of a pair is used depends on font3DRenderingEnabled at the time of drawing.
    Font *normal;
    Font *normal3d;
    Font *small;
    Font *small3d;
};

// A cell of a player's column, kept to its column: in the row's font where
// it fits, else in the small font, each line that is still too wide cut with
// "…", so that no text runs over the next player's.
void drawCell(const std::string &text, const RowFonts &fonts, bool smallFont, const Vec3f &colour, int x, int y) {
    // One line that is too wide moves the whole cell to the small font, so a cell never mixes two
    // sizes. With smallFont set the row's font is not even tried.
    if (!smallFont && fitsWidth(text, font3DRenderingEnabled ? fonts.normal3d : fonts.normal, cellWidth)) {
        drawText(text, fonts.normal, fonts.normal3d, colour, x, y);
        return;
    }
    // This must be the font drawText() will pick in the same text mode, or the cut would be worked
    // out for other letter widths than those drawn.
    const Font *measured = font3DRenderingEnabled ? fonts.small3d : fonts.small;
    std::string fitted;
    const std::vector<std::string> lines = Shared::Util::splitByAnyOf(text, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line is cut by itself and the line breaks are put back between them, so a long
        // first line does not cost the second one its text.
        fitted += (i > 0 ? "\n" : "") + cutToWidth(measured, lines[i], cellWidth);
    }
    drawText(fitted, fonts.small, fonts.small3d, colour, x, y);
}

// How far above its row a replaced player's three control lines begin, so
// that they end above the faction row.
constexpr int replacedControlRaise = 10;

std::string oneDecimal(float value) {
    // The cast drops the fraction, so half a tenth is added first to round: 1.25 becomes 12.5,
    // then 13, and prints as "1.3"; 2.0 becomes 20.5, then 20, and prints as "2.0".
    const int tenths = static_cast<int>(value * 10.0f + (value >= 0 ? 0.5f : -0.5f));
    return std::to_string(tenths / 10) + "." + std::to_string(std::abs(tenths % 10));
}

// The control cell's lines: the control; a computer's multiplier; for a
// player the computer took over, that computer and its multiplier.
std::string controlCell(const Stats &stats, int factionIndex) {
    const Stats::PlayerStats &entry = stats.getPlayer(factionIndex);
    const std::string control = stats.controlText(factionIndex);
    const std::string multiplier = "\nx " + oneDecimal(entry.resourceMultiplier);
    // Controls 5 and 7 get a multiplier only after a takeover. With a multiplier of 1.5, another
    // control gives two lines, the control and "x 1.5"; a takeover gives three, with the
    // computer's name between them. drawTable() repeats this test to make room for the three
    // lines, so both places must change together.
    if (entry.control != 7 && entry.control != 5) return control + multiplier;
    if (!stats.isTakenOverByComputer(factionIndex)) return control;
    return control + "\n" + Lang::getInstance().getString("CpuUltra") + multiplier;
}

}  // namespace

// Shared by all battle ends and read in update() only for a headless host: true ends the program
// after the match, false opens the lobby again.
bool BattleEnd::quitAfterGame = false;

BattleEnd::BattleEnd(Program *program, const Stats &stats, ProgramState *finishedGame)
    : ProgramState(program), matchStats(stats), finishedGame(finishedGame) {
    // The settings are copied, so they do not depend on the match object. When finishedGame is
    // null or not a Game the cast gives null and matchSettings stays unset, which
    // releaseInternetGames() checks for.
    if (const Game *game = dynamic_cast<const Game *>(finishedGame)) {
        matchSettings.reset(new GameSettings(*game->getGameSettings()));
    }
    mouseX = 0;
    mouseY = 0;
    // Half the button's width is taken off the middle of the screen: a virtual width of 1000 puts
    // it from 438 to 563.
    exitButton.init(Metrics::getInstance().getVirtualW() / 2 - 62, 80, 125, buttonHeight);
    setUpTexts();
    exitConfirmBox.setEnabled(false);
    // Must come after matchSettings is filled above, since the scenario's name is read from it.
    releaseInternetGames();
    // Also on the console: a player's outcome is read there when the window
    // is gone.
    std::printf("Battle end: %s\n", getHeading().c_str());
    // A rate that is zero or negative gives way to the constant, so frame numbers can be turned
    // into times. drawTable() chooses the same way, which keeps its times equal to the printed
    // ones.
    const int fps = ProgramRates::updateFps > 0 ? ProgramRates::updateFps : GameConstants::updateFps;
    for (int i = 0; i < std::min(matchStats.getFactionCount(), static_cast<int>(Stats::slotCount)); ++i) {
        const int leftAt = matchStats.getPlayerLeftBeforeEndFrame(i);
        std::string control = controlCell(matchStats, i);
        // The control cell has up to three lines; joining them with " / " keeps each player on one
        // console row.
        Shared::Util::replaceAllOccurrences(control, "\n", " / ");
        // A player's name comes from outside (a peer, a script, the settings);
        // the counts are those of the Kills, Enemy kills and Deaths columns.
        std::printf("Battle end row: %s (%s)%s, kills %d, enemy kills %d, deaths %d\n",
                    Shared::Util::printableLine(matchStats.getPlayer(i).playerName).c_str(), control.c_str(),
                    leftAt >= 0 ? (" left at " + Shared::Util::formatElapsedTime(leftAt, fps)).c_str() : "",
                    matchStats.getKills(i), matchStats.getEnemyKills(i), matchStats.getDeaths(i));
    }
    // Output to a pipe or file is usually buffered, so without the flush these rows could be lost
    // if the process were killed later.
    std::fflush(stdout);
    startBackgroundVideo();
    startEndMusic();
}

BattleEnd::~BattleEnd() {
    matchSettings.reset();
    finishedGame.reset();
    // The music is a nicety: missing sound settings or menu data must not end
    // the program on its way back to the menu.
    try {
        // A destructor is noexcept by default: an exception leaving this one would call
        // std::terminate, so the sound calls stay inside the try block.
        SoundRenderer::getInstance().stopMusic(&endMusic);
        if (!CoreData::getInstance().hasMainMenuVideoFilename()) {
            if (Shared::Sound::StrSound *menuMusic = CoreData::getInstance().getMenuMusic()) {
                SoundRenderer::getInstance().playMusic(menuMusic);
            }
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
    }
}

void BattleEnd::setUpTexts() {
    Lang &lang = Lang::getInstance();
    exitButton.setText(lang.getString("Exit"));
    // The texts can be set again through reloadUI() while the box is open, so its state is
    // remembered and put back after init2().
    const bool shown = exitConfirmBox.getEnabled();
    exitConfirmBox.init2(lang.getString("Yes"), lang.getString("No"));
    exitConfirmBox.setEnabled(shown);
}

void BattleEnd::reloadUI() { setUpTexts(); }

// Winning the scenario that guards the internet games opens them.
void BattleEnd::releaseInternetGames() const {
    const int local = matchStats.getThisFactionIndex();
    // The tests run from left to right, so getVictory() is asked only for an index within the
    // slots. A watching player may have an index outside them.
    if (local < 0 || local >= Stats::slotCount || !matchStats.getVictory(local) || matchSettings == nullptr) {
        return;
    }
    Config &config = Config::getInstance();
    const std::string blockScenario = config.getString("InternetGamesBlockScenario", "");
    // The test for an empty name matters: without it, a match with no scenario would equal an
    // unset option and open the games. The second test avoids writing the configuration again
    // after they are open.
    if (!blockScenario.empty() && !config.getBool("InternetGamesAllowed", "false") &&
        matchSettings->getScenario() == blockScenario) {
        config.setBool("InternetGamesAllowed", true);
        config.save();
    }
}

// Returns a Lang key, not a text, and the order of the tests decides. A lost host comes first and
// holds for every player, so even one with a victory gets "MatchUnfinished"; personality type 1
// comes next, and victory is looked at only once the player's result is decided.
const char *BattleEnd::resultKey(const Stats &stats, int factionIndex) {
    if (stats.getEndedByLostHost()) {
        return "MatchUnfinished";
    }
    if (stats.getPlayer(factionIndex).personalityType == 1) {
        return "GameOver";
    }
    if (!stats.isDecided(factionIndex)) {
        return "ResultUndecided";
    }
    return stats.getVictory(factionIndex) ? "Victory" : "Defeat";
}

std::string BattleEnd::getHeading() const {
    Lang &lang = Lang::getInstance();
    const int local = matchStats.getThisFactionIndex();
    // A local index outside the slots counts as an observer. That test comes first, so getPlayer()
    // is never called with such an index, and neither is resultKey() below.
    const bool observer =
        local < 0 || local >= Stats::slotCount || matchStats.getPlayer(local).teamIndex == observerTeam;
    const std::string &hostEnd = matchStats.getHostEndResultKey();
    // A lost host outranks the observer's wording, so watchers read it too. The host's own result
    // key is used when there is one, otherwise the general key for a lost connection.
    const std::string outcome = matchStats.getEndedByLostHost()
                                    ? lang.getString(hostEnd.empty() ? "HostConnectionLostResult" : hostEnd.c_str())
                                : observer                     ? "Observer"
                                : lang.getString(resultKey(matchStats, local));
    return matchStats.getDescription() + " - " + outcome;
}

int64_t BattleEnd::scoreOf(const Stats &stats, int factionIndex) {
    // Widened to 64 bits before multiplying, so large counts do not overflow an int. Example: 3
    // enemy kills, 10 units produced and 1234 harvested give 300 + 500 + 123 = 923; the division
    // drops the remainder.
    return static_cast<int64_t>(stats.getEnemyKills(factionIndex)) * 100 +
           static_cast<int64_t>(stats.getUnitsProduced(factionIndex)) * 50 +
           stats.getResourcesHarvested(factionIndex) / 10;
}

void BattleEnd::update() {
    if (Config::getInstance().getBool("AutoTest", "false")) {
        AutoTest::getInstance().enterMainMenu(program);
        // Nothing of this screen is used after the hand-over to the menu.
        return;
    }
    // Runs from 0 to 99 and starts again; render() passes it on for the mouse pointer.
    pointerAnimation = (pointerAnimation + 1) % 100;
    // Nobody can press the exit button on a headless host, so the screen leaves by itself at its
    // first update.
    if (matchStats.getHostedHeadless()) {
        if (quitAfterGame) {
            program->setShutdownRequested(true);
        } else {
            restartHeadlessLobby(program);
        }
    }
}

void BattleEnd::keyDown(SDL_KeyboardEvent key) {
    // Escape opens the confirm box or closes it again, and never leaves by itself. Return leaves,
    // but only while the box is open, so a stray press does nothing.
    if (key.keysym.sym == SDLK_ESCAPE) {
        if (exitConfirmBox.getEnabled()) {
            exitConfirmBox.setEnabled(false);
        } else {
            exitConfirmBox.setText(Lang::getInstance().getString("ExitToRootMenu"));
            exitConfirmBox.setHeader("");
            exitConfirmBox.setEnabled(true);
        }
    } else if (key.keysym.sym == SDLK_RETURN && exitConfirmBox.getEnabled()) {
        leaveToMainMenu();
    }
}

void BattleEnd::mouseDownLeft(int x, int y) {
    // The button leaves at once without asking, and is tested before the box, so it also works
    // while the box is open. The return matters because the program deletes this screen when the
    // state changes.
    if (exitButton.mouseClick(x, y)) {
        leaveToMainMenu();
        return;
    }
    int button = -1;
    if (exitConfirmBox.getEnabled() && exitConfirmBox.mouseClick(x, y, button)) {
        // Button 0 leaves, as Return does in keyDown(); any other button only closes the box.
        if (button == 0) {
            leaveToMainMenu();
        } else {
            exitConfirmBox.setEnabled(false);
        }
    }
}

void BattleEnd::mouseMove(int x, int y, const void * /*mouseState*/) {
    mouseX = x;
    mouseY = y;
    exitButton.mouseMove(x, y);
    if (exitConfirmBox.getEnabled()) {
        exitConfirmBox.mouseMove(x, y);
    }
}

// The program deletes this screen, and with it the finished match.
void BattleEnd::leaveToMainMenu() { program->setState(new MainMenu(program)); }

void BattleEnd::render() {
    Renderer *renderer = Renderer::getInitialised();
    // This check also covers the drawing helpers, which use the renderer without testing it again.
    if (matchStats.getHostedHeadless() || Shared::Util::headlessMode || renderer == nullptr) {
        return;
    }
    checkFrameCap(true);
    countFrame();
    if (capturedScreen != nullptr) {
        drawFromCapture();
        return;
    }
    // frameCount goes up only on frames that are not captured, so counts 0 to 299 are drawn
    // normally and the 301st frame takes the picture. The capture has to happen before
    // swapBuffers(), while the finished frame can still be read.
    const bool capturing = frameCount >= 300;
    renderer->clearBuffers();
    renderer->reset3dMenu();
    renderer->clearZBuffer();
    renderer->reset2d();
    renderer->renderBackground(CoreData::getInstance().getBackgroundTexture());
    drawTable();
    renderer->renderButton(&exitButton);
    if (capturing) {
        // The picture holds the table and the button; the box and the
        // pointer stay live over it.
        captureScreen();
    } else {
        ++frameCount;
    }
    if (exitConfirmBox.getEnabled() && exitConfirmBox.getVisible()) {
        renderer->renderMessageBox(&exitConfirmBox);
    }
    renderer->renderMouse2d(mouseX, mouseY, pointerAnimation, 0.0f);
    renderer->renderFps(getLastFps());
    renderer->swapBuffers();
}

void BattleEnd::drawFromCapture() {
    Renderer &renderer = *Renderer::getInitialised();
    renderer.clearBuffers();
    renderer.reset3dMenu();
    renderer.clearZBuffer();
    renderer.reset2d();
    renderer.renderBackground(capturedScreen.get());
    // The button is already in the picture but is drawn again over it, so that a change in its
    // look after the capture still shows.
    renderer.renderButton(&exitButton);
    if (exitConfirmBox.getEnabled() && exitConfirmBox.getVisible()) {
        renderer.renderMessageBox(&exitConfirmBox);
    }
    renderer.renderMouse2d(mouseX, mouseY, pointerAnimation, 0.0f);
    renderer.renderFps(getLastFps());
    renderer.swapBuffers();
}

// A picture that cannot be made leaves the screen in full drawing.
void BattleEnd::captureScreen() {
    const Metrics &metrics = Metrics::getInstance();
    // Held locally until it is complete. If a step below throws, the texture is freed and
    // capturedScreen stays null, so render() goes on drawing the table.
    std::unique_ptr<Shared::Graphics::Gl::Texture2DGl> texture(new Shared::Graphics::Gl::Texture2DGl());
    try {
        Shared::Graphics::Pixmap2D *pixmap = texture->getPixmap();
        // The size is in real screen pixels, not virtual units, because glReadPixels counts in
        // pixels. The 3 components match GL_RGB below.
        pixmap->init(metrics.getScreenW(), metrics.getScreenH(), 3);
        glFinish();
        // By default OpenGL pads each row it writes to a multiple of 4 bytes. A screen 1366 pixels
        // wide has rows of 4098 bytes, which would be padded to 4100; the picture would come out
        // slanted and run past a tightly packed buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixmap->getW(), pixmap->getH(), GL_RGB, GL_UNSIGNED_BYTE, pixmap->getPixels());
        texture->setMipmap(false);
        texture->init(Shared::Graphics::Texture::bilinear, 1);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
        // Starting the count again puts 300 normal frames before the next try, instead of a
        // failing and logged attempt on every frame.
        frameCount = 0;
        return;
    }
    capturedScreen = std::move(texture);
}

void BattleEnd::drawTable() const {
    CoreData &coreData = CoreData::getInstance();
    Lang &lang = Lang::getInstance();
    Font *normal = coreData.getMenuFontNormal();
    Font *normal3d = coreData.getMenuFontNormal3D();
    Font *small = coreData.getDisplayFontSmall();
    Font *small3d = coreData.getDisplayFontSmall3D();
    const int count = std::min(matchStats.getFactionCount(), static_cast<int>(Stats::slotCount));
    const int fps = ProgramRates::updateFps > 0 ? ProgramRates::updateFps : GameConstants::updateFps;
    const RowFonts fonts{normal, normal3d, small, small3d};

    // The table takes two passes: this one finds the best value of each row, the next one draws.
    // Starting at -1, below any count, lets a 0 be the best value.
    int64_t bestKills = -1, bestEnemyKills = -1, bestProduced = -1, bestHarvested = -1, bestScore = -1;
    int64_t leastDeaths = -1;
    bool first = true;
    for (int i = 0; i < count; ++i) {
        // Observers are left out here as well as below; otherwise one with no deaths could hold
        // the lowest count without having a column to show it.
        if (matchStats.getPlayer(i).teamIndex == observerTeam) continue;
        bestKills = std::max<int64_t>(bestKills, matchStats.getKills(i));
        bestEnemyKills = std::max<int64_t>(bestEnemyKills, matchStats.getEnemyKills(i));
        bestProduced = std::max<int64_t>(bestProduced, matchStats.getUnitsProduced(i));
        bestHarvested = std::max<int64_t>(bestHarvested, matchStats.getResourcesHarvested(i));
        bestScore = std::max(bestScore, scoreOf(matchStats, i));
        // The first player's deaths are taken as they are, because a minimum that started from -1
        // would never rise to a real count.
        leastDeaths = first ? matchStats.getDeaths(i) : std::min<int64_t>(leastDeaths, matchStats.getDeaths(i));
        first = false;
    }
    const Vec3f white(1.0f, 1.0f, 1.0f);
    const Vec3f highlight = Config::getInstance().getBool("DisableBattleEndColorCoding", "false")
                                ? white
                                : Vec3f(0.85f, 0.8f, 0.07f);
    // Equal values share the highlight: when no player has a kill, every column's 0 is
    // highlighted.
    const auto colourFor = [&](int64_t value, int64_t best) { return value == best ? highlight : white; };

    int column = 0;
    for (int i = 0; i < count; ++i) {
        const Stats::PlayerStats &entry = matchStats.getPlayer(i);
        if (entry.teamIndex == observerTeam) continue;
        // The number goes up only for players who are shown, so an observer leaves no gap: the
        // first column stands at 180, the second at 280.
        const int x = 80 + 100 * ++column;
        const int64_t score = scoreOf(matchStats, i);
        const bool victory = matchStats.getVictory(i);
        // The picture needs both a victory and the top score. Winners with equal top scores all
        // get it; if a defeated player alone has the top score, nobody does.
        if (victory && score == bestScore) {
            if (const Shared::Graphics::Texture2D *winner = coreData.getGameWinnerTexture()) {
                Renderer::getInitialised()->renderTexturedQuad(x, 520, -1, -1, winner, 0.7f);
            }
        }
        const int leftAt = matchStats.getPlayerLeftBeforeEndFrame(i);
        // The first 11 characters, never a cut inside one.
        std::string name = entry.playerName.empty()
                               ? lang.getString("Player") + " " + std::to_string(i + 1)
                               : entry.playerName.substr(0, Shared::Util::utf8PrefixBytes(entry.playerName, 11));
        // A negative frame means the player did not leave early. The time goes on a second line,
        // level with the "LeftAt" label drawn further down.
        if (leftAt >= 0) name += "\n(" + Shared::Util::formatElapsedTime(leftAt, fps) + ")";
        drawCell(name, fonts, false, entry.playerColor, x, 500);
        // Personality type 1 stays white even with a victory, because resultKey() does not call
        // its result one.
        drawCell(lang.getString(resultKey(matchStats, i)), fonts, false, victory && entry.personalityType != 1 ? highlight : white,
                 x, 460);
        const std::string control = controlCell(matchStats, i);
        if (matchStats.isTakenOverByComputer(i) && (entry.control == 7 || entry.control == 5)) {
            // The player, the computer that took over and its multiplier:
            // three lines, which in the row's font would run down over the
            // faction names.
            drawCell(control, fonts, true, white, x, 420 + replacedControlRaise);
        } else {
            drawCell(control, fonts, false, white, x, 420);
        }
        drawCell(entry.factionTypeName, fonts, false, white, x, 380);
        // Team indexes count from 0 and are shown counting from 1.
        drawCell(std::to_string(entry.teamIndex + 1), fonts, false, white, x, 340);
        drawCell(std::to_string(matchStats.getKills(i)), fonts, false, colourFor(matchStats.getKills(i), bestKills),
                 x, 300);
        drawCell(std::to_string(matchStats.getEnemyKills(i)), fonts, false,
                 colourFor(matchStats.getEnemyKills(i), bestEnemyKills), x, 280);
        drawCell(std::to_string(matchStats.getDeaths(i)), fonts, false,
                 colourFor(matchStats.getDeaths(i), leastDeaths), x, 260);
        drawCell(std::to_string(matchStats.getUnitsProduced(i)), fonts, false,
                 colourFor(matchStats.getUnitsProduced(i), bestProduced), x, 220);
        drawCell(std::to_string(matchStats.getResourcesHarvested(i)), fonts, false,
                 colourFor(matchStats.getResourcesHarvested(i), bestHarvested), x, 180);
        drawCell(std::to_string(score), fonts, false, colourFor(score, bestScore), x, 120);
    }

    // The leading line break moves the label down to the second line of the name cells, where the
    // leaving times stand.
    drawText("\n" + lang.getString("LeftAt"), normal, normal3d, white, 20, 500);
    // Each height must equal the one its cells are drawn at in the player loop above, so a row can
    // only be moved in both places together.
    const std::pair<const char *, int> labels[] = {{"Result", 460},        {"Control", 420}, {"Faction", 380},
                                                   {"Team", 340},          {"Kills", 300},   {"EnemyKills", 280},
                                                   {"Deaths", 260},        {"UnitsProduced", 220},
                                                   {"ResourcesHarvested", 180}, {"Score", 120}};
    for (const auto &label : labels) {
        const std::string text = lang.getString(label.first);
        // A label wider than its column (long in some languages) takes the
        // small font instead of running into the first column's values.
        const bool fits = fitsWidth(text, font3DRenderingEnabled ? normal3d : normal, labelColumnWidth);
        // Both fonts of the pair change together, so the choice holds in either text mode.
        drawText(text, fits ? normal : small, fits ? normal3d : small3d, white, 20, label.second);
    }

    Font *big = coreData.getMenuFontVeryBig();
    Font *big3d = coreData.getMenuFontVeryBig3D();
    drawText(getHeading(), big, big3d, white, 270, 650);
    drawText(lang.getString("GameDurationTime") + ": " +
                 Shared::Util::formatElapsedTime(matchStats.getFramesToCalculatePlaytime(), fps),
             big, big3d, white, 270, 630);
    drawText(lang.getString("GameMaxConcurrentUnitCount") + ": " + std::to_string(matchStats.getMaxConcurrentUnitCount()),
             big, big3d, white, 270, 610);
    drawText(lang.getString("GameTotalEndGameConcurrentUnitCount") + ": " +
                 std::to_string(matchStats.getTotalEndGameConcurrentUnitCount()),
             big, big3d, white, 270, 590);
}

}}  // namespace Zorvan::Game
