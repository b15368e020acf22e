/*
 * Scans the quad's bounding box in lattice steps, row by row, and stops at each position that lies
 * strictly inside all four edges. The position is the whole state of the walk, so next resumes
 * where it stopped.
 */
#include "world/quad_cell_iterator.h"

#include <algorithm>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

// Negative when the point lies strictly to the inner side of the edge a -> b.
int edgeSide(const Vec2i &a, const Vec2i &b, const Vec2i &point) {
    // A cross product. For the edge (0,0) to (0,4) and the point (1,1) it is 0 * 1 - 4 * 1 = -4,
    // so inside.
    return (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
}

}  // namespace

QuadCellIterator::QuadCellIterator(const Map *gameMap, const Quad2i &cellQuad, int latticeStep)
    : map(gameMap), quad(cellQuad), step(latticeStep) {
    if (step <= 0) {
        throw Shared::Platform::talvor_runtime_error("QuadCellIterator step must be positive, step = " +
                                                     std::to_string(step));
    }
    const Vec2i *p = quad.p;
    minX = std::min(p[0].x, p[1].x);
    minY = std::min(p[0].y, p[2].y);
    maxX = std::max(p[2].x, p[3].x);
    maxY = std::max(p[1].y, p[3].y);
    // One step before the first candidate, as next moves first: minX 10 and step 4 give 8, then
    // 12.
    pos = Vec2i(minX - ((minX - 1) % step) - 1, minY - (minY % step));
}

bool QuadCellIterator::isInsideQuad() const {
    const Vec2i *p = quad.p;
    // The box test rejects distant positions cheaply.
    if (pos.x < std::min(p[0].x, p[1].x) || pos.x >= std::max(p[2].x, p[3].x) ||
        pos.y < std::min(p[0].y, p[2].y) || pos.y >= std::max(p[1].y, p[3].y)) {
        return false;
    }
    return edgeSide(p[0], p[1], pos) < 0 && edgeSide(p[1], p[3], pos) < 0 && edgeSide(p[3], p[2], pos) < 0 &&
           edgeSide(p[2], p[0], pos) < 0;
}

bool QuadCellIterator::next() {
    for (;;) {
        pos.x += step;
        if (pos.x > maxX) {
            pos.x = minX - (minX % step);
            pos.y += step;
        }
        if (pos.y > maxY) {
            return false;
        }
        if (isInsideQuad()) {
            return true;
        }
    }
}

}}  // namespace Zorvan::Game
