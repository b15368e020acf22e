#pragma once

// A drawn match of twin_fords in a window of the virtual screen's size (one
// unit is one pixel), for the tests of the match's HUD: fog, units, colour
// textures and read-back helpers. Runs under Xvfb; without a display it
// skips.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_camera.h"
#include "gl_driver_pin.h"
#include "global/metrics.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "gui/display.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/surface_cell.h"
#include "renderer_fixture.h"
#include "renderer_gl_fixture.h"
#include "temp_dir.h"
#include "world_view_match.h"

namespace ZorvanTest {

struct Rgb {
    int r, g, b;
};

// The game's names are taken in here only, not in the tests' namespace.
namespace HudDrawing {

using namespace Zorvan::Game;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;

class HudDrawingGl : public ::testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;
    // The minimap's top edge and its scale for twin_fords (64 surface cells
    // across 128 units).
    static constexpr int minimapLeft = 10;
    static constexpr int minimapTop = 608 + 128;
    static constexpr int surfaceUnits = 2;
    static constexpr int surfaceSide = 64;

    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        static ZorvanTest::TempDir userFolder;
        Config &config = ZorvanTest::shippedGameConfig();
        previousUserData = config.getString("UserData_Root", "");
        const char *previous = std::getenv(gameDataEnvironmentVariable);
        hadDataRoot = previous != nullptr;
        previousDataRoot = hadDataRoot ? previous : "";
        previousShadows = config.getString("Shadows", "");
        settingsSaved = true;
        ZorvanTest::setUpWorldViewGame(config, ZorvanTest::shippedRoot(), userFolder.path());
        window = ZorvanTest::openTestWindow(screenW, screenH);
        // Not as a temporary value, which would outlast the test and hide
        // the values later tests set.
        config.setString("Shadows", "Disabled");
        config.setString("DebugGameSynchUI", "false", true);
        config.setString("TwoLineTeamResourceRendering", "false", true);
        renderer = std::make_unique<Renderer>();
        renderer->init();
    }
    void TearDown() override {
        if (matchStarted) {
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
        Config &config = ZorvanTest::shippedGameConfig();
        config.setString("UserData_Root", previousUserData, true);
        config.setString("Shadows", previousShadows);
        if (hadDataRoot) {
            setenv(gameDataEnvironmentVariable, previousDataRoot.c_str(), 1);
        } else {
            unsetenv(gameDataEnvironmentVariable);
        }
    }

    // twin_fords with two factions on two teams, the camera over the far
    // corner (its heading mark away from the sampled cells).
    void startMatch() {
        match.start("twin_fords", 2);
        matchStarted = true;
        renderer->initGame(match.game.get(), match.game->getGameCamera());
        GameCamera *camera = match.game->getGameCamera();
        camera->setPos(Vec3f(120.0f, 18.0f, 120.0f));
        camera->setHAng(0.0f);
        ASSERT_EQ(0, match.world->getThisFactionIndex());
        ASSERT_NE(match.world->getFaction(0)->getTeam(), match.world->getFaction(1)->getTeam());
    }

    void clear2d() {
        renderer->reset2d();
        glClearColor(0, 0, 0, 1);
        renderer->clearBuffers();
    }

    std::vector<uint8_t> readFrame() const {
        std::vector<uint8_t> rgb(static_cast<size_t>(screenW) * screenH * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, screenW, screenH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    static Rgb pixel(const std::vector<uint8_t> &frame, int x, int y) {
        const uint8_t *p = &frame[3 * (static_cast<size_t>(y) * screenW + x)];
        return Rgb{p[0], p[1], p[2]};
    }
    static void expectNear(const Rgb &expected, const Rgb &actual, int tolerance, const std::string &what) {
        EXPECT_NEAR(expected.r, actual.r, tolerance) << what;
        EXPECT_NEAR(expected.g, actual.g, tolerance) << what;
        EXPECT_NEAR(expected.b, actual.b, tolerance) << what;
    }
    static Rgb scaled(const Vec3f &c, float factor) {
        return Rgb{static_cast<int>(c.x * factor * 255.0f + 0.5f), static_cast<int>(c.y * factor * 255.0f + 0.5f),
                   static_cast<int>(c.z * factor * 255.0f + 0.5f)};
    }

    Texture2D *solidTexture(float red, float green, float blue) {
        Texture2D *texture = renderer->newTexture2D(rsGlobal);
        texture->getPixmap()->init(8, 8, 3);
        const float color[] = {red, green, blue};
        texture->getPixmap()->setPixels(color, 3);
        renderer->initTexture(rsGlobal, texture);
        return texture;
    }

    static Vec3f teamColor(const Faction *faction) { return faction->getTexture()->getPixmap()->getPixel3f(0, 0); }

    // The pixel inside the minimap square of a surface cell.
    static int minimapX(int surfaceX) { return minimapLeft + surfaceX * surfaceUnits + 1; }
    static int minimapY(int surfaceY) { return minimapTop - surfaceY * surfaceUnits - 1; }

    // Fog for the local team: the surface columns below seenUpTo are seen
    // (the map's cells too, so the world shows units there), those up to
    // exploredUpTo were seen before, the rest never explored.
    void setFog(int seenUpTo, int exploredUpTo) {
        Map *map = match.world->getMap();
        Minimap *minimap = match.world->getMinimap();
        const int team = match.world->getFaction(0)->getTeam();
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            for (int x = 0; x < map->getSurfaceW(); ++x) {
                const bool seen = x < seenUpTo;
                map->getSurfaceCell(x, y)->setExplored(team, x < exploredUpTo);
                map->getSurfaceCell(x, y)->setVisible(team, seen);
                if (x < exploredUpTo) minimap->raiseFowAlpha(Vec2i(x, y), seen ? 1.0f : 0.5f);
            }
        }
        minimap->updateFowTex(1.0f);
        renderer->invalidateQuadCache();
    }

    Unit *placeUnit(int factionIndex, const Vec2i &near) {
        Faction *faction = match.world->getFaction(factionIndex);
        const FactionType *type = faction->getType();
        const UnitType *mobile = nullptr;
        for (int t = 0; t < type->getUnitTypeCount() && mobile == nullptr; ++t) {
            const UnitType *unitType = type->getUnitType(t);
            if (unitType->hasSkillClass(scMove) && unitType->getSize() == 1 && unitType->getField() == fLand) {
                mobile = unitType;
            }
        }
        Unit *unit = new Unit(match.world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), mobile, faction,
                              match.world->getMap(), 0);
        EXPECT_TRUE(match.world->placeUnit(near, 6, unit, false));
        unit->create(false);
        unit->born(nullptr);
        return unit;
    }

    // A surface cell whose minimap square no unit covers.
    bool freeOfUnits(int sx, int sy) const {
        for (int f = 0; f < match.world->getFactionCount(); ++f) {
            const Faction *faction = match.world->getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                const Vec2i pos = faction->getUnit(i)->getPos();
                const int size = faction->getUnit(i)->getType()->getSize();
                if (pos.x / 2 - 1 <= sx && sx <= pos.x / 2 + size && pos.y / 2 - size <= sy && sy <= pos.y / 2 + size) {
                    return false;
                }
            }
        }
        return true;
    }

    bool settingsSaved = false;
    std::string previousUserData;
    std::string previousShadows;
    bool hadDataRoot = false;
    std::string previousDataRoot;
    ZorvanTest::WorldViewMatch match{ZorvanTest::shippedRoot()};
    bool matchStarted = false;
    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::unique_ptr<Renderer> renderer;
    Display display;
};

}  // namespace HudDrawing

using HudDrawing::HudDrawingGl;

}  // namespace ZorvanTest
