// A new building levels the ground under it and a cell around it to the
// height under its centre; ground with objects or other units stays.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../type_instances/live_unit_support.h"
#include "../types/unit_type_fixture.h"
#include "type_instances/object.h"
#include "types/faction_type.h"
#include "types/object_type.h"
#include "types/unit_type.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;

namespace {

// Holds a match with one faction, a walker of one cell and a house of two by two. The types are
// built from XML alone, so the test depends on no shipped content.
class MapFlattenTest : public ZorvanTest::UnitTypeFixture {
protected:
    void SetUp() override {
        UnitTypeFixture::SetUp();
        loadUnit(walker,
                 replaced(replaced(baseUnitXml(), "<size value=\"2\"/>", "<size value=\"1\"/>"), "</skills>",
                          "<skill><type value=\"move\"/><name value=\"walk\"/></skill></skills>"),
                 false, "walker", 1);
        loadUnit(house,
                 replaced(baseUnitXml(), "</skills>",
                          "<skill><type value=\"be_built\"/><name value=\"rise\"/></skill></skills>"),
                 false, "house", 2);
        faction = match.addFaction(&factionType, 0);
    }

    Map &map() { return *match.map(); }
    // Replaces only the vertex's y, as its x and z fix the cell's place on the grid.
    void setSurfaceHeight(int sx, int sy, float height) {
        SurfaceCell *cell = map().getSurfaceCell(sx, sy);
        Vec3f vertex = cell->getVertex();
        vertex.y = height;
        cell->setVertex(vertex);
    }

    ZorvanTest::LiveMatch match;
    UnitType walker;
    UnitType house;
    Faction *faction = nullptr;
};

TEST_F(MapFlattenTest, ABuildingLevelsItsGroundButNotObjectsOrOtherUnits) {
    for (int sy = 0; sy < 8; ++sy) {
        for (int sx = 0; sx < 8; ++sx) setSurfaceHeight(sx, sy, 1.0f);
    }
    // Seven decimals, so that the cut to six shows in the levelled height.
    setSurfaceHeight(2, 2, 3.1234567f);
    ObjectType rock;
    rock.init(0, 0, false, 1);
    map().getSurfaceCell(3, 1)->setObject(std::unique_ptr<Object>(new Object(&rock, Vec3f(6, 1, 2), Vec2i(6, 2))));
    match.place(1, &walker, faction, Vec2i(3, 6));
    // A house of size 2 at (4, 4): its centre (5, 5) lies on surface cell (2, 2);
    // the cells 3..6 in x and y are levelled.
    Unit *building = match.place(2, &house, faction, Vec2i(4, 4));
    map().prepareTerrain(building);

    // The centre's height cut, not rounded: rounding 3.1234567 would end in 7.
    const float level = 3.123456f;
    for (int sy = 1; sy <= 3; ++sy) {
        for (int sx = 1; sx <= 3; ++sx) {
            SCOPED_TRACE(testing::Message() << sx << "," << sy);
            // Surface cell (3, 1) holds the rock; (1, 3) is where the walker stands, as its cell
            // (3, 6) halves to that. Both must keep their height and stay unmarked.
            const bool kept = (sx == 3 && sy == 1) || (sx == 1 && sy == 3);
            EXPECT_EQ(kept ? 1.0f : level, map().getSurfaceCell(sx, sy)->getHeight());
            EXPECT_EQ(!kept, map().getSurfaceCell(sx, sy)->getCellChangedFromOriginalMapLoad());
        }
    }
    // (0, 0) and (4, 4) touch the corners of the levelled square from outside, so a range one cell
    // too wide would show here.
    EXPECT_EQ(1.0f, map().getSurfaceCell(0, 0)->getHeight());
    EXPECT_FALSE(map().getSurfaceCell(4, 4)->getCellChangedFromOriginalMapLoad());
    // The finer cells follow at once.
    EXPECT_EQ(level, map().getCell(4, 4)->getHeight());
    EXPECT_EQ(level, map().getCell(5, 5)->getHeight());
    // The normal is straight up although two diagonal neighbours still stand at 1.
    EXPECT_EQ(Vec3f(0, 1, 0), map().getSurfaceCell(2, 2)->getNormal()) << "level ground faces up";
}

}  // namespace
