// The console, the chat line, the HUD picture and the pointer's marks drawn
// under Xvfb and read back where they are meant to land: each console line
// in its own colour at its row, so that the rows tell which lines a mode
// shows; the dark bands by the background they darken.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../game/recording_network_interface.h"
#include "game/console/chat_manager.h"
#include "game/console/console.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/scoped_resource_renderer.h"
#include "platform/common/cache_manager.h"
#include "util/talvor_runtime_error.h"
#include "hud_drawing_gl_fixture.h"

namespace {

using namespace Zorvan::Game;
using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::Rgb;

// The colours the lines are told apart by.
enum Ink { none, red, green, blue, yellow };

Ink inkOf(const Rgb &p) {
    const bool r = p.r > 120, g = p.g > 120, b = p.b > 120;
    const bool rLow = p.r < 60, gLow = p.g < 60, bLow = p.b < 60;
    if (r && gLow && bLow) return red;
    if (g && rLow && bLow) return green;
    if (b && rLow && gLow) return blue;
    if (r && g && bLow) return yellow;
    return none;
}

class InGame2dGl : public ZorvanTest::HudDrawingGl {
protected:
    static constexpr int consoleX = 20;
    static constexpr int consoleY = 20;
    static constexpr int lineHeight = 20;
    static constexpr int chatBandWidth = 830;

    void SetUp() override {
        HudDrawingGl::SetUp();
        if (IsSkipped()) return;
        savedText3D = font3DRenderingEnabled;
        font2D = static_cast<Font2D *>(renderer->newFont2D(rsGlobal));
        font2D->setSize(12);
        font2D->init();
        font3D = static_cast<Font3D *>(renderer->newFont3D(rsGlobal));
        font3D->setSize(12);
        font3D->init();
        console.setFont(font2D);
        console.setFont3D(font3D);
        console.setXPos(consoleX);
        console.setYPos(consoleY);
        console.setLineHeight(lineHeight);
    }
    void TearDown() override {
        font3DRenderingEnabled = savedText3D;
        HudDrawingGl::TearDown();
    }

    void clearTo(float grey) {
        renderer->reset2d();
        glClearColor(grey, grey, grey, 1);
        renderer->clearBuffers();
    }

    // The one colour of the ink in a console row (none when the row is
    // empty; red or another when colours mix there, as for a header).
    static std::vector<Ink> inksOfRow(const std::vector<uint8_t> &frame, int row, int fromX = consoleX,
                                      int toX = consoleX + 400) {
        std::vector<Ink> inks;
        for (int y = consoleY + row * lineHeight + 1; y < consoleY + (row + 1) * lineHeight - 2; ++y) {
            for (int x = fromX; x < toX; ++x) {
                const Ink ink = inkOf(pixel(frame, x, y));
                if (ink != none && std::find(inks.begin(), inks.end(), ink) == inks.end()) inks.push_back(ink);
            }
        }
        return inks;
    }

    // The leftmost and rightmost inked columns between two heights.
    static std::pair<int, int> inkedColumns(const std::vector<uint8_t> &frame, int left, int right, int bottom,
                                            int top, bool (*inked)(const Rgb &)) {
        std::pair<int, int> columns(screenW, -1);
        for (int y = bottom; y < top; ++y) {
            for (int x = left; x < right; ++x) {
                if (!inked(pixel(frame, x, y))) continue;
                columns.first = std::min(columns.first, x);
                columns.second = std::max(columns.second, x);
            }
        }
        return columns;
    }

    Console console;
    Font2D *font2D = nullptr;
    Font3D *font3D = nullptr;
    bool savedText3D = true;
};

TEST_F(InGame2dGl, ConsoleModesShowTheVisibleLinesTheHistoryOrBothInTheirRows) {
    // A history line that left the screen (red), then three lines on screen
    // and in the history, newest first: yellow, blue, green.
    console.setOnlyChatMessagesInStoredLines(false);
    console.addLine("OLDEST", false, -1, Vec3f(1, 0, 0));
    while (console.getLineCount() > 0) console.update();
    for (const Vec3f &color : {Vec3f(0, 1, 0), Vec3f(0, 0, 1), Vec3f(1, 1, 0)}) {
        console.update();
        console.addLine("NEWER", false, -1, color);
    }
    ASSERT_EQ(3, console.getLineCount());
    ASSERT_EQ(4, console.getStoredLineCount());

    struct Case {
        const char *name;
        int mode;
        int maxLines;
        std::vector<Ink> rows;  // then one empty row
    };
    const Case cases[] = {
        {"visible lines", Renderer::consoleVisibleLines, -1, {yellow, blue, green}},
        {"history on its band", Renderer::consoleStoredLinesOnBand, -1, {yellow, blue, green, red}},
        {"history up to the limit", Renderer::consoleStoredLines, 2, {yellow, blue}},
        {"visible, then older history", Renderer::consoleVisibleThenStoredLines, 10, {yellow, blue, green, red}},
        {"visible and history up to the limit", Renderer::consoleVisibleThenStoredLines, 2, {yellow, blue}},
    };
    for (const bool text3D : {false, true}) {
        font3DRenderingEnabled = text3D;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (text3D ? ", 3D text" : ", 2D text"));
            clear2d();
            renderer->renderConsole(&console, c.mode, c.maxLines);
            const std::vector<uint8_t> frame = readFrame();
            for (size_t row = 0; row <= c.rows.size(); ++row) {
                const std::vector<Ink> expected =
                    row < c.rows.size() ? std::vector<Ink>{c.rows[row]} : std::vector<Ink>{};
                EXPECT_EQ(expected, inksOfRow(frame, static_cast<int>(row))) << "row " << row;
            }
        }
    }
    EXPECT_THROW(renderer->renderConsole(nullptr, Renderer::consoleVisibleLines), talvor_runtime_error);
}

TEST_F(InGame2dGl, TheHistorysBandDarkensBehindItsLinesOnlyWhenThereAreSome) {
    console.setOnlyChatMessagesInStoredLines(false);
    for (int i = 0; i < 3; ++i) console.addLine("LINE", false, -1, Vec3f(0, 1, 0));
    // The band: 1000 units from 5 left of and below the console, one line
    // height a line, black at 0.8 over the grey.
    const int top = consoleY - 5 + 3 * lineHeight;
    // It reaches beyond the screen's right edge.
    const int right = screenW;
    clearTo(0.5f);
    renderer->renderConsole(&console, Renderer::consoleStoredLinesOnBand);
    std::vector<uint8_t> frame = readFrame();
    expectNear({26, 26, 26}, pixel(frame, right - 2, top - 2), 3, "band, top right");
    expectNear({26, 26, 26}, pixel(frame, consoleX - 4, consoleY - 4), 3, "band, bottom left");
    expectNear({128, 128, 128}, pixel(frame, right - 2, top + 1), 2, "above the band");
    expectNear({128, 128, 128}, pixel(frame, consoleX - 6, consoleY), 2, "left of the band");

    Console empty;
    clearTo(0.5f);
    renderer->renderConsole(&empty, Renderer::consoleStoredLinesOnBand);
    expectNear({128, 128, 128}, pixel(readFrame(), consoleX, consoleY), 2, "no history, no band");
}

// A lag warning is wider than the screen in the console's usual size: it is
// broken into rows that keep clear of the right edge, its start on the upper
// row, and the older line moves up above it (on the history's band too).
TEST_F(InGame2dGl, ALineWiderThanTheScreenIsBrokenIntoRows) {
    char warning[300];
    std::snprintf(warning, sizeof(warning),
                  "DROPPING %s, exceeded max allowed LAG count of %f [time = %f], clientLag = %f [%f], "
                  "disconnecting client.",
                  "Charlie the Third", 60.0, 30.0, 61.5, 31.25);
    // The console's size in the shipped settings.
    font2D = static_cast<Font2D *>(renderer->newFont2D(rsGlobal));
    font3D = static_cast<Font3D *>(renderer->newFont3D(rsGlobal));
    for (Font *font : {static_cast<Font *>(font2D), static_cast<Font *>(font3D)}) {
        font->setSize(18);
        font->init();
    }
    console.setFont(font2D);
    console.setFont3D(font3D);
    console.setOnlyChatMessagesInStoredLines(false);
    console.addLine("OLDER", false, -1, Vec3f(1, 0, 0));
    console.addLine(warning, false, -1, Vec3f(0, 1, 0));
    for (const bool text3D : {false, true}) {
        SCOPED_TRACE(text3D ? "3D text" : "2D text");
        font3DRenderingEnabled = text3D;
        const Font *font = text3D ? static_cast<const Font *>(font3D) : font2D;
        ASSERT_GT(font->getMetrics()->getTextWidth(warning), screenW - consoleX) << "the line fits anyway";
        clear2d();
        renderer->renderConsole(&console, Renderer::consoleVisibleLines);
        const std::vector<uint8_t> frame = readFrame();
        for (int row = 0; row < 4; ++row) {
            const std::vector<Ink> expected = row < 2 ? std::vector<Ink>{green}
                                              : row == 2 ? std::vector<Ink>{red}
                                                         : std::vector<Ink>{};
            EXPECT_EQ(expected, inksOfRow(frame, row, consoleX, screenW)) << "row " << row;
        }
        const auto isGreen = [](const Rgb &p) { return inkOf(p) == green; };
        for (int row = 0; row < 2; ++row) {
            const int bottom = consoleY + row * lineHeight;
            const std::pair<int, int> columns = inkedColumns(frame, 0, screenW, bottom, bottom + lineHeight, isGreen);
            EXPECT_LT(columns.first, consoleX + 10) << "row " << row << " starts at the console's left";
            EXPECT_LT(columns.second, screenW - 4) << "row " << row << " runs to the edge";
        }

        clearTo(0.5f);
        renderer->renderConsole(&console, Renderer::consoleStoredLinesOnBand);
        const std::vector<uint8_t> band = readFrame();
        const int top = consoleY - 5 + 3 * lineHeight;
        expectNear({26, 26, 26}, pixel(band, screenW - 2, top - 2), 3, "band, top right");
        expectNear({128, 128, 128}, pixel(band, screenW - 2, top + 1), 2, "above the band");
    }
}

TEST_F(InGame2dGl, APlayersHeaderTakesItsColourAndAnUnknownPlayerIndexTheLinesColour) {
    GameSettings settings;
    settings.setFactionCount(2);
    settings.setNetworkPlayerName(0, "ANN");
    settings.setStartLocationIndex(0, 1);
    settings.setNetworkPlayerName(1, "BEA");
    settings.setStartLocationIndex(1, 0);
    using Cache = Renderer::PlayerTextureCache;
    Cache &playerTextures =
        Shared::PlatformCommon::CacheManager::getCachedItem<Cache>(Renderer::playerTextureCacheName);
    playerTextures[1] = solidTexture(1, 0, 0);
    {
        ZorvanTest::InstalledRecordingInterface network;
        network->setGameSettings(&settings);
        // Newest first: a player's line, lines of player indexes a peer may
        // send that no player has (9, and none at all), and a line of a
        // named sender.
        console.addLine("HELLO THERE", false, "BOB", Vec3f(0, 1, 0));
        console.addLine("HELLO THERE", false, -1, Vec3f(0, 1, 0));
        console.addLine("HELLO THERE", false, 9, Vec3f(0, 1, 0));
        console.addLine("HELLO THERE", false, 1, Vec3f(0, 1, 0));
        ASSERT_EQ("ANN", console.getLineItem(0).senderName);
        // The text follows the header by the header's measured width; as
        // the fonts draw a little wider or narrower than they measure, the
        // seam itself is not read: the header's first half and what lies
        // beyond twice its width are.
        const auto headerWidth = [&](bool text3D) {
            const Font *font = text3D ? static_cast<const Font *>(font3D) : font2D;
            return static_cast<int>(font->getMetrics()->getTextWidth("ANN: "));
        };
        const auto headerInks = [&](const std::vector<uint8_t> &frame, bool text3D) {
            return inksOfRow(frame, 0, consoleX, consoleX + headerWidth(text3D) / 2);
        };
        const auto textInks = [&](const std::vector<uint8_t> &frame, bool text3D) {
            return inksOfRow(frame, 0, consoleX + 2 * headerWidth(text3D), consoleX + 400);
        };
        for (const bool text3D : {false, true}) {
            SCOPED_TRACE(text3D ? "3D text" : "2D text");
            font3DRenderingEnabled = text3D;
            clear2d();
            renderer->renderConsole(&console, Renderer::consoleVisibleLines);
            const std::vector<uint8_t> frame = readFrame();
            // The header "ANN: " in the player's red, the text in the line's
            // green.
            EXPECT_EQ(std::vector<Ink>{red}, headerInks(frame, text3D));
            EXPECT_EQ(std::vector<Ink>{green}, textInks(frame, text3D));
            for (int row = 1; row < 4; ++row) {
                EXPECT_EQ(std::vector<Ink>{green}, inksOfRow(frame, row)) << "row " << row;
            }
        }

        // In a match every line takes the panel's colour, the header the
        // player's.
        startMatch();
        Display panel;
        while (panel.getColor() != Vec4f(0, 0, 1, 1)) panel.switchColor();
        for (const bool text3D : {false, true}) {
            SCOPED_TRACE(text3D ? "3D text, in a match" : "2D text, in a match");
            font3DRenderingEnabled = text3D;
            clear2d();
            renderer->renderConsole(&console, Renderer::consoleVisibleLines, -1, &panel);
            const std::vector<uint8_t> frame = readFrame();
            EXPECT_EQ(std::vector<Ink>{red}, headerInks(frame, text3D));
            EXPECT_EQ(std::vector<Ink>{blue}, textInks(frame, text3D));
            for (int row = 1; row < 4; ++row) {
                EXPECT_EQ(std::vector<Ink>{blue}, inksOfRow(frame, row)) << "row " << row;
            }
        }
    }
    // A player's line with no network interface to name the player.
    EXPECT_THROW(renderer->renderConsole(&console, Renderer::consoleVisibleLines), talvor_runtime_error);
    playerTextures.clear();
}

TEST_F(InGame2dGl, TheOpenChatLineShowsItsLabelAndTextOverItsBand) {
    ChatManager chat;
    chat.setFont(font2D);
    chat.setFont3D(font3D);
    const int x = chat.getXPos();
    const int y = chat.getYPos();
    const auto white = [](const Rgb &p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const auto grey = [](const Rgb &p) { return p.r > 100 && p.r < 150 && p.g == p.r && p.b == p.r; };
    // Closed in a menu: the invitation to chat in grey, no band.
    chat.init(&console, 0, true);
    clear2d();
    renderer->renderChatManager(&chat);
    std::vector<uint8_t> frame = readFrame();
    EXPECT_GE(inkedColumns(frame, 0, screenW, y, y + 14, grey).second, 0) << "invitation";
    expectNear({0, 0, 0}, pixel(frame, x + 828, y + 14), 0, "no band in a menu while closed");

    chat.init(&console, 0);
    startMatch();
    Display panel;

    // Closed in a match: nothing.
    clearTo(1.0f);
    renderer->renderChatManager(&chat, &panel);
    expectNear({255, 255, 255}, pixel(readFrame(), x + 820, y + 10), 2, "closed");

    SDL_KeyboardEvent enter{};
    enter.type = SDL_KEYDOWN;
    enter.keysym.sym = SDLK_RETURN;
    chat.keyDown(enter);
    ASSERT_TRUE(chat.getEditEnabled());
    ASSERT_TRUE(chat.textInput("hello"));
    for (const bool text3D : {false, true}) {
        SCOPED_TRACE(text3D ? "3D text" : "2D text");
        font3DRenderingEnabled = text3D;
        // The band: 830 units, from 6 below to 16 above the line, black at
        // 0.6 over the white.
        clearTo(1.0f);
        renderer->renderChatManager(&chat, &panel);
        frame = readFrame();
        expectNear({102, 102, 102}, pixel(frame, x + 828, y + 14), 3, "band, top right");
        expectNear({102, 102, 102}, pixel(frame, x + 1, y - 5), 3, "band, bottom left");
        expectNear({255, 255, 255}, pixel(frame, x + 832, y + 5), 2, "right of the band");
        expectNear({255, 255, 255}, pixel(frame, x + 500, y + 17), 2, "above the band");
        expectNear({255, 255, 255}, pixel(frame, x + 500, y - 7), 2, "below the band");
        // The text in the panel's white over the band: the same columns as
        // the label, the text and the cursor drawn by themselves.
        const std::string shown = Lang::getInstance().getString("All") + ": hello_";
        const std::pair<int, int> ink = inkedColumns(frame, x, x + chatBandWidth - 1, y - 5, y + 16, white);
        clear2d();
        if (text3D) {
            renderer->renderTextShadow3D(shown, font3D, Vec4f(1, 1, 1, 0), x, y, false);
        } else {
            renderer->renderTextShadow(shown, font2D, Vec4f(1, 1, 1, 0), x, y, false);
        }
        const std::pair<int, int> alone = inkedColumns(readFrame(), x, x + chatBandWidth - 1, y - 5, y + 16, white);
        ASSERT_GT(alone.second, x + 20) << shown;
        EXPECT_NEAR(alone.first, ink.first, 1) << shown;
        EXPECT_NEAR(alone.second, ink.second, 1) << shown;
    }
}

TEST_F(InGame2dGl, TheHudPictureCoversTheScreenAndThePointerCarriesThePendingCommandAndTheMarking) {
    clear2d();
    renderer->renderHudTexture(nullptr);
    renderer->renderHudTexture(solidTexture(1, 0, 0));
    std::vector<uint8_t> frame = readFrame();
    expectNear({255, 0, 0}, pixel(frame, 2, 2), 2, "HUD, bottom left");
    expectNear({255, 0, 0}, pixel(frame, screenW - 3, screenH - 3), 2, "HUD, top right");

    Display panel;
    panel.setDownImage(9, solidTexture(0, 1, 0));
    panel.setDownSelectedPos(9);
    Texture2D *mark = solidTexture(0, 0, 1);
    const int x = 400;
    const int y = 400;
    // Outside a match the pointer is the arrow alone.
    clear2d();
    renderer->renderMouse2d(x, y, 0, 0.0f, &panel, mark);
    frame = readFrame();
    expectNear({0, 0, 0}, pixel(frame, x + 34, y - 34), 0, "no pending command outside a match");
    expectNear({0, 0, 0}, pixel(frame, x + 4, y + 4), 0, "no marking outside a match");
    // The arrow's inside: (0.4, 0.2, 0.2) at alpha 0.5.
    expectNear({51, 26, 26}, pixel(frame, x + 10, y - 10), 3, "the arrow");

    startMatch();
    clear2d();
    renderer->renderMouse2d(x, y, 0, 0.0f, &panel, mark);
    frame = readFrame();
    // The pending command's picture, 32 units square from 18 right of and
    // 50 below the tip, and the marking picture at the tip, both at 0.8.
    expectNear({0, 204, 0}, pixel(frame, x + 34, y - 34), 3, "pending command");
    expectNear({0, 0, 0}, pixel(frame, x + 52, y - 34), 0, "beyond the pending command");
    expectNear({0, 0, 204}, pixel(frame, x + 4, y + 4), 3, "marking");
    renderer->setNo2DMouseRendering(true);
    clear2d();
    renderer->renderMouse2d(x, y, 0, 0.0f, &panel, mark);
    expectNear({0, 0, 0}, pixel(readFrame(), x + 34, y - 34), 0, "the system pointer instead");
    renderer->setNo2DMouseRendering(false);
}

}  // namespace
