// The undo stack's bounds: points and bytes, the oldest dropped first, and a
// point larger than the whole byte bound refused.

#include "program/undo_stack.h"

#include <gtest/gtest.h>

#include "map/map_preview.h"

using MapEditor::UndoPoint;
using MapEditor::UndoStack;
using Shared::Map::MapPreview;

namespace {

UndoPoint heightPoint(const MapPreview &map) {
    UndoPoint point;
    point.capture(map, MapEditor::ctHeight);
    return point;
}

}  // namespace

TEST(UndoStackTest, AWholeMapPointOfTheLargestMapHoldsSixteenMebibytes) {
    MapPreview map;
    map.resetGrid(1024, 1024, 10.0f, 1);
    UndoPoint point;
    point.capture(map, MapEditor::ctAll);
    EXPECT_EQ(16u * 1024u * 1024u, point.byteSize());
    point.capture(map, MapEditor::ctHeight);
    EXPECT_EQ(4u * 1024u * 1024u, point.byteSize());
    // The default byte bound still keeps a hundred height points of it.
    EXPECT_GE(UndoStack::defaultMaxBytes, 100 * point.byteSize());
}

TEST(UndoStackTest, TheByteBoundDropsTheOldestPoints) {
    MapPreview map;
    map.resetGrid(16, 16, 10.0f, 1);
    const size_t pointBytes = heightPoint(map).byteSize();
    UndoStack stack(100, 3 * pointBytes);
    for (int i = 0; i < 5; ++i) {
        map.setHeight(0, 0, static_cast<float>(i));
        EXPECT_TRUE(stack.push(heightPoint(map)));
    }
    EXPECT_EQ(3u, stack.size());
    EXPECT_EQ(3 * pointBytes, stack.bytes());
    stack.newest().restore(map);
    EXPECT_EQ(4.0f, map.getHeight(0, 0));
    stack.popNewest();
    stack.popNewest();
    stack.newest().restore(map);
    EXPECT_EQ(2.0f, map.getHeight(0, 0));  // 0 and 1 were dropped

    UndoStack tiny(100, pointBytes - 1);
    EXPECT_FALSE(tiny.push(heightPoint(map)));
    EXPECT_TRUE(tiny.empty());
    stack.clear();
    EXPECT_EQ(0u, stack.bytes());
}

TEST(UndoStackTest, APointOfAnotherSizeIsNotApplied) {
    MapPreview map;
    map.resetGrid(16, 16, 10.0f, 1);
    const UndoPoint point = heightPoint(map);
    map.resize(32, 32);
    EXPECT_FALSE(point.restore(map));
}
