// The editor's program: pixels to cells, zoom and pan, strokes with their
// undo points, the limits of the undo and redo stacks, and the operations
// that empty them.

#include "program/program.h"

#include <gtest/gtest.h>

#include <string>

#include "map/map_preview.h"
#include "runtime_error_text.h"
#include "temp_dir.h"

using MapEditor::Program;
using Shared::Map::MapPreview;

namespace {

class ProgramTest : public testing::Test {
protected:
    // Cell (cx, cy) as a canvas pixel at the start view (cell size 5).
    static int px(int cell) { return cell * 5 + 2; }
    // The map is fetched from the program at each use, so no test holds a reference across a
    // resize, a new map or a load.
    MapPreview &map() { return *program.getMap(); }

    // gtest builds a new fixture for each test, so the view, the map and both stacks start fresh.
    Program program{640, 480, "Mira"};
};

}  // namespace

TEST_F(ProgramTest, StartsWithANewMapOfEightPlacedPlayersByThePlayer) {
    EXPECT_EQ(128, map().getW());
    EXPECT_EQ(8, map().getMaxFactions());
    EXPECT_EQ("Mira", map().getAuthor());
    // A sum of 0 would mean that player 0 had been left in the corner (0, 0).
    EXPECT_NE(0, map().getStartLocationX(0) + map().getStartLocationY(0));
    EXPECT_FALSE(program.undo());
    EXPECT_FALSE(program.redo());
}

TEST_F(ProgramTest, PixelsBecomeCellsByTruncatingDivision) {
    // Division towards zero gives -4 / 5 = 0 and -5 / 5 = -1, so column 0 answers for the pixels
    // -4 to 4. Rounding down would put -4 in column -1.
    EXPECT_EQ(0, program.cellX(-4));  // less than a cell left of the map
    EXPECT_EQ(-1, program.cellX(-5));
    EXPECT_EQ(3, program.cellX(19));
    // Panning adds to the x offset but subtracts from the y offset. Pixel 14 is then column (14 -
    // 10) / 5 = 0 and row (14 - 7) / 5 = 1.
    program.panBy(10, 7);
    EXPECT_EQ(10, program.getOffsetX());
    EXPECT_EQ(-7, program.getOffsetY());
    EXPECT_EQ(0, program.cellX(14));
    EXPECT_EQ(1, program.cellY(14));
    map().setResource(2, 3, 4);
    // Pixel (22, 24) is cell (12 / 5, 17 / 5) = (2, 3) after the pan, the cell set just above.
    EXPECT_EQ(4, program.resourceAt(10 + 12, 15 + 7 + 2));
    // A pixel outside the map must read as 0 instead of reaching into the cells.
    EXPECT_EQ(0, program.objectAt(-100, -100));
}

TEST_F(ProgramTest, ZoomKeepsTheCellSizeAtTwoOrMoreAndTheMapCentred) {
    // The cell size stops at 2, so the real change is -3, not -10. The map of 128 cells shrinks by
    // 384 pixels, and half of that, 192, goes to each offset: +192 in x and -192 in y, whose sign
    // runs the other way as in panning.
    program.zoomBy(-10);
    EXPECT_EQ(2, program.getCellSize());
    EXPECT_EQ((-3 * 128) / -2, program.getOffsetX());
    EXPECT_EQ((-3 * 128) / 2, program.getOffsetY());
    // At the smallest size a further step out must change nothing, and the next step in must lead
    // straight to 3.
    program.zoomBy(-1);
    EXPECT_EQ(2, program.getCellSize());
    program.zoomBy(1);
    EXPECT_EQ(3, program.getCellSize());
    program.resetView();
    EXPECT_EQ(5, program.getCellSize());
    EXPECT_EQ(0, program.getOffsetX());
}

TEST_F(ProgramTest, UndoAndRedoWalkAStrokeBackAndForth) {
    // The point is pushed before the stroke because it keeps the state that undo returns to.
    program.pushUndoPoint(MapEditor::ctHeight);
    program.takeReferenceHeight(px(10), px(10));
    program.paintHeight(px(10), px(10), 5, 3);
    // The sum is in whole numbers: 2 * 5 / 3 is 3, so the centre of the brush gets 10 + 3 + 1 =
    // 14.
    EXPECT_EQ(14.0f, map().getHeight(10, 10));  // 10 + (3 - 0 - 1) * 5 / 3 + 1
    EXPECT_TRUE(program.undo());
    EXPECT_EQ(10.0f, map().getHeight(10, 10));
    EXPECT_TRUE(program.redo());
    EXPECT_EQ(14.0f, map().getHeight(10, 10));
    // One undo allows one redo; a second finds the stack empty.
    EXPECT_FALSE(program.redo());

    // A new stroke empties the redo stack.
    EXPECT_TRUE(program.undo());
    // The undo just above left a step to redo. If the new stroke kept it, a redo would bring back
    // a state from before that stroke.
    program.pushUndoPoint(MapEditor::ctSurface);
    program.paintSurface(px(3), px(3), 4, 1);
    EXPECT_FALSE(program.redo());
}

TEST_F(ProgramTest, ObjectPointsRestoreObjectsAndResourcesTogether) {
    map().setObject(4, 4, 5);
    map().setResource(6, 6, 2);
    // The point is taken for resources, yet an object stroke follows under it as well. Undo must
    // bring back both layers in both cells, which is why each cell starts with something in one
    // layer and nothing in the other.
    program.pushUndoPoint(MapEditor::ctResource);
    program.paintResource(px(4), px(4), 3, 1, true);
    program.paintObject(px(6), px(6), 9, 1, true);
    EXPECT_TRUE(program.undo());
    EXPECT_EQ(5, map().getObject(4, 4));
    EXPECT_EQ(0, map().getResource(4, 4));
    EXPECT_EQ(0, map().getObject(6, 6));
    EXPECT_EQ(2, map().getResource(6, 6));
}

TEST_F(ProgramTest, HundredPointsAtMostAndTheOldestGoFirst) {
    map().setReferenceHeight(0);
    for (int stroke = 1; stroke <= 101; ++stroke) {
        // The point of stroke n holds the height left by stroke n - 1. The 101st push drops the
        // point of stroke 1, so the oldest one left is that of stroke 2, which holds 1.0.
        program.pushUndoPoint(MapEditor::ctHeight);
        map().setHeight(0, 0, static_cast<float>(stroke));
    }
    EXPECT_EQ(100u, program.undoPoints());
    int undone = 0;
    while (program.undo()) {
        ++undone;
    }
    EXPECT_EQ(100, undone);
    EXPECT_EQ(1.0f, map().getHeight(0, 0));  // the state after the first stroke
}

TEST_F(ProgramTest, StartLocationStrokesAreNotUndoable) {
    program.pushUndoPoint(MapEditor::ctHeight);
    map().setHeight(1, 1, 3.0f);
    // This push must add no point. The count stays at 1, and the undo below goes back to the
    // height stroke, past the start location.
    program.pushUndoPoint(MapEditor::ctStartLocation);
    program.placeStartLocation(px(40), px(41), 2);
    EXPECT_EQ(40, map().getStartLocationX(2));
    EXPECT_EQ(41, map().getStartLocationY(2));
    EXPECT_EQ(1u, program.undoPoints());
    EXPECT_TRUE(program.undo());
    EXPECT_EQ(10.0f, map().getHeight(1, 1));
    EXPECT_EQ(40, map().getStartLocationX(2));
}

TEST_F(ProgramTest, WholeMapUndoRestoresCellsButNotStartLocations) {
    map().setHeight(3, 90, 17.0f);
    map().setStartLocation(5, 100, 0);
    program.pushUndoPoint(MapEditor::ctAll);
    // Even a point for the whole map leaves out start locations. The flip turns (5, 100) into
    // (100, 5), and after the undo it still stands there while the heights are back.
    program.flipDiagonal();
    EXPECT_EQ(17.0f, map().getHeight(90, 3));
    EXPECT_TRUE(program.undo());
    EXPECT_EQ(17.0f, map().getHeight(3, 90));
    EXPECT_EQ(10.0f, map().getHeight(90, 3));
    EXPECT_EQ(100, map().getStartLocationX(0));
    EXPECT_EQ(5, map().getStartLocationY(0));
}

TEST_F(ProgramTest, ResizeAndNewEmptyTheStacksEvenWhenTheyRefuseTheirValues) {
    program.pushUndoPoint(MapEditor::ctHeight);
    program.resize(64, 64);
    EXPECT_FALSE(program.undo());
    EXPECT_EQ(64, map().getW());

    program.pushUndoPoint(MapEditor::ctAll);
    // A height of 25 is refused and the 64 x 64 map stays, but the point pushed just before is
    // gone all the same.
    EXPECT_EQ("Height must be in the range 0-20", ZorvanTest::errorOf([&] { program.newMap(32, 32, 25, 1); }));
    EXPECT_EQ(64, map().getW());
    EXPECT_FALSE(program.undo());
}

TEST_F(ProgramTest, AFailedOpenKeepsTheMapAndItsHistory) {
    const ZorvanTest::TempDir temp;
    map().setHeight(2, 2, 4.0f);
    program.pushUndoPoint(MapEditor::ctHeight);
    // The point holds 4.0 and the map 6.0, so the checks after the failed load can tell a kept map
    // from a kept history.
    map().setHeight(2, 2, 6.0f);
    const std::string broken = temp.write("broken.qvm", std::string(100, 'x'));
    EXPECT_THROW(program.loadMap(broken), std::exception);
    EXPECT_EQ(6.0f, map().getHeight(2, 2));
    EXPECT_TRUE(program.undo());
    EXPECT_EQ(4.0f, map().getHeight(2, 2));

    // Something must be on the stack here, or the last check would pass even if a successful load
    // did not empty it.
    program.pushUndoPoint(MapEditor::ctHeight);
    program.saveMap(temp.file("good.qvm"));
    program.loadMap(temp.file("good.qvm"));
    EXPECT_FALSE(program.undo());
}

TEST_F(ProgramTest, TextSettersReportWhetherTheTextChanged) {
    const ZorvanTest::TempDir temp;
    program.saveMap(temp.file("saved.qvm"));  // clears the changed mark
    EXPECT_FALSE(map().getHasChanged());
    // Setting the text the map already has must report no change and leave the changed mark clear.
    EXPECT_FALSE(program.setAuthor("Mira"));
    EXPECT_FALSE(map().getHasChanged());
    EXPECT_TRUE(program.setTitle("Fords"));
    EXPECT_TRUE(map().getHasChanged());
    EXPECT_EQ("Fords", map().getTitle());
}

#ifndef __SANITIZE_ADDRESS__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The limit on address space applies to a whole process, so it is set in a forked child and the
// other tests keep their memory. AddressSanitizer reserves huge ranges of address space for
// itself, which does not go with such a limit.
TEST(ProgramMemoryTest, AnUndoPointWithoutMemoryIsDroppedAndTheEditGoesOn) {
    // In a child whose address space cannot grow by the 16 MiB a whole-map
    // point of the largest map takes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Program program(640, 480, "");
        // The large map is made before the limit is set. It has 1,048,576 cells, and at 16 MiB a
        // point takes 16 bytes for each.
        program.newMap(1024, 1024, 10, 1);
        rlimit current{};
        getrlimit(RLIMIT_AS, &current);
        long pages = 0;
        // The first number in statm is the process's whole address space in pages, the quantity
        // RLIMIT_AS bounds.
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        // The 4 MiB to spare let small allocations go on while one of 16 MiB cannot fit. The hard
        // limit is passed back as it was.
        rlimit limit{used + 4 * 1024 * 1024, current.rlim_max};
        setrlimit(RLIMIT_AS, &limit);
        const bool kept = program.pushUndoPoint(MapEditor::ctAll);
        program.getMap()->setHeight(0, 0, 3.0f);
        // The exit status carries three results at once: the push reported no point, undo finds
        // none, and the edit reached the map. _exit ends the child here, so it does not return
        // into gtest and run the remaining tests a second time.
        _exit(!kept && !program.undo() && program.getMap()->getHeight(0, 0) == 3.0f ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // WIFEXITED is false when a signal ended the child, and WEXITSTATUS has a meaning only when it
    // is true, hence the ASSERT first.
    ASSERT_TRUE(WIFEXITED(status)) << "the editor ended on the failed allocation";
    EXPECT_EQ(0, WEXITSTATUS(status));
}
#endif
