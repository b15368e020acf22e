// The texts and small overlays of the in-game screen outside the widgets and
// the panel: the console in its modes, the chat line, the clock line, the
// frame and performance text, the HUD picture, the pointer's marks and the
// screen shown while a video loads. The console and the chat line serve the
// menus too, where no match colours them.

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "facilities/game_constants.h"
#include "game/console/chat_manager.h"
#include "game/console/console.h"
#include "game/game.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "facilities/game_paths.h"
#include "platform/common/file_utils.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "gui/display.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;

const char *const Renderer::playerTextureCacheName = "playerTextureCache";

namespace {

constexpr int playerIndexCount = 8;
// The world's frames per second, for the match time of the clock line.
constexpr int worldFramesPerSecond = GameConstants::updateFps;
// The frame counters show world frames in twentieths.
constexpr int frameCounterDivisor = 20;
// The bytes the kept clock line has room for before it grows.
constexpr std::size_t clockLineRoom = 128;
// The chat line's band: 830 units from 6 below to 16 above the line.
constexpr int chatBandWidth = 830;
constexpr int chatBandBelow = 6;
constexpr int chatBandAbove = 16;
constexpr int performanceRefreshSeconds = 3;

// A player's colour for the console: the first pixel of the colour texture
// kept for that player index, or none (false) for an index outside the
// players, one without a texture there, or a texture whose pixels are gone.
// The index comes from a peer's chat line, so it is checked before use.
bool playerColor(int playerIndex, Vec3f &color) {
    if (playerIndex < 0 || playerIndex >= playerIndexCount) return false;
    using Cache = Renderer::PlayerTextureCache;
    using Shared::PlatformCommon::CacheManager;
    // Asked for each console line with a player: the key is made once, the
    // cache takes it as a text.
    static const std::string cacheKey(Renderer::playerTextureCacheName);
    const Texture2D *texture = nullptr;
    {
        Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<Cache>(cacheKey), CODE_AT_LINE);
        const Cache &cache = CacheManager::getCachedItem<Cache>(cacheKey);
        const auto found = cache.find(playerIndex);
        if (found != cache.end()) texture = found->second;
    }
    if (texture == nullptr || texture->getPixmap()->getPixels() == nullptr) return false;
    color = texture->getPixmap()->getPixel3f(0, 0);
    return true;
}

// The black band under the console's history and the open chat line.
void renderDarkBand(int left, int bottom, int right, int top, float alpha) {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2i(left, bottom);
    glVertex2i(left, top);
    glVertex2i(right, bottom);
    glVertex2i(right, top);
    glEnd();
}

}  // namespace

// Lost pixels would leave the console's headers without their colour, so the
// textures are loaded but never handed to OpenGL.
void Renderer::loadPlayerColourTextures(const std::string &dataPath) {
    using Cache = PlayerTextureCache;
    using Shared::PlatformCommon::CacheManager;
    Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<Cache>(playerTextureCacheName), CODE_AT_LINE);
    Cache &cache = CacheManager::getCachedItem<Cache>(playerTextureCacheName);
    for (int index = 0; index < playerIndexCount; ++index) {
        const std::string path =
            getGameCustomCoreDataPath(dataPath, "data/core/faction_textures/faction" + std::to_string(index) + ".tga");
        Texture2D *texture = nullptr;
        if (Shared::PlatformCommon::fileExists(path)) {
            texture = newTexture2D(Shared::Graphics::rsGlobal);
            try {
                texture->load(path);
            } catch (const std::exception &error) {
                // The scope still owns it; the header keeps the line's colour.
                std::fprintf(stderr, "Player colour [%s] not loaded: %s\n", path.c_str(), error.what());
                texture = nullptr;
            }
        }
        cache[index] = texture;
    }
}

bool Renderer::findPlayerColour(int playerIndex, Vec3f &colour) { return playerColor(playerIndex, colour); }

int64_t Renderer::wallTime() const { return wallClock ? wallClock() : Shared::PlatformCommon::currentTime(); }

void Renderer::renderTextShadowOfPair(const std::string &text, Font *font, Font *font3D, const Vec4f &color, int x,
                                      int y) {
    if (font3DRenderingEnabled) {
        if (font3D != nullptr) renderTextShadow3D(text, static_cast<Font3D *>(font3D), color, x, y, false);
    } else if (font != nullptr) {
        renderTextShadow(text, static_cast<Font2D *>(font), color, x, y, false);
    }
}

Vec4f Renderer::consoleBaseColor(const Vec3f &lineColor, const Display *matchDisplay) const {
    if (game != nullptr) return matchDisplay != nullptr ? matchDisplay->getColor() : Vec4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Alpha 0 gives menu texts their shadow.
    return Vec4f(lineColor.x, lineColor.y, lineColor.z, 0.0f);
}

void Renderer::renderConsole(const Console *console, int mode, int overrideMaxConsoleLines,
                             const Display *matchDisplay) {
    if (console == nullptr) throw talvor_runtime_error("console == NULL");
    if (Shared::Util::headlessMode) return;
    const int maxLines = overrideMaxConsoleLines >= 0 ? overrideMaxConsoleLines : maxConsoleLines;
    const Console::Lines &visible = console->getLines();
    const Console::Lines &stored = console->getStoredLines();
    const int visibleCount = static_cast<int>(visible.size());
    const int storedCount = static_cast<int>(stored.size());
    const int xPos = console->getXPos();
    const int yPos = console->getYPos();
    const int lineHeight = console->getLineHeight();
    Font *const font = font3DRenderingEnabled ? static_cast<Font *>(console->getFont3D())
                                              : static_cast<Font *>(console->getFont());
    // A line wider than its room takes several rows: the row after it is the
    // next free one. The lines stay inside the console's area: once an older
    // line does not fit whole under its top, no older one is drawn.
    const int maxRows = console->getMaxRows();
    ConsoleRoom room = screenConsoleRoom();
    if (console->getRightEdge() > 0) room.rightEdge = console->getRightEdge();
    room.rowLimit = std::min(room.rowLimit, maxRows);
    int row = 0;
    const auto drawLine = [&](const ConsoleLineInfo &line) {
        if (row >= maxRows) return;
        const int rows = renderConsoleLineWith(row, xPos, yPos, lineHeight, font, font3DRenderingEnabled,
                                               console->getStringToHighlight(), line, matchDisplay, room, false);
        if (rows > maxRows - row) {
            row = maxRows;
            return;
        }
        row += renderConsoleLineWith(row, xPos, yPos, lineHeight, font, font3DRenderingEnabled,
                                     console->getStringToHighlight(), line, matchDisplay, room, true);
    };

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    switch (mode) {
    case consoleStoredLinesOnBand: {
        // The whole history on its own dark band, over the screen's widgets,
        // while its key is held: the screen's width and every row.
        const ConsoleRoom bandRoom = screenConsoleRoom();
        int rows = 0;
        for (const ConsoleLineInfo &line : stored) {
            rows += renderConsoleLineWith(rows, xPos, yPos, lineHeight, font, font3DRenderingEnabled,
                                          console->getStringToHighlight(), line, matchDisplay, bandRoom, false);
        }
        const int height = rows * lineHeight;
        if (height > 0) {
            glDisable(GL_TEXTURE_2D);
            renderDarkBand(xPos - 5, yPos - 5, xPos + 995, yPos - 5 + height, 0.8f);
        }
        rows = 0;
        for (const ConsoleLineInfo &line : stored) {
            rows += renderConsoleLineWith(rows, xPos, yPos, lineHeight, font, font3DRenderingEnabled,
                                          console->getStringToHighlight(), line, matchDisplay, bandRoom, true);
        }
        break;
    }
    case consoleStoredLines:
        for (int i = 0; i < storedCount && i < maxLines; ++i) drawLine(stored[i]);
        break;
    case consoleVisibleThenStoredLines: {
        // The history holds the visible lines too: only lines older than
        // every one shown follow them.
        int shown = 0;
        bool anyShown = false;
        float oldestShown = 0.0f;
        for (; shown < visibleCount && shown < maxLines; ++shown) {
            drawLine(visible[shown]);
            oldestShown = anyShown ? std::min(oldestShown, visible[shown].timeStamp) : visible[shown].timeStamp;
            anyShown = true;
        }
        for (int j = 0; j < storedCount && shown < maxLines; ++j) {
            if (anyShown && stored[j].timeStamp >= oldestShown) continue;
            drawLine(stored[j]);
            ++shown;
        }
        break;
    }
    default:
        for (int i = 0; i < visibleCount; ++i) drawLine(visible[i]);
        break;
    }
    glPopAttrib();
}

void Renderer::renderConsoleLine(int lineIndex, int xPos, int yPos, int lineHeight, Font2D *font,
                                 const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                                 const Display *matchDisplay) {
    renderConsoleLineWith(lineIndex, xPos, yPos, lineHeight, font, false, stringToHighlight, lineInfo, matchDisplay,
                          screenConsoleRoom(), true);
}

void Renderer::renderConsoleLine3D(int lineIndex, int xPos, int yPos, int lineHeight, Font3D *font,
                                   const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                                   const Display *matchDisplay) {
    renderConsoleLineWith(lineIndex, xPos, yPos, lineHeight, font, true, stringToHighlight, lineInfo, matchDisplay,
                          screenConsoleRoom(), true);
}

// 3D text is drawn in virtual units as its font measures it. 2D text is
// drawn in pixels, at its unscaled advance: in virtual units it is wider than
// measured by the font scale and by the window's size against the virtual
// screen's.
Renderer::ConsoleRoom Renderer::screenConsoleRoom() {
    return ConsoleRoom{Metrics::getInstance().getVirtualW() - consoleRightMargin,
                       static_cast<int>(ConsoleRows::maxRows)};
}

int Renderer::consoleRoomInMeasure(int virtualRoom, bool text3D) {
    const Metrics &metrics = Metrics::getInstance();
    if (text3D || metrics.getScreenW() <= 0) return virtualRoom;
    return static_cast<int>(static_cast<float>(virtualRoom) * Shared::Graphics::Font::scaleFontValue *
                            static_cast<float>(metrics.getScreenW()) / static_cast<float>(metrics.getVirtualW()));
}

int Renderer::renderConsoleLineWith(int lineIndex, int xPos, int yPos, int lineHeight, Font *font, bool text3D,
                                    const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                                    const Display *matchDisplay, const ConsoleRoom &room, bool draw) {
    if (Shared::Util::headlessMode || font == nullptr) return 1;
    const auto drawText = [&](const std::string &text, const Vec4f &color, int x, int y) {
        if (text3D) {
            renderTextShadow3D(text, static_cast<Font3D *>(font), color, x, y, false);
        } else {
            renderTextShadow(text, static_cast<Font2D *>(font), color, x, y, false);
        }
    };
    const Vec4f baseColor = consoleBaseColor(lineInfo.color, matchDisplay);
    int x = xPos;
    const auto finishHeader = [&]() {
        if (lineInfo.teamMode) consoleHeaderText.append(" (").append(translatedTexts.get("Team")).append(")");
        consoleHeaderText.append(": ");
    };

    bool hasHeader = false;
    Vec4f headerColor = baseColor;
    if (lineInfo.playerIndex >= 0) {
        GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(true);
        const GameSettings *settings = network->getGameSettings();
        // A host that no lobby set up (a scenario) holds no players: the
        // match's own settings name them.
        if (settings != nullptr && settings->getFactionCount() == 0 && game != nullptr) {
            settings = game->getGameSettings();
        }
        if (settings != nullptr) {
            consoleHeaderText = settings->getNetworkPlayerNameByPlayerIndex(lineInfo.playerIndex);
            if (consoleHeaderText != lineInfo.senderName && !lineInfo.senderName.empty()) {
                consoleHeaderText = lineInfo.senderName;
            }
            if (text3D && consoleHeaderText == "???") consoleHeaderText = translatedTexts.get("SystemUser");
            finishHeader();
            Vec3f player;
            if (playerColor(lineInfo.playerIndex, player)) headerColor = Vec4f(player.x, player.y, player.z, baseColor.w);
            hasHeader = true;
        }
    } else if (!lineInfo.senderName.empty()) {
        consoleHeaderText = lineInfo.senderName;
        finishHeader();
        hasHeader = true;
    }
    if (hasHeader) x += static_cast<int>(font->getMetrics()->getTextWidth(consoleHeaderText));

    // The text keeps clear of the room's right edge; rows beyond the first
    // stand below it, under the text's start.
    const int width = consoleRoomInMeasure(room.rightEdge - x, text3D);
    const bool wraps = width >= consoleMinimumRoom && font->getMetrics()->getTextWidth(lineInfo.text) > width;
    const std::vector<std::string> *rows =
        wraps ? &consoleRows.rowsOf(lineInfo.text, font, width, static_cast<std::size_t>(room.rowLimit)) : nullptr;
    const int rowCount = rows != nullptr ? static_cast<int>(rows->size()) : 1;
    if (!draw) return rowCount;

    const int topY = (lineIndex + rowCount - 1) * lineHeight + yPos;
    if (hasHeader) drawText(consoleHeaderText, headerColor, xPos, topY);
    const bool highlighted =
        !stringToHighlight.empty() && lineInfo.text.find(stringToHighlight) != std::string::npos;
    const Vec4f textColor = highlighted ? Vec4f(1.0f, 0.5f, 0.5f, 0.0f) : baseColor;
    if (rows == nullptr) {
        drawText(lineInfo.text, textColor, x, topY);
        return 1;
    }
    for (int i = 0; i < rowCount; ++i) drawText((*rows)[i], textColor, x, topY - i * lineHeight);
    return rowCount;
}

void Renderer::renderChatManager(const ChatManager *chatManager, const Display *matchDisplay) {
    if (Shared::Util::headlessMode || chatManager == nullptr) return;
    const int x = chatManager->getXPos();
    const int y = chatManager->getYPos();
    Font *font = chatManager->getFont();
    Font *font3D = chatManager->getFont3D();
    if (chatManager->getEditEnabled()) {
        const char *label = chatManager->isCustomInput() ? "CellHint"
                            : chatManager->getInMenu()   ? "Chat"
                            : chatManager->getTeamMode() ? "Team"
                                                         : "All";
        chatLineText.assign(translatedTexts.get(label)).append(": ").append(chatManager->getText()).append("_");
        const Vec4f color = game != nullptr ? (matchDisplay != nullptr ? matchDisplay->getColor()
                                                                       : Vec4f(1.0f, 1.0f, 1.0f, 1.0f))
                                            : Vec4f(1.0f, 1.0f, 1.0f, 0.0f);
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glEnable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        renderDarkBand(x, y - chatBandBelow, x + chatBandWidth, y + chatBandAbove, 0.6f);
        glPopAttrib();
        renderTextShadowOfPair(chatLineText, font, font3D, color, x, y);
    } else if (chatManager->getInMenu()) {
        chatLineText.assign("\t\t\t\t\t>> ").append(translatedTexts.get("PressEnterToChat")).append(" <<");
        renderTextShadowOfPair(chatLineText, font, font3D, Vec4f(0.5f, 0.5f, 0.5f, 0.5f), x, y);
    }
}

std::string Renderer::clockLineText(int worldFrameCount) const {
    const Config &config = Config::getInstance();
    std::string line;
    appendClockLine(line, worldFrameCount,
                    ClockLineParts{config.getBool("InGameClock", "true"), config.getBool("InGameLocalClock", "true"),
                                   config.getBool("InGameFrameCounter", "false")});
    return line;
}

void Renderer::appendClockLine(std::string &line, int worldFrameCount, const ClockLineParts &parts) const {
    // Joined as texts: a language text is never a format, and has no length
    // limit here. Appended piece by piece, so that a line whose room is made
    // already allocates nothing.
    const auto startPart = [&line] {
        if (!line.empty()) line += ' ';
    };
    if (parts.clock) {
        startPart();
        line += translatedTexts.get("GameDurationTime");
        line += ' ';
        line += Shared::Util::formatElapsedTime(worldFrameCount, worldFramesPerSecond);
    }
    if (parts.localClock) {
        const struct tm local = Shared::PlatformCommon::localTime(wallTime());
        char time[16];
        std::strftime(time, sizeof(time), "%H:%M", &local);
        startPart();
        line += translatedTexts.get("LocalTime");
        line += ' ';
        line += time;
    }
    if (parts.frameCounter) {
        char frame[24];
        std::snprintf(frame, sizeof(frame), "Frame: %d", worldFrameCount / frameCounterDivisor);
        startPart();
        line += frame;
    }
}

namespace {

// The clock line as last built, with what it was built from: it is drawn every
// frame and changes once a second at most. Built again when a part would show
// another value, or after a change of the settings or of the language.
struct ClockLineCache {
    ConfigChangeWatch settingsWatch;
    Renderer::ClockLineParts parts;
    bool built = false;
    const Renderer *builtBy = nullptr;
    uint64_t builtAtLanguageLoad = 0;
    int64_t builtFrom[3] = {0, 0, 0};
    std::string line;
};

}  // namespace

const std::string &Renderer::cachedClockLine(int worldFrameCount) const {
    thread_local ClockLineCache cache;
    if (cache.settingsWatch.readDue()) {
        const Config &config = Config::getInstance();
        cache.parts.clock = config.getBool("InGameClock", "true");
        cache.parts.localClock = config.getBool("InGameLocalClock", "true");
        cache.parts.frameCounter = config.getBool("InGameFrameCounter", "false");
        cache.built = false;
    }
    const int64_t shown[3] = {cache.parts.clock ? worldFrameCount / worldFramesPerSecond : 0,
                              cache.parts.localClock ? wallTime() / 60 : 0,
                              cache.parts.frameCounter ? worldFrameCount / frameCounterDivisor : 0};
    const uint64_t languageLoad = Lang::getChangeCount();
    if (!cache.built || cache.builtBy != this || cache.builtAtLanguageLoad != languageLoad ||
        !std::equal(shown, shown + 3, cache.builtFrom)) {
        // Written over the kept line: its room stays, made once with space
        // for the longer values of later seconds.
        cache.line.clear();
        cache.line.reserve(clockLineRoom);
        appendClockLine(cache.line, worldFrameCount, cache.parts);
        std::copy(shown, shown + 3, cache.builtFrom);
        cache.builtAtLanguageLoad = languageLoad;
        cache.builtBy = this;
        cache.built = true;
    }
    return cache.line;
}

void Renderer::renderClock(const Display &display) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const std::string &line = cachedClockLine(game->getWorld()->getFrameCount());
    if (line.empty()) return;
    const CoreData &coreData = CoreData::getInstance();
    renderTextShadowOfPair(line, coreData.getDisplayFontSmall(), coreData.getDisplayFontSmall3D(),
                           display.getColor(), 10, Metrics::getInstance().getVirtualH() - 160);
}

std::string Renderer::performanceInfoText(int worldFrameCount,
                                          const std::function<std::string()> &performanceReport) {
    std::string text = "Frame: " + std::to_string(worldFrameCount / frameCounterDivisor) + "\n";
    // The report also prints its warnings, so it is asked for seldom.
    const int64_t now = wallTime();
    if (performanceTextTime < 0) performanceTextTime = now;
    if (now - performanceTextTime > performanceRefreshSeconds) {
        performanceText = performanceReport ? performanceReport() : std::string();
        performanceTextTime = now;
    }
    if (!performanceText.empty()) text.append(performanceText).append("\n");
    return text;
}

void Renderer::renderPerformanceInfo(const Display &display, const std::function<std::string()> &performanceReport) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const std::string text = performanceInfoText(game->getWorld()->getFrameCount(), performanceReport);
    const CoreData &coreData = CoreData::getInstance();
    renderTextShadowOfPair(text, coreData.getDisplayFontSmall(), coreData.getDisplayFontSmall3D(),
                           display.getColor(), 10, Metrics::getInstance().getVirtualH() - 180);
}

void Renderer::renderPointerMarks(int x, int y, const Display *matchDisplay, const Texture2D *cellMarkingTexture) {
    if (matchDisplay != nullptr && matchDisplay->getDownSelectedPos() != Display::invalidPos) {
        const Texture2D *pending = matchDisplay->getDownImage(matchDisplay->getDownSelectedPos());
        if (pending != nullptr) renderTexturedQuad(x + 18, y - 50, 32, 32, pending, 0.8f);
    }
    if (cellMarkingTexture != nullptr) {
        renderTexturedQuad(x, y, cellMarkingTexture->getTextureWidth(), cellMarkingTexture->getTextureHeight(),
                           cellMarkingTexture, 0.8f);
    }
}

void Renderer::renderHudTexture(const Texture2D *hudTexture) {
    if (Shared::Util::headlessMode || hudTexture == nullptr) return;
    const Metrics &metrics = Metrics::getInstance();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderQuad(0, 0, metrics.getVirtualW(), metrics.getVirtualH(), hudTexture);
    glPopAttrib();
}

void Renderer::renderVideoLoading() {
    if (Shared::Util::headlessMode) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    reset3dMenu();
    glClear(GL_DEPTH_BUFFER_BIT);
    reset2d();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    const Metrics &metrics = Metrics::getInstance();
    const CoreData &coreData = CoreData::getInstance();
    const std::string text = Lang::getInstance().getString("PleaseWait");
    const Vec4f color(1.0f, 1.0f, 0.0f, videoLoadingAlpha);
    if (Font *font3D = coreData.getMenuFontBig3D()) {
        const float width = font3D->getMetrics()->getTextWidth(text);
        const float height = font3D->getMetrics()->getHeight(text);
        const int x = static_cast<int>(metrics.getVirtualW() / 2 - width / 2);
        const int y = static_cast<int>(height / 2 + metrics.getVirtualH() / 2);
        renderText3D(text, static_cast<Font3D *>(font3D), color, x, y, false);
    } else if (Font *font = coreData.getMenuFontBig()) {
        renderText(text, static_cast<Font2D *>(font), color, metrics.getVirtualW() / 2, metrics.getVirtualH() / 2,
                   true);
    }
    swapBuffers();

    // The text pulses in steps of a tenth, taken on the ticks that are a
    // multiple of 50 milliseconds.
    if (Shared::PlatformCommon::Chrono::getTickCount() % 50 != 0) return;
    if (videoLoadingRising) {
        videoLoadingAlpha += 0.1f;
        if (videoLoadingAlpha > 1.0f) {
            videoLoadingAlpha = 1.0f;
            videoLoadingRising = false;
        }
    } else {
        videoLoadingAlpha -= 0.1f;
        if (videoLoadingAlpha < 0.0f) {
            videoLoadingAlpha = 0.0f;
            videoLoadingRising = true;
        }
    }
}

}}  // namespace Zorvan::Game
