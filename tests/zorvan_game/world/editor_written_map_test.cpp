// A map written by the map editor's writer loads in the game cell for cell:
// heights, surfaces, objects, resources and start locations.

#include <gtest/gtest.h>

#include <string>

#include "../../data/demo_content_fixture.h"
#include "map/map_preview.h"
#include "temp_dir.h"
#include "type_instances/object.h"
#include "types/resource_type.h"
#include "world/map.h"
#include "world/tileset.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2i;
using Shared::Graphics::Vec3f;
using Shared::Map::MapPreview;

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
    EXPECT_EQ(Vec2i(8, 10), map.getStartLocation(0));
    EXPECT_EQ(Vec2i(54, 20), map.getStartLocation(1));
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 16; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const SurfaceCell *cell = map.getSurfaceCell(x, y);
            ASSERT_EQ(Vec3f(2.0f * x, edited.getHeight(x, y) / 4.0f, 2.0f * y), cell->getVertex());
            ASSERT_EQ(edited.getSurface(x, y) - 1, cell->getSurfaceType());
            const Object *object = cell->getObject();
            if (edited.getObject(x, y) == 0 && edited.getResource(x, y) == 0) {
                ASSERT_EQ(nullptr, object);
            } else if (edited.getObject(x, y) != 0) {
                ASSERT_NE(nullptr, object);
                ASSERT_EQ(content.tileset->getObjectType(edited.getObject(x, y) - 1), object->getType());
            } else {
                ASSERT_NE(nullptr, object);
                ASSERT_NE(nullptr, object->getResource());
            }
        }
    }
    EXPECT_EQ(11.0f / 4.0f, map.getSurfaceCell(10, 8)->getVertex().y);  // 8 + 2 * 4 / 3 + 1
}
