// The match's debug text from the values the match gathers for it.

#include "game/console/debug_info_text.h"

#include <gtest/gtest.h>

using namespace Zorvan::Game;
using Shared::Graphics::Vec2i;

namespace {

// Checks the match's debug text by building it from one set of values and comparing either the
// whole string or fragments of it. The tests start from the same base values and change just the
// fields their case is about. The map passed along is written by the builder: it takes one line
// per faction, keyed by the faction's position in the list, and the caller keeps it after the
// call.
DebugInfoValues someValues() {
    DebugInfoValues values;
    values.mouseX = 512;
    values.mouseY = 300;
    values.mouseCellPos = Vec2i(20, 31);
    values.surfaceSize = Vec2i(32, 32);
    values.pointerCellPos = Vec2i(21, 30);
    values.cameraPos = Shared::Graphics::Vec3f(10.5f, 20.25f, -3.25f);
    values.renderFps = 60;
    values.renderFpsAverage = 58;
    values.updateFps = 40;
    values.updateFpsAverage = 39;
    values.timeOfDay = 13.5f;
    // 3600 frames at 40 a second are 90 seconds, or 1.5 minutes, which the text shows in brackets
    // after the time of day: 13.50 [1.50].
    values.framesToCalculatePlaytime = 40 * 90;
    values.unitRangeCellsReport = "units 3";
    values.exploredCellsReport = "explored 4";
    values.fowAlphaCellsReport = "alpha 5";
    values.mapName = "twin_fords";
    values.tilesetName = "fenland";
    values.techTreeName = "emberfield";
    values.triangleCount = 1200;
    values.vertexCount = 3600;
    values.frameCount = 777;
    // Walking around the square visits p0, p1, p3, p2, not the index order. The area line carries
    // a sign that depends on this order; these 10 by 10 corners give 100.00.
    values.visibleQuad.p[0] = Vec2i(0, 0);
    values.visibleQuad.p[1] = Vec2i(0, 10);
    values.visibleQuad.p[2] = Vec2i(10, 0);
    values.visibleQuad.p[3] = Vec2i(10, 10);
    values.visibleUnitCount = 4;
    values.visibleObjectCount = 9;
    values.totalUnitCount = 17;
    values.colorPickListSize = 23;
    return values;
}

TEST(DebugInfoTextTest, AWindowedMatchShowsEveryLineInOrder) {
    std::map<int, std::string> factions;
    EXPECT_EQ(buildDebugInfoText(someValues(), factions),
              "MouseXY: 512,300\n"
              "MouseXY cell coords: 20,31\n"
              "PosObjWord: 21,30\n"
              "Render FPS: 60[58]\n"
              "Update FPS: 40[39]\n"
              "GameCamera pos: 10.50,20.25,-3.25\n"
              "Time: 13.50 [1.50]\n"
              "UnitRangeCellsLookupItemCache: units 3\n"
              "ExploredCellsLookupItemCache: explored 4\n"
              "FowAlphaCellsLookupItemCache: alpha 5\n"
              "Selection type: color\n"
              "Color picking used color list size: 23\n"
              "Map: twin_fords\nTileset: fenland\nTechtree: emberfield\n"
              "Triangle count: 1200\nVertex count: 3600\n"
              "Frame count:777\n"
              "Visible quad:        (0,0) (0,10) (10,0) (10,10) \n"
              "Visible quad area:        100.00\n"
              "Visible unit count: 4 total: 17\n"
              "Visible object count: 9\n");
}

TEST(DebugInfoTextTest, AHeadlessHostShowsNoPointerCameraOrRenderer) {
    DebugInfoValues values = someValues();
    values.headless = true;
    values.logWriterRunning = true;
    values.logLinesWaiting = 12;
    std::map<int, std::string> factions;
    const std::string text = buildDebugInfoText(values, factions);
    // rfind with position 0 can match only at the very start, so this also proves that nothing
    // precedes the frame rates.
    EXPECT_EQ(text.rfind("Render FPS: ", 0), 0u) << text;
    EXPECT_NE(text.find("Log buffer count: 12\n"), std::string::npos);
    // The newline in front pins this to the start of a line; in a windowed match the total follows
    // the visible count instead.
    EXPECT_NE(text.find("\nTotal unit count: 17\n"), std::string::npos);
    for (const char *absent : {"Mouse", "PosObjWord", "GameCamera", "Triangle", "Vertex", "Visible"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
}

TEST(DebugInfoTextTest, LinesThatDependOnTheirValues) {
    std::map<int, std::string> factions;
    DebugInfoValues outside = someValues();
    // With a surface of 32 by 32 the cells run to 63 on each axis, two per surface cell. A 64 on
    // either axis or a negative x drops the line.
    for (const Vec2i &cell : {Vec2i(64, 3), Vec2i(3, 64), Vec2i(-2, 3)}) {
        outside.mouseCellPos = cell;
        EXPECT_EQ(buildDebugInfoText(outside, factions).find("MouseXY cell coords: "), std::string::npos);
    }
    outside.mouseCellPos = Vec2i(63, 63);
    EXPECT_NE(buildDebugInfoText(outside, factions).find("MouseXY cell coords: 63,63\n"), std::string::npos);

    DebugInfoValues swapped = someValues();
    // Exchanging p1 and p2 reverses the direction around the square, so the same area comes out
    // negative.
    std::swap(swapped.visibleQuad.p[1], swapped.visibleQuad.p[2]);
    EXPECT_NE(buildDebugInfoText(swapped, factions).find("Visible quad area:        -100.00\n"), std::string::npos);

    DebugInfoValues frustum = someValues();
    frustum.selectionType = "Frustum";
    const std::string text = buildDebugInfoText(frustum, factions);
    EXPECT_NE(text.find("Selection type: frustum\n"), std::string::npos);
    EXPECT_EQ(text.find("Color picking"), std::string::npos);
}

TEST(DebugInfoTextTest, EachFactionGetsItsLine) {
    DebugInfoValues values = someValues();
    // In the expected lines control 7 gets neither a label nor a multiplier, 2 reads CPU Normal
    // and 4 reads CPU Mega.
    values.factions = {{"Ruth", 7, 1.0f, "highguard", 0}, {"Computer", 2, 1.5f, "marsh_folk", 1},
                       {"Mega", 4, 2.0f, "highguard", 1}};
    // Key 1 must be overwritten and key 5, which has no faction, must stay: the builder updates
    // entries and doesn't clear the map.
    std::map<int, std::string> factions = {{1, "old"}, {5, "kept"}};
    buildDebugInfoText(values, factions);
    EXPECT_EQ(factions, (std::map<int, std::string>{{0, "Ruth [Highguard team: 0]"},
                                                    {1, "Computer CPU Normal[1.5] [Marsh Folk team: 1]"},
                                                    {2, "Mega CPU Mega[2.0] [Highguard team: 1]"},
                                                    {5, "kept"}}));
}

}  // namespace
