/*
 * Rearranges a map in place, cell by cell through copyCell or swapCells, and then moves the start
 * locations to match. In copyCell the first coordinate pair is the target and the second the
 * source. The copies hand mirrorStartLocations a test for the target part, one for the source part
 * and a function giving a location's image, which have to fit the cell loop above them; the shifts
 * use shiftStartLocations. Loop directions matter, because source and target share one map.
 */
#include "program/whole_map_operations.h"

#include <algorithm>

#include "map/map_preview.h"

using Shared::Map::MapPreview;

namespace MapEditor { namespace WholeMapOperations {

namespace {

struct Position {
    int x;
    int y;
};

bool isPlaced(const MapPreview &map, int player) {
    return map.getStartLocationX(player) != 0 || map.getStartLocationY(player) != 0;
}

// Unplaces every start location in the destination part, then gives each
// placed one of the source part its image in the first free entry.
template <typename InDestination, typename InSource, typename Image>
void mirrorStartLocations(MapPreview &map, InDestination inDestination, InSource inSource, Image image) {
    const int players = map.getMaxFactions();
    // Entries in the target part are freed before any image is placed, so their slots can be
    // reused and no old location stays beside an image.
    for (int player = 0; player < players; ++player) {
        if (inDestination(map.getStartLocationX(player), map.getStartLocationY(player))) {
            map.setStartLocation(0, 0, player);
        }
    }
    for (int player = 0; player < players; ++player) {
        const int x = map.getStartLocationX(player);
        const int y = map.getStartLocationY(player);
        // An unplaced entry reads (0, 0), which would pass a source test such as x < w / 2, so
        // isPlaced rules it out.
        if (!isPlaced(map, player) || !inSource(x, y)) {
            continue;
        }
        for (int free = 0; free < players; ++free) {
            if (!isPlaced(map, free)) {
                const Position target = image(x, y);
                map.setStartLocation(target.x, target.y, free);
                // One image takes one entry; when no entry is free, the location gets no image.
                break;
            }
        }
    }
}

void shiftStartLocations(MapPreview &map, int dx, int dy) {
    for (int player = 0; player < map.getMaxFactions(); ++player) {
        if (isPlaced(map, player)) {
            // Ignored when the new cell lies outside the map.
            map.setStartLocation(map.getStartLocationX(player) + dx, map.getStartLocationY(player) + dy, player);
        }
    }
}

}  // namespace

void flipDiagonal(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    for (int x = 0; x < w; ++x) {
        // y starts at x so that a pair is swapped once: (2, 5) and (5, 2) change places at x = 2,
        // and a second swap at x = 5 would undo it.
        for (int y = x; y < h; ++y) {
            map.swapCells(x, y, y, x);
        }
    }
    for (int player = 0; player < map.getMaxFactions(); ++player) {
        if (isPlaced(map, player)) {
            map.setStartLocation(map.getStartLocationY(player), map.getStartLocationX(player), player);
        }
    }
}

void copyLeftToRight(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    // Half the width, rounded down: with w = 5, columns 0 and 1 go to 4 and 3, and the cells of
    // column 2 stay.
    for (int x = 0; x < w / 2; ++x) {
        for (int y = 0; y < h; ++y) {
            map.copyCell(w - 1 - x, y, x, y);
        }
    }
    mirrorStartLocations(
        map, [w](int x, int) { return x >= w / 2; }, [w](int x, int) { return x < w / 2; },
        [w](int x, int y) { return Position{w - 1 - x, y}; });
}

void copyTopToBottom(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h / 2; ++y) {
            map.copyCell(x, h - 1 - y, x, y);
        }
    }
    mirrorStartLocations(
        map, [h](int, int y) { return y >= h / 2; }, [h](int, int y) { return y < h / 2; },
        [h](int x, int y) { return Position{x, h - 1 - y}; });
}

void copyBottomLeftToTopRight(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    if (w == h) {
        for (int i = 0; i < w - 1; ++i) {
            for (int j = i + 1; j < h; ++j) {
                map.copyCell(j, i, i, j);
            }
        }
    } else if (h < w) {
        // A wide map is taken in blocks of n columns. With 128 x 64, n is 2, and i = 1, j = 3, k =
        // 1 copies cell (3, 3) to (7, 1).
        const int n = w / h;
        const int m = w / n;
        for (int i = 0; i < m - 1; ++i) {
            for (int j = i + 1; j < h; ++j) {
                for (int k = 0; k < n; ++k) {
                    map.copyCell(n * j + k, i, n * i + k, j);
                }
            }
        }
    } else {
        const int n = h / w;
        const int m = h / n;
        for (int i = 0; i < w - 1; ++i) {
            // j also stays below w because it is the target column: 64 x 96 gives n = 1 and m =
            // 96, more than the 64 columns there are.
            for (int j = i + 1; j < m && j < w; ++j) {
                for (int k = 0; k < n; ++k) {
                    map.copyCell(j, n * i + k, i, n * j + k);
                }
            }
        }
    }
    // Multiplying before dividing keeps the ratio: on 128 x 64, (10, 20) goes to (40, 5), while h
    // / w alone would be 0.
    mirrorStartLocations(
        map, [](int x, int y) { return x > y; }, [](int x, int y) { return x < y; },
        [w, h](int x, int y) { return Position{y * w / h, x * h / w}; });
}

void rotateLeftToRight(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    for (int x = 0; x < w / 2; ++x) {
        for (int y = 0; y < h; ++y) {
            map.copyCell(w - 1 - x, h - 1 - y, x, y);
        }
    }
    mirrorStartLocations(
        map, [w](int x, int) { return x >= w / 2; }, [w](int x, int) { return x < w / 2; },
        [w, h](int x, int y) { return Position{w - 1 - x, h - 1 - y}; });
}

void rotateTopToBottom(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h / 2; ++y) {
            map.copyCell(w - 1 - x, h - 1 - y, x, y);
        }
    }
    mirrorStartLocations(
        map, [h](int, int y) { return y >= h / 2; }, [h](int, int y) { return y < h / 2; },
        [w, h](int x, int y) { return Position{w - 1 - x, h - 1 - y}; });
}

void rotateBottomLeftToTopRight(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    // The diagonal's slope in whole columns per row; at least 1, since 64 / 96 gives 0 and the
    // loop below would then cover whole rows.
    const int sx = std::max(w / h, 1);
    const int sy = h / w;
    if (sy >= 2) {
        for (int i = 0; i < w; ++i) {
            // t ends where the target row reaches 0: with 64 x 128 and i = 1, rows 2 to 127 of
            // column 1 fill rows 125 to 0 of column 62.
            for (int t = 0; t <= h - 1 - sy * i; ++t) {
                map.copyCell(w - 1 - i, h - 1 - sy * i - t, i, sy * i + t);
            }
        }
    } else {
        for (int y = 0; y < h - 1; ++y) {
            for (int x = sx * y; x < w; ++x) {
                map.copyCell(x, y, w - 1 - x, h - 1 - y);
            }
        }
    }
    mirrorStartLocations(
        map, [](int x, int y) { return x > y; }, [](int x, int y) { return x < y; },
        [w, h](int x, int y) { return Position{w - 1 - x, h - 1 - y}; });
}

void rotateTopLeftCornerToTopRight(MapPreview &map) {
    const int w = map.getW();
    const int h = map.getH();
    if (w == h) {
        for (int x = 0; x < w / 2; ++x) {
            for (int y = 0; y < h / 2; ++y) {
                // A quarter turn clockwise: on 64 x 64, (3, 10) goes to (53, 3).
                map.copyCell(w - 1 - y, x, x, y);
            }
        }
    } else if (h < w) {
        const int n = w / h;
        const int m = w / n;
        for (int i = 0; i < m / 2; ++i) {
            for (int j = 0; j < h / 2; ++j) {
                for (int k = 0; k < n; ++k) {
                    map.copyCell(w - 1 - n * j - k, i, n * i + k, j);
                }
            }
        }
    } else {
        const int n = h / w;
        const int m = h / n;
        for (int i = 0; i < w / 2; ++i) {
            for (int j = 0; j < m / 2; ++j) {
                for (int k = 0; k < n; ++k) {
                    map.copyCell(w - 1 - j, n * i + k, i, n * j + k);
                }
            }
        }
    }
    mirrorStartLocations(
        map, [w, h](int x, int y) { return x >= w / 2 && y < h / 2; },
        [w, h](int x, int y) { return x < w / 2 && y < h / 2; },
        [w, h](int x, int y) { return Position{w - 1 - y * w / h, x * h / w}; });
}

void shiftLeft(MapPreview &map) {
    // Ascending, so column x + 1 is read before it is overwritten; the last column keeps its cells
    // and ends up doubled.
    for (int x = 0; x < map.getW() - 1; ++x) {
        for (int y = 0; y < map.getH(); ++y) {
            map.copyCell(x, y, x + 1, y);
        }
    }
    shiftStartLocations(map, -1, 0);
}

void shiftRight(MapPreview &map) {
    // Descending, because ascending would spread column 0 over the whole map.
    for (int x = map.getW() - 1; x >= 1; --x) {
        for (int y = 0; y < map.getH(); ++y) {
            map.copyCell(x, y, x - 1, y);
        }
    }
    shiftStartLocations(map, 1, 0);
}

void shiftUp(MapPreview &map) {
    for (int x = 0; x < map.getW(); ++x) {
        for (int y = 0; y < map.getH() - 1; ++y) {
            map.copyCell(x, y, x, y + 1);
        }
    }
    shiftStartLocations(map, 0, -1);
}

void shiftDown(MapPreview &map) {
    for (int x = 0; x < map.getW(); ++x) {
        // Bottom row first; from the top, row 0 would be copied into all the others.
        for (int y = map.getH() - 1; y >= 1; --y) {
            map.copyCell(x, y, x, y - 1);
        }
    }
    shiftStartLocations(map, 0, 1);
}

}}  // namespace MapEditor::WholeMapOperations
