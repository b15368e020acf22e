// A map written by the map editor's writer loads in the game cell for cell:
// heights, surfaces, objects, resources and start locations; a match starts
// on one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "map/map_preview.h"
#include "temp_dir.h"
#include "type_instances/object.h"
#include "types/resource_type.h"
#include "world/map.h"
#include "world/tileset.h"
#include "settings_match.h"
#include "../global/test_game_config.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2i;
using Shared::Graphics::Vec3f;
using Shared::Map::MapPreview;

// Compares the loaded map with the editor's own getters, so the expected values follow whatever
// the brushes did. The conversions between the two sides are spelled out in the assertions.
TEST(EditorWrittenMapTest, TheGameLoadsAMapTheEditorWroteCellForCell) {
    MapPreview edited;
    edited.resetGrid(32, 16, 8.0f, 1);
    edited.resetStartLocations(2);
    edited.setStartLocation(4, 5, 0);
    edited.setStartLocation(27, 10, 1);
    edited.setReferenceHeight(8);
    edited.brushHeight(10, 8, 4, 3);
    edited.brushSurface(20, 4, 3, 2);
    edited.brushObject(25, 12, 2, 1, true);
    edited.brushResource(6, 12, 1, 1, true);
    edited.setAdvanced(4, 3, 0, 0);
    edited.setTitle("Editor fords");
    // The folder must outlive map.load, as the map is read back from the file written into it.
    const ZorvanTest::TempDir temp;
    const std::string path = temp.file("editor_fords.qvm");
    edited.writeMapFile(path);

    const ZorvanTest::DemoContent &content = ZorvanTest::demoContentHeadless();
    Map map;
    map.load(path, content.techTree.get(), content.tileset.get());
    EXPECT_EQ("Editor fords", map.getTitle());
    ASSERT_EQ(32, map.getSurfaceW());
    ASSERT_EQ(16, map.getSurfaceH());
    ASSERT_EQ(2, map.getMaxPlayers());
    // Start locations double on loading, because a surface cell spans two map cells each way: (4,
    // 5) becomes (8, 10) and (27, 10) becomes (54, 20).
    EXPECT_EQ(Vec2i(8, 10), map.getStartLocation(0));
    EXPECT_EQ(Vec2i(54, 20), map.getStartLocation(1));
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 16; ++y) {
            // Adds the cell's coordinates to a failure message. The ASSERT forms stop at the first
            // bad cell instead of reporting up to 512 of them.
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const SurfaceCell *cell = map.getSurfaceCell(x, y);
            // Editor heights are divided by four, so the reference height 8 becomes 2.0.
            ASSERT_EQ(Vec3f(2.0f * x, edited.getHeight(x, y) / 4.0f, 2.0f * y), cell->getVertex());
            // The editor counts surfaces from 1 and the game from 0. Objects shift by one in the
            // same way below, since 0 means no object there.
            ASSERT_EQ(edited.getSurface(x, y) - 1, cell->getSurfaceType());
            const Object *object = cell->getObject();
            if (edited.getObject(x, y) == 0 && edited.getResource(x, y) == 0) {
                ASSERT_EQ(nullptr, object);
            } else if (edited.getObject(x, y) != 0) {
                ASSERT_NE(nullptr, object);
                ASSERT_EQ(content.tileset->getObjectType(edited.getObject(x, y) - 1), object->getType());
            } else {
                // A resource also arrives as an Object, told apart by its non-null getResource.
                // Its type is not compared.
                ASSERT_NE(nullptr, object);
                ASSERT_NE(nullptr, object->getResource());
            }
        }
    }
    // A fixed number, independent of the editor's getter used in the loop. The division is an
    // integer one: 8 / 3 gives 2, so 8 + 2 + 1 = 11.
    EXPECT_EQ(11.0f / 4.0f, map.getSurfaceCell(10, 8)->getVertex().y);  // 8 + 2 * 4 / 3 + 1
}

TEST(EditorWrittenMapTest, AMatchStartsOnAMapTheEditorMadeSymmetric) {
    // The shipped map, mirrored left to right the way the editor's command
    // does it, two more start locations and a hill, saved as a new map.
    MapPreview edited;
    edited.readMapFile(ZorvanTest::demoDataRoot() + "maps/twin_fords.qvm");
    edited.setReferenceHeight(10);
    edited.brushHeight(12, 40, 3, 4);
    edited.flipY();
    const ZorvanTest::TempDir temp;
    const std::string path = temp.file("fords_flipped.qvm");
    edited.writeMapFile(path);

    ZorvanTest::setUpDemoContentGame();
    ZorvanTest::testGameConfig().setString("DayTime", "1000", true);
    ZorvanTest::testGameConfig().setInt("AiLog", 0, true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        ZorvanTest::testGameConfig().setString(key, "80", true);
    }
    ZorvanTest::SettingsMatch match;
    ZorvanTest::SettingsMatch::Setup setup;
    setup.techFolders = {ZorvanTest::demoDataRoot() + "techs"};
    setup.tech = "emberfield";
    setup.factionTypes = {"highguard", "marshfolk"};
    setup.tilesetFolders = {ZorvanTest::demoDataRoot() + "tilesets"};
    setup.tileset = "fenland";
    setup.tilesetInSettings = true;
    setup.mapPath = path;
    setup.mapName = "fords_flipped";
    setup.slots = ZorvanTest::SettingsMatch::slotsInTurn(2, "highguard", "marshfolk", 2);
    {
        // The headless guard covers only the start of the match and is gone before the frames
        // below are run.
        ZorvanTest::HeadlessFor headless(true);
        match.startFromSettings(setup);
    }
    ASSERT_EQ(2, match.world->getFactionCount());
    for (int f = 0; f < 2; ++f) {
        const Zorvan::Game::Faction *faction = match.world->getFaction(f);
        ASSERT_GT(faction->getUnitCount(), 0) << f;
        const Vec2i start = match.world->getMap()->getStartLocation(faction->getStartLocationIndex());
        // The position is looked up through the faction's own index but compared with location f,
        // so this also checks that faction f was given start location f.
        EXPECT_EQ(Vec2i(2 * edited.getStartLocationX(f), 2 * edited.getStartLocationY(f)), start);
        const Vec2i unitPos = faction->getUnit(0)->getPos();
        // Units stand around the start, not on it, so the sum of both axis distances may reach 40
        // cells. Offsets of 15 and 15 pass with 30, while 25 and 16 fail with 41.
        EXPECT_LE(std::abs(unitPos.x - start.x) + std::abs(unitPos.y - start.y), 40) << f;
    }
    // The match runs: two seconds of world frames.
    const int startFrame = match.world->getFrameCount();
    // Eighty frames for two seconds means 40 updates a second, and one update must advance the
    // frame count by exactly one.
    for (int frame = 0; frame < 80; ++frame) {
        match.world->update();
    }
    EXPECT_EQ(startFrame + 80, match.world->getFrameCount());
    EXPECT_GT(match.world->getFaction(1)->getUnitCount(), 0);
}
