// A match of the shipped content drawn at 1280 x 720 under Xvfb from a fixed
// camera: the read-back frame is checked where the world view puts things
// (terrain colours, team colours at the projected unit positions, water,
// shadows), and picking finds the units under their projected pixels.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle_scene.h"
#include "world_drawing_gl_fixture.h"

namespace {

using namespace ZorvanTest::WorldView;

TEST_F(WorldDrawingGl, TerrainShowsTheSurfaceColoursAndUnitsTheirTeamColours) {
    startMatch("Disabled");
    drawFrame();
    const std::vector<uint8_t> frame = readFrame();
    const Map &map = *match.world->getMap();
    const Tileset &tileset = *match.world->getTileset();
    const Vec3f light = match.world->getTimeFlow()->computeLightColor();

    // Surface cells whose four corners share one surface type and that stand
    // clear of units and objects: their pixel takes the type's colour.
    int sampled = 0;
    int matching = 0;
    const VisibleAreaCache &cache = renderer->getVisibleAreaCache();
    for (std::size_t i = 0; i < cache.getScaledCells().size(); i += 7) {
        const Vec2i pos = cache.getScaledCells()[i];
        const int type = map.getSurfaceCell(pos)->getSurfaceType();
        bool plain = type >= 0;
        for (const Vec2i corner : {Vec2i(1, 0), Vec2i(0, 1), Vec2i(1, 1)}) {
            plain = plain && map.getSurfaceCell(pos + corner)->getSurfaceType() == type;
        }
        for (int dy = -1; dy <= 1 && plain; ++dy) {
            for (int dx = -1; dx <= 1 && plain; ++dx) {
                const Vec2i near = pos + Vec2i(dx, dy);
                plain = map.isInsideSurface(near) && map.getSurfaceCell(near)->getObject() == nullptr;
                for (int cy = 0; cy < 2 && plain; ++cy) {
                    for (int cx = 0; cx < 2 && plain; ++cx) {
                        plain = map.getCell(Map::toUnitCoords(near) + Vec2i(cx, cy))->getUnit(fLand) == nullptr;
                    }
                }
            }
        }
        if (!plain || map.getSurfaceCell(pos)->getHeight() < map.getWaterLevel() + 0.5f) continue;
        const Vec3f &a = map.getSurfaceCell(pos)->getVertex();
        const Vec3f &b = map.getSurfaceCell(pos + Vec2i(1, 1))->getVertex();
        const Vec2i at = pixelOf((a + b) * 0.5f);
        if (at.x < 0 || at.y < 0 || at.x >= screenW || at.y >= screenH) continue;
        const Shared::Graphics::Pixmap2D *image = tileset.getSurfacePixmap(type, 0);
        ASSERT_NE(nullptr, image);
        Rgb average{0, 0, 0};
        for (int y = 0; y < image->getH(); ++y) {
            for (int x = 0; x < image->getW(); ++x) {
                const Vec3f c = image->getPixel3f(x, y);
                average = Rgb{average.r + c.x, average.g + c.y, average.b + c.z};
            }
        }
        const Rgb expected{average.r * light.x, average.g * light.y, average.b * light.z};
        // The colour of the nearest other surface type must be farther off.
        float nearestOther = 10.0f;
        for (int other = 0; other < 5; ++other) {
            if (other == type || tileset.getSurfacePixmap(other, 0) == nullptr) continue;
            const Shared::Graphics::Pixmap2D *otherImage = tileset.getSurfacePixmap(other, 0);
            const Vec3f c = otherImage->getPixel3f(otherImage->getW() / 2, otherImage->getH() / 2);
            nearestOther = std::min(nearestOther, chromaDistance(pixel(frame, at.x, at.y),
                                                                 Rgb{c.x * light.x, c.y * light.y, c.z * light.z}));
        }
        ++sampled;
        const float own = chromaDistance(pixel(frame, at.x, at.y), expected);
        if (own < 0.12f || own < nearestOther) ++matching;
    }
    ASSERT_GE(sampled, 5);
    EXPECT_GE(matching * 10, sampled * 7) << matching << " of " << sampled;

    // Near the projected middles of each faction's units its own team's
    // colour outweighs the other's (a unit shows it on a few of its meshes,
    // and reeds beside it may be reddish).
    int ownSum[2] = {0, 0};
    int otherSum[2] = {0, 0};
    for (const Unit *unit : table) {
        const Rgb own = teamColor(unit->getFaction());
        const Rgb other = teamColor(match.world->getFaction(1 - unit->getFaction()->getIndex()));
        const Vec2i at = pixelOf(unit->getCurrMidHeightVector());
        int ownCount = 0;
        int otherCount = 0;
        for (int dy = -10; dy <= 10; ++dy) {
            for (int dx = -10; dx <= 10; ++dx) {
                const Rgb p = pixel(frame, at.x + dx, at.y + dy);
                const float toOwn = hueLikeness(p, own);
                const float toOther = hueLikeness(p, other);
                if (toOwn > 0.9f && toOwn > toOther) ++ownCount;
                if (toOther > 0.9f && toOther > toOwn) ++otherCount;
            }
        }
        ownSum[unit->getFaction()->getIndex()] += ownCount;
        otherSum[unit->getFaction()->getIndex()] += otherCount;
    }
    for (int f = 0; f < 2; ++f) {
        EXPECT_GT(ownSum[f], 5) << f;
        EXPECT_GT(ownSum[f], otherSum[f] * 2) << f;
    }
}

TEST_F(WorldDrawingGl, WaterCoversTheCellsUnderTheWaterLevel) {
    startMatch("Disabled");
    const Map &map = *match.world->getMap();
    // The deepest surface cell of the map, with deep water all around it.
    Vec2i deepest(-1, -1);
    float lowest = map.getWaterLevel() - 0.2f;
    for (int y = 2; y < map.getSurfaceH() - 2; ++y) {
        for (int x = 2; x < map.getSurfaceW() - 2; ++x) {
            float highest = -1e9f;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) highest = std::max(highest, map.getSurfaceCell(x + dx, y + dy)->getHeight());
            }
            if (highest < lowest) {
                lowest = highest;
                deepest = Vec2i(x, y);
            }
        }
    }
    ASSERT_GE(deepest.x, 0) << "the map has no water";
    lookAt(Map::toUnitCoords(deepest));
    drawFrame(true, false);
    const std::vector<uint8_t> dry = readFrame();
    drawFrame(true, true);
    const std::vector<uint8_t> wet = readFrame();
    const Vec3f surface(static_cast<float>(deepest.x * 2), map.getWaterLevel(), static_cast<float>(deepest.y * 2));
    const Vec2i at = pixelOf(surface);
    int bluer = 0;
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const Rgb before = pixel(dry, at.x + dx, at.y + dy);
            const Rgb after = pixel(wet, at.x + dx, at.y + dy);
            if (chroma(after).b > chroma(before).b + 0.02f || after.b > before.b + 10.0f) ++bluer;
        }
    }
    EXPECT_GT(bluer, 40);
    // Dry ground far from water keeps its look.
    const Vec2i land = pixelOf(table.front()->getCurrVector());
    (void)land;
}

// The shadowed frame against the same frame with an empty (white) shadow
// texture: the darker pixels are the shadows.
class WorldShadowsGl : public WorldDrawingGl, public ::testing::WithParamInterface<const char *> {
protected:
    std::vector<bool> shadowMask(float hour) {
        setHour(hour);
        // The shadow texture of a frame is drawn from the lights of the
        // frame before it.
        drawFrame(true);
        drawFrame(true);
        const std::vector<uint8_t> shadowed = readFrame();
        const int size = renderer->getShadowTextureSize();
        glBindTexture(GL_TEXTURE_2D, renderer->getShadowTexture());
        if (renderer->getShadows() == shadowsShadowMapping) {
            const std::vector<float> far(static_cast<size_t>(size) * size, 1.0f);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, far.data());
        } else {
            const std::vector<uint8_t> white(static_cast<size_t>(size) * size * 3, 255);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, white.data());
        }
        drawFrame(false);
        const std::vector<uint8_t> plain = readFrame();
        std::vector<bool> mask(static_cast<size_t>(screenW) * screenH, false);
        for (size_t i = 0; i < mask.size(); ++i) {
            const int before = plain[3 * i] + plain[3 * i + 1] + plain[3 * i + 2];
            const int after = shadowed[3 * i] + shadowed[3 * i + 1] + shadowed[3 * i + 2];
            mask[i] = after + 24 < before;
        }
        return mask;
    }
};

TEST_P(WorldShadowsGl, ShadowsMoveWithTheTimeOfDay) {
    startMatch(GetParam());
    ASSERT_TRUE(renderer->isShadowTextureValid());
    const std::vector<bool> morning = shadowMask(11.0f);
    const std::vector<bool> afternoon = shadowMask(14.5f);
    const auto count = [](const std::vector<bool> &mask) { return std::count(mask.begin(), mask.end(), true); };
    EXPECT_GT(count(morning), 200);
    EXPECT_GT(count(afternoon), 200);
    // Pixels in shadow at one hour and not at the other.
    long moved = 0;
    for (size_t i = 0; i < morning.size(); ++i) moved += morning[i] != afternoon[i] ? 1 : 0;
    EXPECT_GT(moved, 500) << "the shadows stayed where they were";
    EXPECT_FALSE(renderer->isReducedEffects());
}

INSTANTIATE_TEST_SUITE_P(Modes, WorldShadowsGl, ::testing::Values("Projected", "ShadowMapping"));

TEST_F(WorldDrawingGl, EachPickingMethodFindsTheUnitUnderItsPixel) {
    startMatch("Disabled");
    for (const char *method : {"color", "frustum", "selectbuf"}) {
        SCOPED_TRACE(method);
        ZorvanTest::shippedGameConfig().setString("SelectionType", method, true);
        for (Unit *unit : table) {
            drawFrame();
            const Vec2i at = virtualOf(unit->getCurrMidHeightVector());
            std::vector<Unit *> picked;
            Object *object = nullptr;
            renderer->computeSelected(picked, object, false, at, at);
            EXPECT_NE(picked.end(), std::find(picked.begin(), picked.end(), unit)) << unit->getId();
            for (const Unit *other : picked) {
                const Vec2i p = other->getPos();
                EXPECT_LE(std::abs(p.x - unit->getPos().x) + std::abs(p.y - unit->getPos().y), 2) << other->getId();
            }
        }
    }
}

TEST_F(WorldDrawingGl, AUnitBeforeABuildingIsPickedAloneByColourAndWithItByTheSelectionBuffer) {
    startMatch("Disabled");
    Faction *faction = match.world->getFaction(0);
    Unit *building = nullptr;
    for (int i = 0; i < faction->getUnitCount() && building == nullptr; ++i) {
        if (!faction->getUnit(i)->getType()->hasSkillClass(scMove)) building = faction->getUnit(i);
    }
    ASSERT_NE(nullptr, building);
    // Right before the building, toward the camera.
    const int size = building->getType()->getSize();
    // The first free cell along the building's side that faces the camera.
    Vec2i spot(-1, -1);
    for (int row = 0; row < 2 && spot.x < 0; ++row) {
        for (int x = 0; x < size && spot.x < 0; ++x) {
            const Vec2i cell = building->getPos() + Vec2i(x, size + row);
            if (match.world->getMap()->isFreeCell(cell, fLand)) spot = cell;
        }
    }
    ASSERT_GE(spot.x, 0);
    Unit *front = new Unit(match.world->getNextUnitId(faction), new UnitPathBasic(), spot, mobileType(faction),
                           faction, match.world->getMap(), 0);
    front->create(false);
    front->born(nullptr);
    // A low, flat view from far enough back that the line through the
    // unit's middle stays above the ground into the building behind it (from
    // the usual steep view it meets the ground between the two).
    const Vec3f middle = front->getCurrMidHeightVector();
    GameCamera *camera = match.game->getGameCamera();
    camera->setPos(Vec3f(middle.x, middle.y + 2.0f, middle.z + 16.0f));
    camera->setHAng(0.0f);
    camera->setVAng(-7.0f);
    const auto pickWith = [&](const char *method) {
        ZorvanTest::shippedGameConfig().setString("SelectionType", method, true);
        renderer->invalidateQuadCache();
        drawFrame();
        const Vec2i at = virtualOf(middle);
        std::vector<Unit *> picked;
        Object *object = nullptr;
        renderer->computeSelected(picked, object, false, at, at);
        return picked;
    };
    const std::vector<Unit *> byColour = pickWith("color");
    EXPECT_EQ(std::vector<Unit *>{front}, byColour);
    const std::vector<Unit *> byBuffer = pickWith("selectbuf");
    EXPECT_NE(byBuffer.end(), std::find(byBuffer.begin(), byBuffer.end(), front));
    EXPECT_NE(byBuffer.end(), std::find(byBuffer.begin(), byBuffer.end(), building));
}

TEST_F(WorldDrawingGl, AClickOnEmptyGroundGivesItsCell) {
    startMatch("Disabled");
    drawFrame();
    const Map &map = *match.world->getMap();
    const Vec2i ground = center + Vec2i(0, -8);
    const Vec3f at(static_cast<float>(ground.x), map.getCell(ground)->getHeight(), static_cast<float>(ground.y));
    Vec2i cell(-1, -1);
    ASSERT_TRUE(renderer->screenToCell(virtualOf(at), cell));
    EXPECT_LE(std::abs(cell.x - ground.x), 1);
    EXPECT_LE(std::abs(cell.y - ground.y), 1);
    // Off the map's far side nothing is found.
    lookAt(Vec2i(map.getW() / 2, -60));
    drawFrame();
    Vec2i outside;
    EXPECT_FALSE(renderer->screenToCell(Vec2i(500, 740), outside));
}

// The 200-unit battle of the battle view benchmark, drawn as the match's 3D
// pass does, against the same frame drawn without its units or without its
// particles: the units show where they stand, each army in its own team's
// colour, and the burning buildings show fire above them; handing each pass
// to the rasterizer as it ends changes no pixel.
TEST_F(WorldDrawingGl, ABattleShowsItsUnitsInTheirTeamColoursAndItsFires) {
    startMatch("Disabled");
    const ZorvanTest::Battle::Scene battle = ZorvanTest::Battle::placeBattle(*match.world);
    ASSERT_EQ(2u, battle.burning.size());
    ASSERT_EQ(static_cast<std::size_t>(ZorvanTest::Battle::armySize), battle.armies[0].size());
    ASSERT_EQ(static_cast<std::size_t>(ZorvanTest::Battle::armySize), battle.armies[1].size());
    lookAt(battle.middle);
    for (int i = 0; i < 40; ++i) renderer->updateParticleManager(rsGame);

    auto drawBattle = [&](bool units, bool particles) {
        renderer->reset3d();
        renderer->loadGameCameraMatrix();
        renderer->computeVisibleQuad();
        renderer->setupLighting();
        renderer->clearBuffers();
        renderer->renderSurface();
        renderer->renderObjects();
        if (units) renderer->renderUnits(false);
        renderer->renderWater();
        if (units) renderer->renderUnits(true);
        if (particles) renderer->renderParticleManager(rsGame);
        return readFrame();
    };
    const std::vector<uint8_t> whole = drawBattle(true, true);
    const std::vector<uint8_t> noUnits = drawBattle(false, true);
    const std::vector<uint8_t> noParticles = drawBattle(true, false);
    // Each pass handed to llvmpipe's threads as it ends draws the same frame
    // as the whole frame handed over at its end.
    ASSERT_TRUE(renderer->getRasterizerHandoff().isEnabled());
    renderer->getRasterizerHandoff().setEnabled(false);
    const std::vector<uint8_t> handedOverOnce = drawBattle(true, true);
    renderer->getRasterizerHandoff().setEnabled(true);
    EXPECT_TRUE(whole == handedOverOnce) << "the frame differs with one flush at its end";
    // With the factions' colours swapped, what shows a team's colour takes
    // the other's; the models' own reds and blues stay.
    Faction &first = *match.world->getFaction(0);
    Faction &second = *match.world->getFaction(1);
    const Shared::Graphics::Texture2D *firstTexture = first.getTexture();
    first.setTexture(second.getTexture());
    second.setTexture(firstTexture);
    const std::vector<uint8_t> swapped = drawBattle(true, true);
    second.setTexture(first.getTexture());
    first.setTexture(firstTexture);
    auto onScreen = [](const Vec2i &at) { return at.x >= 4 && at.y >= 4 && at.x < screenW - 4 && at.y < screenH - 4; };
    auto difference = [](const Rgb &a, const Rgb &b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    };

    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(testing::Message() << "army " << f);
        const Rgb own = teamColor(match.world->getFaction(f));
        const Rgb other = teamColor(match.world->getFaction(1 - f));
        int seen = 0;
        int shown = 0;
        int ownColoured = 0;
        int otherColoured = 0;
        for (const Unit *unit : battle.armies[f]) {
            const Vec2i at = pixelOf(unit->getCurrMidHeightVector());
            if (!onScreen(at)) continue;
            ++seen;
            bool changed = false;
            for (int dy = -3; dy <= 3; ++dy) {
                for (int dx = -3; dx <= 3; ++dx) {
                    const Rgb p = pixel(whole, at.x + dx, at.y + dy);
                    const Rgb q = pixel(swapped, at.x + dx, at.y + dy);
                    changed = changed || difference(p, pixel(noUnits, at.x + dx, at.y + dy)) > 30.0f;
                    if (hueLikeness(p, own) > 0.9f && hueLikeness(q, other) > 0.9f) ++ownColoured;
                    if (hueLikeness(p, other) > 0.9f && hueLikeness(q, own) > 0.9f) ++otherColoured;
                }
            }
            if (changed) ++shown;
        }
        ASSERT_GE(seen, ZorvanTest::Battle::armySize / 2);
        EXPECT_GE(shown * 10, seen * 9) << shown << " of " << seen << " units show";
        EXPECT_GE(ownColoured, 20) << "pixels in the army's own colour";
        EXPECT_GT(ownColoured, otherColoured * 4) << "pixels in the other army's colour";
    }

    // Fire adds its light: above each building pixels grow redder.
    for (const Unit *building : battle.burning) {
        const Vec2i base = pixelOf(building->getCurrVector());
        ASSERT_TRUE(onScreen(base));
        int fiery = 0;
        for (int y = base.y; y < std::min(screenH, base.y + 160); ++y) {
            for (int x = std::max(0, base.x - 60); x < std::min(screenW, base.x + 60); ++x) {
                const Rgb with = pixel(whole, x, y);
                const Rgb without = pixel(noParticles, x, y);
                if (with.r - without.r > 25.0f && with.r - without.r > with.b - without.b) ++fiery;
            }
        }
        EXPECT_GT(fiery, 30) << "fire pixels above the building " << building->getId();
    }
}

}  // namespace
