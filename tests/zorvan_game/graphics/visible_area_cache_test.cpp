// The visible-area cache: the quad and frustum tests, the plane cache, and
// its lists against a walk of every cell and unit of the shipped maps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "game/game_camera.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "graphics/visible_area_cache.h"
#include "type_instances/object.h"
#include "world/map.h"
#include "renderer_fixture.h"
#include "temp_dir.h"
#include "world_view_match.h"

namespace {

void setUpGame() {
    // Made on the first call and kept until the process exits, so the user path handed to the game
    // setup still exists while the map tests run.
    static ZorvanTest::TempDir userFolder;
    ZorvanTest::setUpWorldViewGame(ZorvanTest::shippedGameConfig(), ZorvanTest::shippedRoot(), userFolder.path());
}

using Zorvan::Game::FrustumPlanes;
using Zorvan::Game::GlMatrix;
using Zorvan::Game::MapQuad;
using Zorvan::Game::Vec2i;
using Zorvan::Game::VisibleAreaCache;
using Shared::Graphics::Vec3f;

// Callers give angles in degrees, while std::tan, std::sin and std::cos take radians.
constexpr float degreesToRadians = 3.14159265f / 180.0f;

// Matrices are column-major: the element at a row and column sits at 4 * column + row, and the
// translation at 12, 13 and 14. The product applies b to a point first, then a.
GlMatrix multiply(const GlMatrix &a, const GlMatrix &b) {
    GlMatrix result{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * column + k];
            result[4 * column + row] = sum;
        }
    }
    return result;
}

// The fixed-function projection of the match (60 degrees, near 1).
GlMatrix perspective(float aspect, float farPlane) {
    // The cotangent of half the 60 degree field, about 1.732. Only the x scale is divided by the
    // aspect, so at 16:9 it becomes about 0.974.
    const float f = 1.0f / std::tan(30.0f * degreesToRadians);
    const float n = 1.0f;
    // The -1 at index 11 makes clip w equal to -z in eye space. With a far plane of 1000, z = -1
    // gives clip z = -w and z = -1000 gives clip z = w, which are the two depth limits.
    return GlMatrix{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + n) / (n - farPlane), -1,
                    0, 0, 2 * farPlane * n / (n - farPlane), 0};
}

// The game camera's modelview: pitch about (-1, 0, 0), yaw about (0, 1, 0),
// then the move to the camera.
GlMatrix cameraMatrix(const Vec3f &pos, float pitch, float yaw) {
    // Turning about (-1, 0, 0) equals turning about +x by the negated angle. A pitch of -60 thus
    // becomes +60 degrees here and tips the view down towards the ground.
    const float px = -pitch * degreesToRadians;
    const float py = yaw * degreesToRadians;
    const GlMatrix rx{1, 0, 0, 0, 0, std::cos(px), std::sin(px), 0, 0, -std::sin(px), std::cos(px), 0, 0, 0, 0, 1};
    const GlMatrix ry{std::cos(py), 0, -std::sin(py), 0, 0, 1, 0, 0, std::sin(py), 0, std::cos(py), 0, 0, 0, 0, 1};
    const GlMatrix move{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -pos.x, -pos.y, -pos.z, 1};
    // Read from right to left: a world point is moved relative to the camera, then turned by the
    // yaw, then by the pitch. Any other order would turn points about the wrong centre or axis.
    return multiply(multiply(rx, ry), move);
}

// The corners don't run round the outline. In the square below, p0 and p1 share the side x = 0 and
// p2 and p3 the side x = 10, so p1 and p2 are diagonal opposites.
MapQuad quadOf(Vec2i p0, Vec2i p1, Vec2i p2, Vec2i p3) {
    MapQuad quad;
    quad.p[0] = p0;
    quad.p[1] = p1;
    quad.p[2] = p2;
    quad.p[3] = p3;
    return quad;
}

// A cell on an edge counts as outside: (0, 5) and (10, 5) are rejected, while (1, 1) and (9, 9),
// one step in, are accepted.
TEST(VisibleAreaQuad, ContainsOnlyCellsStrictlyInside) {
    const MapQuad square = quadOf(Vec2i(0, 0), Vec2i(0, 10), Vec2i(10, 0), Vec2i(10, 10));
    struct Case {
        Vec2i pos;
        bool inside;
    } cases[] = {{Vec2i(5, 5), true},    {Vec2i(1, 1), true},   {Vec2i(0, 5), false}, {Vec2i(5, 0), false},
                 {Vec2i(10, 5), false},  {Vec2i(5, 10), false}, {Vec2i(9, 9), true},  {Vec2i(-1, 5), false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.inside, VisibleAreaCache::quadContains(square, c.pos)) << c.pos.x << "," << c.pos.y;
    }
    // A quad with no area holds nothing, not even the cell (4, 4) on which all its corners lie.
    const MapQuad point = quadOf(Vec2i(4, 4), Vec2i(4, 4), Vec2i(4, 4), Vec2i(4, 4));
    for (int x = 2; x < 7; ++x) EXPECT_FALSE(VisibleAreaCache::quadContains(point, Vec2i(x, 4)));
}

// The planes against the clip-space test of the same matrices: a point is
// in view when its clip coordinates lie inside -w .. w.
TEST(VisibleAreaFrustum, PlanesAgreeWithClipCoordinates) {
    const GlMatrix projection = perspective(1280.0f / 720.0f, 1000.0f);
    const GlMatrix modelview = cameraMatrix(Vec3f(40, 20, 60), -60.0f, 30.0f);
    const FrustumPlanes planes = VisibleAreaCache::planesFromMatrices(projection, modelview);
    // One matrix from world to clip space, built without the plane code, so that the two results
    // check each other.
    const GlMatrix clip = multiply(projection, modelview);
    int inView = 0;
    for (int x = -40; x <= 120; x += 7) {
        for (int z = -40; z <= 120; z += 7) {
            // The camera stands at height 20, so 30 also tries points above it.
            for (float y : {0.0f, 5.0f, 30.0f}) {
                float c[4];
                for (int row = 0; row < 4; ++row) {
                    // The point's own w is 1, so the fourth column is added unscaled.
                    c[row] = clip[row] * x + clip[4 + row] * y + clip[8 + row] * z + clip[12 + row];
                }
                // Points this close to a plane are judged neither way, since rounding may put the
                // two methods on different sides. At w = 50 the margin is 0.05: below 49.95 is
                // inside, above 50.05 is outside. Behind the camera w is negative, so such points
                // always count as outside.
                const float margin = 1e-3f * std::fabs(c[3]);
                const bool inside = std::fabs(c[0]) < c[3] - margin && std::fabs(c[1]) < c[3] - margin &&
                                    std::fabs(c[2]) < c[3] - margin;
                const bool outside = std::fabs(c[0]) > c[3] + margin || std::fabs(c[1]) > c[3] + margin ||
                                     std::fabs(c[2]) > c[3] + margin;
                // A size of zero shrinks the box to the point itself, which makes it comparable
                // with the clip test.
                const bool visible = VisibleAreaCache::isBoxVisible(planes, x, y, z, 0.0f);
                if (inside) {
                    EXPECT_TRUE(visible) << x << " " << y << " " << z;
                }
                if (outside) {
                    EXPECT_FALSE(visible) << x << " " << y << " " << z;
                }
                inView += inside ? 1 : 0;
            }
        }
    }
    // Without this the test could pass with a camera that sees none of the grid, as only the
    // rejections would be checked.
    EXPECT_GT(inView, 20);
    // A box reaches into view when one corner does.
    EXPECT_TRUE(VisibleAreaCache::isBoxVisible(planes, 40, 0, 60 - 20.0f, 0.0f) ||
                VisibleAreaCache::isBoxVisible(planes, 40, 0, 60 - 20.0f, 5.0f));
}

TEST(VisibleAreaFrustum, ThePlaneCacheStaysWithinItsLimitAndFindsNaNMatricesAgain) {
    VisibleAreaCache cache;
    const GlMatrix projection = perspective(1.5f, 1000.0f);
    // Each step moves the camera, so each call has a new matrix pair and must report a change.
    // Running to three times the limit makes the cache discard entries well before the end.
    for (int i = 0; i < 3 * static_cast<int>(VisibleAreaCache::planeCacheLimit); ++i) {
        EXPECT_TRUE(cache.computeFrustumPlanes(projection, cameraMatrix(Vec3f(i, 20, i), -60.0f, 0.0f), true));
        EXPECT_LE(cache.getPlaneCacheSize(), VisibleAreaCache::planeCacheLimit);
    }
    // The same pair again: nothing changed.
    const GlMatrix last = cameraMatrix(Vec3f(3 * VisibleAreaCache::planeCacheLimit - 1, 20,
                                             3 * VisibleAreaCache::planeCacheLimit - 1),
                                       -60.0f, 0.0f);
    // The matrix is rebuilt from the arguments of the last loop step, i = 3 * limit - 1, so its
    // floats equal those of the preceding call.
    EXPECT_FALSE(cache.computeFrustumPlanes(projection, last, true));

    // A camera that went wrong: every NaN key has its one place in the
    // cache, the planes come back the same, and the cache stays ordered.
    GlMatrix broken = cameraMatrix(Vec3f(1, 20, 1), -60.0f, 0.0f);
    // Index 12 is the x translation. NaN is unequal to itself, so a plain float comparison can
    // neither recognise this matrix nor give it a steady place in an ordered container.
    broken[12] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(cache.computeFrustumPlanes(projection, broken, true));
    const FrustumPlanes first = cache.getFrustumPlanes();
    const std::size_t size = cache.getPlaneCacheSize();
    // Unlike the repeat of an ordinary pair above, the same NaN pair still reports a change, yet
    // it must not add a second entry.
    EXPECT_TRUE(cache.computeFrustumPlanes(projection, broken, true));
    EXPECT_EQ(size, cache.getPlaneCacheSize());
    // Compared as bytes, because planes derived from a NaN may hold NaN themselves and would then
    // fail an == test against an identical copy.
    EXPECT_EQ(0, std::memcmp(first.data(), cache.getFrustumPlanes().data(), sizeof(first)));
    EXPECT_TRUE(cache.computeFrustumPlanes(projection, last, true));
    EXPECT_EQ(size, cache.getPlaneCacheSize());
}

// The lists of a rebuild against a walk of every cell and unit.
struct ShippedMap {
    const char *name;
    int factions;
    int unitsPerFaction;
};

// The game and metrics are set up once for the suite. The match is a member, so each map gets a
// fresh one, which SetUp starts and TearDown ends.
class VisibleAreaShippedMap : public ::testing::TestWithParam<ShippedMap> {
protected:
    static void SetUpTestSuite() {
        setUpGame();
        Zorvan::Game::Metrics::getInstance().reload(1280, 720);
    }
    void SetUp() override {
        // Created before the match starts and released only after it has ended, so it covers the
        // whole match.
        headless = std::make_unique<ZorvanTest::HeadlessFor>(true);
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        match.start(GetParam().name, GetParam().factions);
        match.addMobileUnits(GetParam().unitsPerFaction);
        // A player's process (a headless one has no local team) whose team
        // has seen the ground around its start, and no more.
        match.world->setThisTeamIndex(0);
        Zorvan::Game::Map *map = match.world->getMap();
        // Start locations are in map cells, while the loops below walk surface cells, so the
        // position is converted first.
        const Vec2i start = Zorvan::Game::Map::toSurfCoords(map->getStartLocation(0));
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            for (int x = 0; x < map->getSurfaceW(); ++x) {
                // Both bounds are strict, giving a block of at most 23 by 17 surface cells, cut
                // off at the map border.
                const bool near = std::abs(x - start.x) < 12 && std::abs(y - start.y) < 9;
                // Written for every cell, false as well as true, so whatever the match start had
                // revealed to team 0 beyond the block is hidden again.
                map->getSurfaceCell(x, y)->setExplored(0, near);
                map->getSurfaceCell(x, y)->setVisible(0, near);
            }
        }
    }
    void TearDown() override {
        match.world->end();
        match.endMatch();
        headless.reset();
    }

    std::unique_ptr<ZorvanTest::HeadlessFor> headless;
    ZorvanTest::WorldViewMatch match{ZorvanTest::shippedRoot()};
};

TEST_P(VisibleAreaShippedMap, ListsEqualAWalkOfEveryCellAndUnit) {
    using namespace Zorvan::Game;
    const World &world = *match.world;
    const Map &map = *world.getMap();
    int unitCount = 0;
    for (int f = 0; f < world.getFactionCount(); ++f) unitCount += world.getFaction(f)->getUnitCount();
    // Not every requested unit has to be there, but more than half must: over 150 for two factions
    // of 150. Otherwise the comparison would prove little.
    ASSERT_GT(unitCount, GetParam().factions * GetParam().unitsPerFaction / 2);

    GameCamera camera;
    VisibleAreaCache cache;
    const GlMatrix projection = perspective(1280.0f / 720.0f, 1000.0f);
    // Summed over all the yaws, since a single view may rightly hold no unit or object.
    int listedUnits = 0;
    int listedObjects = 0;
    for (float yaw : {0.0f, 45.0f, 100.0f, 135.0f, 180.0f, 250.0f, 315.0f}) {
        SCOPED_TRACE(yaw);
        const Vec2i start = map.getStartLocation(0);
        // The map's y coordinate is the world's z; the world's y is the height.
        const Vec3f pos(static_cast<float>(start.x), 20.0f, static_cast<float>(start.y));
        camera.setPos(pos);
        camera.setHAng(yaw);
        camera.setVAng(-60.0f);
        const MapQuad quad = camera.computeVisibleQuad();
        // The planes must be set before the rebuild, which is given the quad but no matrices.
        // Position, pitch and yaw match those of the camera, so quad and planes describe the same
        // view.
        cache.computeFrustumPlanes(projection, cameraMatrix(pos, -60.0f, yaw), false);
        // The world isn't updated between passes, so after the first one it is the turned quad
        // that makes the lists stale.
        ASSERT_TRUE(cache.isStale(world.getFrameCount(), quad));
        cache.rebuild(world, quad, true, nullptr, nullptr);
        const FrustumPlanes &planes = cache.getFrustumPlanes();

        std::vector<Unit *> quadUnits;
        std::vector<Unit *> shownUnits;
        for (int f = 0; f < world.getFactionCount(); ++f) {
            for (int i = 0; i < world.getFaction(f)->getUnitCount(); ++i) {
                Unit *unit = world.getFaction(f)->getUnit(i);
                const Vec3f middle = unit->getCurrMidHeightVector();
                const bool shown = world.isUnitShownToLocalTeam(unit);
                // The quad list needs a unit that is shown to the local team, stands inside the
                // quad and reaches into the frustum. The other list, shownUnits, asks only for the
                // first and ignores the camera.
                if (shown && VisibleAreaCache::quadContains(quad, unit->getPos()) &&
                    VisibleAreaCache::isBoxVisible(planes, middle.x, middle.y, middle.z,
                                                   static_cast<float>(unit->getType()->getRenderSize()))) {
                    quadUnits.push_back(unit);
                }
                if (shown) shownUnits.push_back(unit);
            }
        }
        std::vector<Object *> objects;
        // Objects belong to surface cells, so the walk steps from one surface cell to the next and
        // meets each object's cell once. The quad test uses the cell's first map position, not the
        // object's own.
        for (int y = 0; y < map.getH(); y += Map::cellScale) {
            for (int x = 0; x < map.getW(); x += Map::cellScale) {
                if (!VisibleAreaCache::quadContains(quad, Vec2i(x, y))) continue;
                const SurfaceCell *cell = map.getSurfaceCell(x / 2, y / 2);
                Object *object = cell->getObject();
                // Explored is enough: an object stays listed on ground the team has seen but
                // doesn't see now.
                if (object == nullptr || !cell->isExplored(world.getThisTeamIndex())) continue;
                if (VisibleAreaCache::isBoxVisible(planes, object->getPos().x, object->getPos().y,
                                                   object->getPos().z, 1.0f)) {
                    objects.push_back(object);
                }
            }
        }
        MapQuad halved = quad;
        // Integer division drops the fraction towards zero, so 7 becomes 3 and -3 becomes -1.
        // Rounding otherwise would shift the edges and change which cells are strictly inside.
        for (Vec2i &corner : halved.p) corner = Vec2i(corner.x / 2, corner.y / 2);
        std::vector<Vec2i> cells;
        // The last row and column are left out because a cell also needs the vertices at x + 1 and
        // y + 1.
        for (int y = 0; y < map.getSurfaceH() - 1; ++y) {
            for (int x = 0; x < map.getSurfaceW() - 1; ++x) {
                if (!VisibleAreaCache::quadContains(halved, Vec2i(x, y))) continue;
                bool visible = false;
                for (const Vec2i corner : {Vec2i(x, y), Vec2i(x + 1, y), Vec2i(x, y + 1), Vec2i(x + 1, y + 1)}) {
                    const Vec3f &v = map.getSurfaceCell(corner)->getVertex();
                    // One vertex in view is enough to list the cell. A cell whose four vertices
                    // are all outside is left out, even if its middle crosses the view.
                    visible = visible || VisibleAreaCache::isBoxVisible(planes, v.x, v.y, v.z, 0.0f);
                }
                if (visible) cells.push_back(Vec2i(x, y));
            }
        }
        // Order counts as well as content: units by faction and then index, objects and cells row
        // by row.
        EXPECT_EQ(quadUnits, cache.getQuadUnits());
        EXPECT_EQ(shownUnits, cache.getVisibleUnits());
        EXPECT_EQ(objects, cache.getVisibleObjects());
        // Asserted, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(cells.size(), cache.getScaledCells().size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(cells[i].x == cache.getScaledCells()[i].x && cells[i].y == cache.getScaledCells()[i].y);
        }
        EXPECT_FALSE(cells.empty());
        listedUnits += static_cast<int>(quadUnits.size());
        listedObjects += static_cast<int>(objects.size());
        // A second call in the same frame and quad has nothing to do.
        EXPECT_FALSE(cache.isStale(world.getFrameCount(), quad));
    }
    // Guards against seven comparisons of empty lists, which would all pass.
    EXPECT_GT(listedUnits, 0);
    EXPECT_GT(listedObjects, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, VisibleAreaShippedMap,
                         ::testing::Values(ShippedMap{"twin_fords", 2, 150}, ShippedMap{"four_meres", 4, 250},
                                           ShippedMap{"eight_hollows", 8, 250}),
                         [](const ::testing::TestParamInfo<ShippedMap> &info) {
                             // The map name becomes the test's suffix, so it must be unique and
                             // use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
