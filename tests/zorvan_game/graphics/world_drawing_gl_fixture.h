/*
 * Runs one match through the real renderer and turns its frame into numbers a test can judge.
 * SetUp() opens the window and sets the configuration, and a test then calls startMatch(), may
 * move the camera or the hour, draws with drawFrame() and copies the result with readFrame(). The
 * projection helpers say where a world position lies in that copy, and the colour helpers compare
 * what is found there. The global configuration and the data root environment variable outlive a
 * test, so SetUp() saves what TearDown() puts back.
 */
#pragma once

// A match of the shipped content on twin_fords, drawn at 1280 x 720 under
// Xvfb from a fixed camera, with a table of units of both factions near the
// local player's start, and the read-back helpers of the world drawing checks.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_camera.h"
#include "gl_driver_pin.h"
#include "global/metrics.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/sdl/window_gl.h"
#include "type_instances/object.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/tileset.h"
#include "world/time_flow.h"
#include "renderer_fixture.h"
#include "renderer_gl_fixture.h"
#include "temp_dir.h"
#include "world_view_match.h"
#include "xml/xml_node.h"

namespace ZorvanTest { namespace WorldView {


inline void setUpGame() {
    // Static, so the folder is made on the first call and stays until the process ends; the tests
    // of one run share it.
    static ZorvanTest::TempDir userFolder;
    ZorvanTest::setUpWorldViewGame(ZorvanTest::shippedGameConfig(), ZorvanTest::shippedRoot(), userFolder.path());
}

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;

constexpr int screenW = 1280;
constexpr int screenH = 720;

struct Rgb {
    float r, g, b;
};

class WorldDrawingGl : public ::testing::Test {
protected:
    // GoogleTest runs TearDown() even after a skip here, so TearDown() has to cope with a missing
    // window, renderer and match.
    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        Config &settings = ZorvanTest::shippedGameConfig();
        previousUserData = settings.getString("UserData_Root", "");
        const char *previous = std::getenv(Zorvan::Game::gameDataEnvironmentVariable);
        hadDataRoot = previous != nullptr;
        // Copied into a string because the pointer from getenv may not survive a later change of
        // the environment.
        previousDataRoot = hadDataRoot ? previous : "";
        settingsSaved = true;
        setUpGame();
        window = ZorvanTest::openTestWindow(screenW, screenH);
        Config &config = ZorvanTest::shippedGameConfig();
        config.setString("ShadowFrameSkip", "0", true);
        config.setString("Textures3D", "true", true);
        config.setString("EnableFrustrumCalcs", "true", true);
        config.setString("ShadowTextureSize", "512", true);
    }
    // The order matters: the renderer ends its game once while the world still exists and again
    // after endMatch(), and it is destroyed before the window that holds its GL context. SDL shuts
    // down last.
    void TearDown() override {
        if (renderer != nullptr) {
            renderer->endGame(false);
            if (match.world != nullptr) match.world->end();
            match.endMatch();
            renderer->endGame(true);
        }
        renderer.reset();
        window.reset();
        SDL_Quit();
        // The tests after these judge content file names against the data
        // root and user folder they set up themselves.
        if (!settingsSaved) return;
        ZorvanTest::shippedGameConfig().setString("UserData_Root", previousUserData, true);
        if (hadDataRoot) {
            setenv(Zorvan::Game::gameDataEnvironmentVariable, previousDataRoot.c_str(), 1);
        } else {
            unsetenv(Zorvan::Game::gameDataEnvironmentVariable);
        }
    }

    // The match on twin_fords with the whole map explored and seen by the
    // local team, and a camera over the units' table.
    void startMatch(const std::string &shadows) {
        // Set before the renderer is built and initialised, so that it starts in the shadow mode
        // the test asks for.
        ZorvanTest::shippedGameConfig().setString("Shadows", shadows, true);
        renderer = std::make_unique<Renderer>();
        renderer->init();
        match.start("twin_fords", 2);
        revealMap();
        placeTable();
        renderer->initGame(match.game.get(), match.game->getGameCamera());
        // Reports a steady 60 in place of a measured rate, as drawFrame() does for each frame; the
        // shadow test expects the renderer not to have reduced its effects.
        for (int i = 0; i < 8; ++i) renderer->noteRenderFps(60);
        lookAt(center);
    }

    void revealMap() {
        Map *map = match.world->getMap();
        Minimap *minimap = match.world->getMinimap();
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            for (int x = 0; x < map->getSurfaceW(); ++x) {
                for (int team = 0; team < 2; ++team) {
                    map->getSurfaceCell(x, y)->setExplored(team, true);
                    map->getSurfaceCell(x, y)->setVisible(team, true);
                }
                minimap->raiseFowAlpha(Vec2i(x, y), 1.0f);
            }
        }
        minimap->updateFowTex(1.0f);
    }

    // Three units of each faction in two rows around a dry spot near the
    // local player's start.
    void placeTable() {
        // The column comes from i / 2 and the row from i % 2: unit 0 stands at center + (-6, -3)
        // for faction 0, unit 1 at center + (-6, 3) for faction 1, and unit 5 at center + (6, 3).
        const Map &map = *match.world->getMap();
        center = map.getStartLocation(0) + Vec2i(0, 14);
        for (int i = 0; i < 6; ++i) {
            Faction *faction = match.world->getFaction(i % 2);
            const UnitType *type = mobileType(faction);
            Unit *unit = new Unit(match.world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), type, faction,
                                  match.world->getMap(), 0);
            const Vec2i spot = center + Vec2i(-6 + 6 * (i / 2), i % 2 == 0 ? -3 : 3);
            ASSERT_TRUE(match.world->placeUnit(spot, 3, unit, false));
            unit->create(false);
            unit->born(nullptr);
            // The table keeps plain pointers for the tests to look up and deletes nothing itself.
            table.push_back(unit);
        }
    }

    // The first type in the faction's list that can move, fills one cell and lives on land, or
    // nullptr if there is none.
    static const UnitType *mobileType(const Faction *faction) {
        const FactionType *type = faction->getType();
        for (int t = 0; t < type->getUnitTypeCount(); ++t) {
            const UnitType *unitType = type->getUnitType(t);
            if (unitType->hasSkillClass(scMove) && unitType->getSize() == 1 && unitType->getField() == fLand) {
                return unitType;
            }
        }
        return nullptr;
    }

    void lookAt(const Vec2i &cell) {
        GameCamera *camera = match.game->getGameCamera();
        // Looking down 60 degrees from a height of 18, the middle ray travels 18 / tan 60, about
        // 10.4, before it reaches height 0, so standing 11 behind the cell puts it near the middle
        // of the frame.
        camera->setPos(Vec3f(static_cast<float>(cell.x), 18.0f, static_cast<float>(cell.y) + 11.0f));
        camera->setHAng(0.0f);
        camera->setVAng(-60.0f);
    }

    // Sets the clock by handing the time flow a small saved state to load. The same hour goes into
    // time and lastTime, so no time seems to have passed between them.
    void setHour(float hour) {
        Shared::Xml::XmlNode root("root");
        Shared::Xml::XmlNode *node = root.addChild("TimeFlow");
        node->addAttribute("firstTime", "0");
        node->addAttribute("time", std::to_string(hour));
        node->addAttribute("lastTime", std::to_string(hour));
        node->addAttribute("timeInc", "0.001");
        match.world->getTimeFlow()->loadGame(&root);
    }

    // The match's 3D pass, as far as this work draws it.
    void drawFrame(bool withShadowPass = true, bool withWater = true) {
        // Without the shadow pass the shadow texture keeps its content, which lets a test fill it
        // by hand and draw with that. Without water the frame shows the bed, to compare with a wet
        // one.
        renderer->reset3d();
        renderer->loadGameCameraMatrix();
        renderer->computeVisibleQuad();
        renderer->setupLighting();
        if (withShadowPass) renderer->renderShadowsToTexture();
        renderer->clearBuffers();
        renderer->renderSurface();
        renderer->renderObjects();
        renderer->renderUnits(false);
        if (withWater) renderer->renderWater();
        renderer->renderWaterSplashes();
        renderer->renderUnits(true);
        renderer->renderParticleManager(rsGame);
        renderer->renderUnitsToBuild();
        renderer->noteRenderFps(60);
    }

    // The copy is tightly packed RGB, 1280 * 3 = 3840 bytes a row, and starts with the bottom row
    // as GL does, so a larger y is higher on the screen.
    std::vector<uint8_t> readFrame() const {
        std::vector<uint8_t> rgb(static_cast<size_t>(screenW) * screenH * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, screenW, screenH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // Coordinates outside the frame are clamped, so a window around a point near the edge reads
    // edge pixels repeatedly. Pixel (10, 2) starts at byte 3 * (2 * 1280 + 10) = 7710.
    static Rgb pixel(const std::vector<uint8_t> &frame, int x, int y) {
        x = std::min(std::max(x, 0), screenW - 1);
        y = std::min(std::max(y, 0), screenH - 1);
        const uint8_t *p = &frame[3 * (static_cast<size_t>(y) * screenW + x)];
        return Rgb{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }

    // The pixel of the frame that a world position shows at.
    Vec2i pixelOf(const Vec3f &position) {
        // The projection answers in a virtual screen of 1000 x 750, so (500, 375) becomes pixel
        // (640, 360). The result is not clamped; a caller that needs a visible point checks it.
        const Vec3f screen = renderer->projectToScreen(position);
        return Vec2i(static_cast<int>(screen.x * screenW / 1000.0f), static_cast<int>(screen.y * screenH / 750.0f));
    }

    // Stays in the 1000 x 750 units, which is what the tests pass to computeSelected() and
    // screenToCell().
    Vec2i virtualOf(const Vec3f &position) {
        const Vec3f screen = renderer->projectToScreen(position);
        return Vec2i(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    static Rgb chroma(const Rgb &c) {
        // The added 1 keeps black from dividing by zero. Brightness drops out: (100, 50, 49) gives
        // (0.5, 0.25, 0.245).
        const float sum = c.r + c.g + c.b + 1.0f;
        return Rgb{c.r / sum, c.g / sum, c.b / sum};
    }
    static float chromaDistance(const Rgb &a, const Rgb &b) {
        const Rgb ca = chroma(a);
        const Rgb cb = chroma(b);
        return std::fabs(ca.r - cb.r) + std::fabs(ca.g - cb.g) + std::fabs(ca.b - cb.b);
    }

    // The cosine between the colourful parts (the colour less its grey) of
    // two colours; 0 for a pixel with hardly any colour.
    static float hueLikeness(const Rgb &a, const Rgb &b) {
        // Taking away the smallest channel leaves only the colourful part: (200, 100, 100) becomes
        // (100, 0, 0), which scores 1 against pure red and 0 against pure blue.
        const float greyA = std::min({a.r, a.g, a.b});
        const float greyB = std::min({b.r, b.g, b.b});
        const Rgb ca{a.r - greyA, a.g - greyA, a.b - greyA};
        const Rgb cb{b.r - greyB, b.g - greyB, b.b - greyB};
        const float la = std::sqrt(ca.r * ca.r + ca.g * ca.g + ca.b * ca.b);
        const float lb = std::sqrt(cb.r * cb.r + cb.g * cb.g + cb.b * cb.b);
        // The floor of 20 applies to the first colour only, so the pixel goes first and the team
        // colour second.
        if (la < 20.0f || lb == 0.0f) return 0.0f;
        return (ca.r * cb.r + ca.g * cb.g + ca.b * cb.b) / (la * lb);
    }

    // Reads the faction's current texture, so the answer changes while a test has the textures
    // swapped. Channels are scaled from 0..1 to the 0..255 of pixel().
    static Rgb teamColor(const Faction *faction) {
        const Vec3f c = faction->getTexture()->getPixmap()->getPixel3f(0, 0);
        return Rgb{c.x * 255.0f, c.y * 255.0f, c.z * 255.0f};
    }

    ZorvanTest::WorldViewMatch match{ZorvanTest::shippedRoot()};
    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::unique_ptr<Renderer> renderer;
    Vec2i center;
    std::vector<Unit *> table;
    std::string previousUserData;
    // Stays false when SetUp() skips early, so TearDown() does not write back values that were
    // never saved.
    bool settingsSaved = false;
    // Tells a variable that was unset from one that was set but empty, since previousDataRoot is
    // empty in both cases.
    bool hadDataRoot = false;
    std::string previousDataRoot;
};

}}  // namespace ZorvanTest::WorldView
