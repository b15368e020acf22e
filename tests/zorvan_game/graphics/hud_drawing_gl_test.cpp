// The match's HUD drawn under Xvfb and read back at the pixels where it is
// meant to land (the window is the virtual screen's size, so one unit is one
// pixel): the panel's portraits and command cells, the minimap's terrain
// under the world's fog, the units in team colours, the markers and flashing
// cells under the team rule, and the resource bar's rows and blinking
// warnings.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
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
#include "type_instances/resource.h"
#include "types/faction_personality_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/surface_cell.h"
#include "renderer_fixture.h"
#include "temp_dir.h"
#include "hud_drawing_gl_fixture.h"
#include "world_view_match.h"

namespace {

using namespace Zorvan::Game;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

using ZorvanTest::HudDrawingGl;
using ZorvanTest::Rgb;

TEST_F(HudDrawingGl, PanelDrawsPortraitsAndTintedCommandCellsAtTheirPlaces) {
    Texture2D *white = solidTexture(1, 1, 1);
    for (int i = 0; i < 17; ++i) display.setUpImage(i, white);  // 5 x 5 cells of 26
    display.setDownImage(0, white);
    display.setDownImage(5, white);
    display.setDownImageColor(5, Vec3f(1, 0, 0));
    display.setDownImage(10, white);
    display.setDownImageColor(10, Vec3f(0.3f, 0.3f, 0.3f));
    display.setDownImage(9, white);
    display.setDownImageColor(9, Vec3f(0, 1, 0));
    display.setDownSelectedPos(9);
    clear2d();
    renderer->renderDisplay(display);
    const std::vector<uint8_t> frame = readFrame();
    // Portraits: cell 16 is the second of the fourth row from the top.
    expectNear({255, 255, 255}, pixel(frame, 800 + 26 + 13, 250 + 480 - 3 * 26 - 13), 2, "portrait 16");
    expectNear({0, 0, 0}, pixel(frame, 800 + 2 * 26 + 13, 250 + 480 - 3 * 26 - 13), 2, "no portrait 17");
    // Command cells with their tints.
    expectNear({255, 255, 255}, pixel(frame, 800 + 16, 250 + 256 + 16), 2, "cell 0");
    expectNear({255, 0, 0}, pixel(frame, 800 + 32 + 16, 250 + 224 + 16), 2, "cell 5 red");
    expectNear({77, 77, 77}, pixel(frame, 800 + 64 + 16, 250 + 192 + 16), 3, "cell 10 grey");
    // The pending command's cell grows 3 units on each side over its
    // neighbours; drawn once more on top, it keeps the tint of the last cell
    // drawn before it (cell 10's grey).
    expectNear({77, 77, 77}, pixel(frame, 800 + 32 - 2, 250 + 192 + 16), 3, "cell 9 enlarged");
    expectNear({77, 77, 77}, pixel(frame, 800 + 32 + 16, 250 + 192 - 2), 3, "cell 9 enlarged below");
    expectNear({0, 0, 0}, pixel(frame, 800 + 32 - 4, 250 + 192 + 16), 2, "beyond the enlarged cell");
}

TEST_F(HudDrawingGl, MinimapShowsTerrainUnderTheWorldsFogAndUnitsInTeamColours) {
    startMatch();
    const Map &map = *match.world->getMap();
    ASSERT_EQ(surfaceSide, map.getSurfaceW());
    // Seen: surface columns 0..23; seen before: 24..39; never explored: 40..63.
    setFog(24, 40);
    const Unit *own = placeUnit(0, Vec2i(16, 80));
    const Unit *seenEnemy = placeUnit(1, Vec2i(30, 80));
    const Unit *hiddenEnemy = placeUnit(1, Vec2i(100, 80));
    ASSERT_LT(seenEnemy->getPos().x / 2, 24);
    ASSERT_GE(hiddenEnemy->getPos().x / 2, 40);
    // The terrain's colours before the texture takes them.
    const Shared::Graphics::Pixmap2D &terrainPixmap = *match.world->getMinimap()->getTexture()->getPixmap();
    std::vector<Vec3f> terrain;
    for (int sy = 0; sy < surfaceSide; ++sy) {
        for (int sx = 0; sx < surfaceSide; ++sx) terrain.push_back(terrainPixmap.getPixel3f(sx, sy));
    }
    // Two pixels a texel: a filtered texture mixes each with its neighbours,
    // so only cells of one colour with theirs are compared.
    const auto flat = [&](int sx, int sy) {
        const Vec3f c = terrain[sy * surfaceSide + sx];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Vec3f n = terrain[(sy + dy) * surfaceSide + sx + dx];
                if (std::abs(n.x - c.x) + std::abs(n.y - c.y) + std::abs(n.z - c.z) > 0.03f) return false;
            }
        }
        return true;
    };

    clear2d();
    renderer->renderMinimap(display);
    const std::vector<uint8_t> frame = readFrame();

    // The frame in half the display colour (white).
    expectNear({128, 128, 128}, pixel(frame, minimapLeft - 1, 650), 2, "frame");
    // Terrain: seen cells in their colour; seen-before cells halfway to
    // grey at 0.7 alpha; unexplored ones a faint grey.
    int checked = 0;
    int checkedSeenBefore = 0;
    for (int sy = 2; sy < 62; ++sy) {
        for (int sx = 2; sx < 52; ++sx) {
            // The fog too is filtered: its edges mix the two sides.
            const bool fogEdge = sx == 23 || sx == 24 || sx == 39 || sx == 40;
            if (fogEdge || !freeOfUnits(sx, sy) || (sx < 40 && !flat(sx, sy))) continue;
            const Vec3f c = terrain[sy * surfaceSide + sx];
            const std::string where = std::to_string(sx) + "," + std::to_string(sy);
            const Rgb drawn = pixel(frame, minimapX(sx) + 1, minimapY(sy));
            if (sx < 24) {
                expectNear(scaled(c, 1.0f), drawn, 4, "seen " + where);
            } else if (sx < 40) {
                ++checkedSeenBefore;
                // Half the terrain's colour and half the plain grey, at alpha 0.7.
                const Vec3f expected = (c * 0.5f + Vec3f(0.25f, 0.25f, 0.25f)) * 0.7f;
                expectNear(scaled(expected, 1.0f), drawn, 6, "seen before " + where);
            } else {
                expectNear({26, 26, 26}, drawn, 4, "unexplored " + where);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(checkedSeenBefore, 10);

    // Units the local team sees in their team colours; the enemy in the dark is not shown.
    const auto unitPixel = [&](const std::vector<uint8_t> &f, const Unit *unit) {
        return pixel(f, minimapX(unit->getPos().x / 2) + 1, minimapY(unit->getPos().y / 2));
    };
    expectNear(scaled(teamColor(own->getFaction()), 1.0f), unitPixel(frame, own), 2, "own unit");
    expectNear(scaled(teamColor(seenEnemy->getFaction()), 1.0f), unitPixel(frame, seenEnemy), 2, "seen enemy");
    expectNear({26, 26, 26}, unitPixel(frame, hiddenEnemy), 4, "enemy in the dark");

    // The synch debug view shows every unit.
    ZorvanTest::shippedGameConfig().setString("DebugGameSynchUI", "true", true);
    renderer->loadConfig();
    clear2d();
    renderer->renderMinimap(display);
    expectNear(scaled(teamColor(hiddenEnemy->getFaction()), 1.0f), unitPixel(readFrame(), hiddenEnemy), 2,
               "enemy in the dark, debug view");
}

TEST_F(HudDrawingGl, MarkersAndFlashingCellsFollowTheTeamRule) {
    startMatch();
    setFog(surfaceSide, surfaceSide);
    const Faction *ownFaction = match.world->getFaction(0);
    const Faction *enemy = match.world->getFaction(1);
    struct Marker {
        const char *name;
        Vec2i surface;
        const Faction *faction;
        int playerIndex;
        bool shownWithLocalFaction;
        bool shownWithoutLocalFaction;
    };
    const Marker markers[] = {
        {"for everyone, no faction", Vec2i(3, 4), nullptr, -1, true, true},
        {"own team's", Vec2i(9, 4), ownFaction, 0, true, false},
        {"enemy team's", Vec2i(15, 4), enemy, 1, false, false},
        {"enemy's, for everyone", Vec2i(21, 4), enemy, -1, true, true},
    };
    for (const Marker &m : markers) {
        ASSERT_TRUE(freeOfUnits(m.surface.x, m.surface.y)) << m.name;
        NetworkMarkedCell cell;
        cell.targetPos = Vec2i(m.surface.x * 2, m.surface.y * 2);
        cell.faction = m.faction;
        cell.factionIndex = m.faction != nullptr ? m.faction->getIndex() : -1;
        cell.playerIndex = m.playerIndex;
        match.game->placeMarkedCell(m.surface, cell);
    }
    ASSERT_EQ(4u, match.game->getMarkedCells().size());
    const auto expectedColor = [&](const Marker &m, const Rgb &under) {
        const Vec3f c = m.faction != nullptr ? teamColor(m.faction) : Vec3f(1, 0, 1);
        return Rgb{static_cast<int>(c.x * 255 * 0.65f + under.r * 0.35f),
                   static_cast<int>(c.y * 255 * 0.65f + under.g * 0.35f),
                   static_cast<int>(c.z * 255 * 0.65f + under.b * 0.35f)};
    };
    // The same frame with no marker gives what lies under each.
    std::map<Vec2i, NetworkMarkedCell, CellPosLess> saved = match.game->getMarkedCells();
    for (const Marker &m : markers) match.game->removeCellMarker(m.surface, m.faction);
    ASSERT_TRUE(match.game->getMarkedCells().empty());
    clear2d();
    renderer->renderMinimap(display);
    const std::vector<uint8_t> plain = readFrame();
    for (const auto &entry : saved) match.game->placeMarkedCell(entry.first, entry.second);

    for (const bool withLocalFaction : {true, false}) {
        SCOPED_TRACE(withLocalFaction ? "local faction" : "no local faction");
        match.world->setThisFactionIndex(withLocalFaction ? 0 : -1);
        clear2d();
        renderer->renderMinimap(display);
        const std::vector<uint8_t> frame = readFrame();
        for (const Marker &m : markers) {
            const int x = minimapX(m.surface.x);
            const int y = minimapY(m.surface.y);
            const Rgb under = pixel(plain, x, y);
            const bool shown = withLocalFaction ? m.shownWithLocalFaction : m.shownWithoutLocalFaction;
            expectNear(shown ? expectedColor(m, under) : under, pixel(frame, x, y), 3, m.name);
        }
    }
    match.world->setThisFactionIndex(0);

    // Flashing cells: the team's own and one without faction show, the
    // enemy's does not; a count that is a multiple of 15 flashes white.
    Texture2D *pointer = solidTexture(1, 1, 1);
    struct Flash {
        const char *name;
        Vec2i cell;
        const Faction *faction;
        int aliveCount;
        bool shownWithLocalFaction;
        bool shownWithoutLocalFaction;
        Rgb color;
    };
    const Vec3f own = teamColor(ownFaction);
    const auto dim = [](const Vec3f &c, int count) {
        const float m = 0.5f / static_cast<float>(count % 15);
        const auto channel = [m](float v) { return std::min(255, static_cast<int>((v * 0.5f + m) * 255.0f + 0.5f)); };
        return Rgb{channel(c.x), channel(c.y), channel(c.z)};
    };
    const Flash flashes[] = {
        {"own team's", Vec2i(10, 30), ownFaction, 200, true, false, dim(own, 200)},
        {"own team's, flashing", Vec2i(30, 30), ownFaction, 195, true, false, {255, 255, 255}},
        {"no faction", Vec2i(50, 30), nullptr, 199, true, true, dim(Vec3f(1, 0, 1), 199)},
        {"enemy's", Vec2i(70, 30), enemy, 200, false, false, {0, 0, 0}},
    };
    for (const bool withLocalFaction : {true, false}) {
        SCOPED_TRACE(withLocalFaction ? "local faction" : "no local faction");
        // The match flashes cells only while it has a local faction.
        match.world->setThisFactionIndex(0);
        for (const Flash &f : flashes) {
            NetworkMarkedCell cell;
            cell.targetPos = f.cell;
            cell.faction = f.faction;
            cell.aliveCount = f.aliveCount;
            cell.playerIndex = -1;
            match.game->flashHighlightedCell(cell);
        }
        ASSERT_EQ(4u, match.game->getHighlightedCells().size());
        match.world->setThisFactionIndex(withLocalFaction ? 0 : -1);
        clear2d();
        renderer->renderHighlightedCellsOnMinimap(pointer);
        const std::vector<uint8_t> frame = readFrame();
        for (const Flash &f : flashes) {
            // A 10 x 10 square above the cell's point, 10 units right of it.
            const Rgb at = pixel(frame, f.cell.x + 10 + 5, minimapTop - f.cell.y + 5);
            const bool shown = withLocalFaction ? f.shownWithLocalFaction : f.shownWithoutLocalFaction;
            expectNear(shown ? f.color : Rgb{0, 0, 0}, at, 3, f.name);
        }
        // Let the flashes run out.
        for (int i = 0; i <= 200; ++i) match.game->updateNetworkHighligtedCells();
        ASSERT_TRUE(match.game->getHighlightedCells().empty());
    }
    match.world->setThisFactionIndex(0);
}

TEST_F(HudDrawingGl, MarkersOverTheViewStandBelowTheirCellsProjectedPoint) {
    startMatch();
    setFog(surfaceSide, surfaceSide);
    const Map &map = *match.world->getMap();
    const Vec2i center = map.getStartLocation(0) + Vec2i(0, 14);
    GameCamera *camera = match.game->getGameCamera();
    camera->setPos(Vec3f(static_cast<float>(center.x), 18.0f, static_cast<float>(center.y) + 11.0f));
    camera->setHAng(0.0f);
    camera->setVAng(-60.0f);
    // One marker for everyone, one for the enemy's team only.
    const Vec2i everyone(center.x / 2 - 3, center.y / 2);
    const Vec2i enemyTeam(center.x / 2 + 3, center.y / 2);
    for (const Vec2i &surface : {everyone, enemyTeam}) {
        NetworkMarkedCell cell;
        cell.targetPos = Vec2i(surface.x * 2, surface.y * 2);
        if (surface.x == enemyTeam.x) {
            cell.faction = match.world->getFaction(1);
            cell.factionIndex = 1;
            cell.playerIndex = 1;
        }
        match.game->placeMarkedCell(surface, cell);
    }
    renderer->reset3d();
    renderer->loadGameCameraMatrix();
    renderer->computeVisibleQuad();
    renderer->getVisibleAreaCache();
    Vec3f shown, hidden;
    ASSERT_TRUE(renderer->findVisibleCellScreenPosition(everyone, shown));
    ASSERT_TRUE(renderer->findVisibleCellScreenPosition(enemyTeam, hidden));

    Texture2D *mark = solidTexture(1, 1, 1);
    // With no local faction a team's marker has no team to be compared
    // with: it stays hidden, the one for everyone shows.
    for (const int localFaction : {0, -1}) {
        SCOPED_TRACE(localFaction < 0 ? "no local faction" : "local faction");
        match.world->setThisFactionIndex(localFaction);
        clear2d();
        renderer->renderMarkedCells(0, -1, -1, mark);
        const std::vector<uint8_t> frame = readFrame();
        // The 8 x 8 picture hangs 40 units below the point, in magenta at 0.8.
        const int markSize = mark->getTextureWidth();
        expectNear({204, 0, 204}, pixel(frame, static_cast<int>(shown.x) + markSize / 2, static_cast<int>(shown.y) - 40 + markSize / 2),
                   3, "marker for everyone");
        expectNear({0, 0, 0}, pixel(frame, static_cast<int>(hidden.x) + markSize / 2, static_cast<int>(hidden.y) - 40 + markSize / 2),
                   0, "the enemy team's marker");
    }
    match.world->setThisFactionIndex(0);
}

class ResourceBarGl : public HudDrawingGl {
protected:
    // The shown resources of the local faction in bar order.
    std::vector<const ResourceType *> shownResources(bool teamMode) const {
        std::vector<const ResourceType *> shown;
        const TechTree *tree = match.world->getTechTree();
        const Faction *faction = match.world->getFaction(0);
        for (int i = 0; i < tree->getResourceTypeCount(); ++i) {
            const ResourceType *type = tree->getResourceType(i);
            if (!type->getDisplayInHud()) continue;
            if (teamMode ? match.world->teamUsesResource(type, faction->getTeam())
                         : match.world->factionUsesResource(faction, type)) {
                shown.push_back(type);
            }
        }
        return shown;
    }
    const ResourceType *consumable(const std::vector<const ResourceType *> &shown, int &place) const {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i]->getClass() == rcConsumable) {
                place = static_cast<int>(i);
                return shown[i];
            }
        }
        return nullptr;
    }
    void setResource(const ResourceType *type, int amount, int balance) {
        Faction *faction = match.world->getFaction(0);
        faction->incResourceAmount(type, amount - faction->getResource(type, true)->getAmount());
        faction->setResourceBalance(type, balance);
        ASSERT_EQ(amount, faction->getResource(type, true)->getAmount());
    }
    std::vector<uint8_t> drawBar(int second) {
        renderer->setCalendarClock([second] { return second; });
        clear2d();
        renderer->renderResourceStatus(display);
        return readFrame();
    }
    // The icon's middle in the first line of rows (one line: 30 apart).
    static Rgb iconPixel(const std::vector<uint8_t> &frame, int place, int rowBase = screenH - 30, int rowStep = 30) {
        const int row = place / 6;
        return pixel(frame, 200 + (place % 6) * 100 + 8, rowBase - rowStep * row + 8);
    }
};

TEST_F(ResourceBarGl, AConsumableRunningOutBlinksItsWarningOnEvenSeconds) {
    startMatch();
    const std::vector<const ResourceType *> shown = shownResources(false);
    ASSERT_GE(shown.size(), 2u);
    int place = -1;
    const ResourceType *food = consumable(shown, place);
    ASSERT_NE(nullptr, food);
    ASSERT_NE(nullptr, food->getImage());
    struct Case {
        int balance;
        const char *warning;
        Vec3f color;  // the icon's tint on an even second
    };
    const Case cases[] = {{-2, "none", Vec3f(1, 1, 1)},
                          {-3, "yellow", Vec3f(1, 1, 0)},
                          {-4, "orange", Vec3f(1, 0.7f, 0)},
                          {-11, "red", Vec3f(1, 0, 0)},
                          {5, "none", Vec3f(1, 1, 1)}};
    // The icon as drawn untinted, on an odd second.
    setResource(food, 10, 0);
    const Rgb plain = iconPixel(drawBar(7), place);
    ASSERT_GT(plain.r + plain.g + plain.b, 60) << "the icon is too dark to tell tints apart";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning);
        setResource(food, 10, c.balance);
        expectNear(plain, iconPixel(drawBar(7), place), 2, "odd second");
        const Rgb tinted{static_cast<int>(plain.r * c.color.x), static_cast<int>(plain.g * c.color.y),
                         static_cast<int>(plain.b * c.color.z)};
        expectNear(tinted, iconPixel(drawBar(42), place), 3, "even second");
    }
    // A resource that is not consumable never warns.
    const int other = place == 0 ? 1 : 0;
    expectNear(iconPixel(drawBar(7), other), iconPixel(drawBar(8), other), 2, "not consumable");
    // No local faction: nothing is drawn.
    match.world->setThisFactionIndex(-1);
    const std::vector<uint8_t> none = drawBar(8);
    expectNear({0, 0, 0}, iconPixel(none, 0), 0, "no local faction");
    match.world->setThisFactionIndex(0);
}

TEST_F(ResourceBarGl, SharedResourcesOnTwoLinesShowTeamTotalsThenTheOwnRowWithItsMark) {
    startMatch();
    const Rgb own = scaled(teamColor(match.world->getFaction(0)), 1.0f);
    const auto markAt = [&](const std::vector<uint8_t> &frame, int m) { return pixel(frame, 191, m + 8); };
    match.game->setFlagTypes1(0);

    // One line, no sharing: the own resources on row 0 with the mark.
    std::vector<uint8_t> frame = drawBar(1);
    expectNear(own, markAt(frame, screenH - 30), 2, "own row mark");
    EXPECT_GT(iconPixel(frame, 0).r + iconPixel(frame, 0).g + iconPixel(frame, 0).b, 30);

    // Resource sharing on two lines: team totals (no mark) on the first
    // rows, the own row one below the last of them, 16 apart from 728.
    match.game->setFlagTypes1(Game::flagTeamResourceSharing);
    ZorvanTest::shippedGameConfig().setString("TwoLineTeamResourceRendering", "true", true);
    renderer->loadConfig();
    const size_t teamCount = shownResources(true).size();
    ASSERT_GE(teamCount, 1u);
    const int ownRow = static_cast<int>((teamCount - 1) / 6) + 1;
    frame = drawBar(1);
    const int base = screenH - 22;
    expectNear({0, 0, 0}, markAt(frame, base), 2, "no mark on the team row");
    expectNear(own, markAt(frame, base - 16 * ownRow), 2, "own row mark");
    const Rgb teamIcon = iconPixel(frame, 0, base, 16);
    const Rgb ownIcon = pixel(frame, 200 + 8, base - 16 * ownRow + 8);
    EXPECT_GT(teamIcon.r + teamIcon.g + teamIcon.b, 30);
    EXPECT_GT(ownIcon.r + ownIcon.g + ownIcon.b, 30);
}

TEST_F(ResourceBarGl, AnObserverSeesTheResourcesOfTheFactionOfItsSelectedUnit) {
    startMatch();
    match.game->setFlagTypes1(0);
    Faction *observer = match.world->getFaction(0);
    const Faction *other = match.world->getFaction(1);
    const auto markAt = [&](const std::vector<uint8_t> &frame) { return pixel(frame, 191, screenH - 30 + 8); };
    Unit *unit = other->getUnit(0);
    ASSERT_TRUE(match.game->getSelection()->select(unit));
    // A player with another faction's unit selected still sees its own.
    expectNear(scaled(teamColor(observer), 1.0f), markAt(drawBar(1)), 2, "player");
    observer->setPersonalityType(fptObserver);
    expectNear(scaled(teamColor(other), 1.0f), markAt(drawBar(1)), 2, "observer");
    match.game->getSelection()->clear();
    expectNear(scaled(teamColor(observer), 1.0f), markAt(drawBar(1)), 2, "observer without selection");
    observer->setPersonalityType(fptNormal);
}

}  // namespace
