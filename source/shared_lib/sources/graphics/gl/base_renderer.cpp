/*
 * Draws a flat, top-down picture of a map with fixed-function OpenGL. renderMap() goes over the
 * visible cells and collects coloured triangles, points and lines in three batches, then draws
 * each batch with a single call, fills first and the marks after them. Crosses for the start
 * locations come last. The colour functions turn heights and the map's surface, object, resource
 * and player numbers into colours. initMapSurface() sets the clear colour and the culling that the
 * triangles are wound for, and all drawing needs a current GL context.
 */
#include "graphics/gl/base_renderer.h"

#include <GL/glew.h>

#include <cstdlib>

#include "map/map_preview.h"

namespace Shared { namespace Graphics {

namespace {

const float maxHeight = 20.0f;

void color(const Vec3f &value) { glColor3f(value.x, value.y, value.z); }

void line(int x0, int y0, int x1, int y1) {
    glBegin(GL_LINES);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glEnd();
}

float waterTint(float v, float waterLevel, bool hideWater) {
    if (hideWater) {
        return 0.0f;
    }
    // Both terms are fractions of maxHeight. With a water level of 10 and a height of 4, v is 0.2
    // and the tint is 0.5 - 0.2 = 0.3, so deeper ground is bluer; ground at or above the water
    // gets 0.
    const float tint = waterLevel / maxHeight - v;
    return tint < 0.0f ? 0.0f : tint;
}

}  // namespace

void BaseRenderer::initMapSurface(int, int) {
    // OpenGL takes counter-clockwise faces as front by default. renderMap() winds its triangles
    // clockwise, so with culling on and without this line the cells would vanish.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
}

Vec3f BaseRenderer::surfaceColor(int surface, float height, float waterLevel, bool heightMap, bool hideWater) {
    const float v = height / maxHeight;
    const float w = waterTint(v, waterLevel, hideWater);
    if (heightMap) {
        // The height map ignores the surface: grey by height, with water adding to the blue only.
        return Vec3f(v, v, v + w);
    }
    switch (surface) {
    case 1: return Vec3f(0.0f, 0.8f * v, w);
    case 2: return Vec3f(0.4f * v, 0.6f * v, w);
    case 3: return Vec3f(0.6f * v, 0.3f * v, w);
    case 4: return Vec3f(0.7f * v, 0.7f * v, 0.7f * v + w);
    case 5: return Vec3f(0.7f * v, 0.5f * v, 0.3f * v + w);
    // An unknown surface is plain black, without the water tint the others get.
    default: return Vec3f(0.0f, 0.0f, 0.0f);
    }
}

void BaseRenderer::Batch::add(int x, int y, const Vec3f &colour) {
    // A vertex is five floats: x, y, red, green, blue. draw() relies on this layout for its
    // stride, for the colours starting at the third float and for the vertex count.
    values.insert(values.end(), {static_cast<float>(x), static_cast<float>(y), colour.x, colour.y, colour.z});
}

void BaseRenderer::Batch::draw(unsigned int mode) const {
    if (values.empty()) {
        return;
    }
    const GLsizei stride = 5 * sizeof(float);
    // OpenGL keeps only the address and reads the floats during glDrawArrays(), so values must not
    // change in between.
    glVertexPointer(2, GL_FLOAT, stride, values.data());
    glColorPointer(3, GL_FLOAT, stride, values.data() + 2);
    glDrawArrays(mode, 0, static_cast<GLsizei>(values.size() / 5));
}

Vec3f BaseRenderer::cliffColor(float height, float waterLevel, bool hideWater) {
    const float v = height / maxHeight;
    return Vec3f(0.95f * v, 0.8f * v, waterTint(v, waterLevel, hideWater));
}

bool BaseRenderer::objectColor(int object, Vec3f &value) {
    static const Vec3f colors[] = {Vec3f(0, 0, 0),       Vec3f(1, 0, 0),      Vec3f(1, 1, 1),
                                   Vec3f(0.5f, 0.5f, 1), Vec3f(0, 0, 1),      Vec3f(0.5f, 0.5f, 0.5f),
                                   Vec3f(1, 0.8f, 0.5f), Vec3f(0, 1, 1),      Vec3f(0.7f, 0.1f, 0.3f),
                                   Vec3f(0.5f, 1, 0.1f), Vec3f(1, 0.2f, 0.8f)};
    // The bounds match the eleven entries. On false, value is left untouched and the caller picks
    // a colour itself.
    if (object < 0 || object > 10) {
        return false;
    }
    value = colors[object];
    return true;
}

bool BaseRenderer::resourceColor(int resource, Vec3f &value) {
    static const Vec3f colors[] = {Vec3f(1, 1, 0), Vec3f(0.5f, 0.5f, 0.5f), Vec3f(1, 0, 0), Vec3f(0, 0, 1),
                                   Vec3f(0.5f, 0.5f, 1)};
    // Resources with a colour are numbered from 1, so resource 1 reads entry 0; renderMap() takes
    // 0 as no resource.
    if (resource < 1 || resource > 5) {
        return false;
    }
    value = colors[resource - 1];
    return true;
}

Vec3f BaseRenderer::startLocationColor(int player) {
    static const Vec3f colors[] = {Vec3f(1, 0, 0), Vec3f(0, 0, 1),    Vec3f(0, 1, 0),    Vec3f(1, 1, 0),
                                   Vec3f(1, 1, 1), Vec3f(0, 1, 0.8f), Vec3f(1, 0.5f, 0), Vec3f(1, 0.5f, 1)};
    // The mask keeps the index within the eight entries, so player 8 gets the colour of player 0
    // again.
    return colors[player & 7];
}

void BaseRenderer::renderMap(const Shared::Map::MapPreview *map, int x, int y, int clientW, int clientH,
                             int cellSize, bool grid, bool heightMap, bool hideWater, const int *highlightCell,
                             const int *highlightRadius) {
    const float waterLevel = static_cast<float>(map->getWaterLevel());
    const int s = cellSize;
    const int H = clientH;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, clientW, 0, clientH, 1, -1);
    glViewport(0, 0, clientW, clientH);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Saves the current colour, which this method changes; it is restored at the end together with
    // the modelview matrix.
    glPushAttrib(GL_CURRENT_BIT);
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    glLineWidth(1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 0, 0);

    // The batches outlive the call, so without this the cells of the previous picture would be
    // drawn again.
    fills.clear();
    points.clear();
    lines.clear();
    for (int i = 0; i < map->getH(); ++i) {
        // Row 0 is at the top of the map while y grows upwards in OpenGL. With y 0, H 100 and s
        // 10, row 0 has its bottom at 90. A row that is only partly in view is kept.
        const int bottom = y + H - (i + 1) * s;
        if (!(bottom > -s && bottom < H)) {
            continue;
        }
        for (int j = 0; j < map->getW(); ++j) {
            if (!(x + j * s > -s && x + j * s < clientW)) {
                continue;
            }
            const float height = map->getHeight(j, i);
            Vec3f cellColor = surfaceColor(map->getSurface(j, i), height, waterLevel, heightMap, hideWater);
            bool cliff = false;
            if (map->getCliffLevel() > 0 && map->isCliff(j, i)) {
                // The cliff colour replaces the surface colour, in the height map too.
                cellColor = cliffColor(height, waterLevel, hideWater);
                cliff = true;
            }
            // A cell a whole radius away along either axis is never within
            // it: the rounded distance is only worked out near the cursor.
            if (highlightCell != nullptr && highlightRadius != nullptr &&
                std::abs(j - highlightCell[0]) < *highlightRadius && std::abs(i - highlightCell[1]) < *highlightRadius &&
                Shared::Map::roundedDistance(j - highlightCell[0], i - highlightCell[1]) < *highlightRadius) {
                cellColor = cellColor + Vec3f(0.15f, 0.15f, 0.15f);
            }

            // Two clockwise triangles: the front faces of the map's culling.
            const int left = j * s, right = (j + 1) * s, top = H - i * s, low = H - (i + 1) * s;
            fills.add(left, top, cellColor);
            fills.add(right, top, cellColor);
            fills.add(left, low, cellColor);
            fills.add(left, low, cellColor);
            fills.add(right, top, cellColor);
            fills.add(right, low, cellColor);

            // The height map consists of fills alone: no points, edges or crosses.
            if (heightMap) {
                continue;
            }
            // A value without a colour of its own takes the colour drawn
            // last before it: the cell's for the point, the lower edge's for
            // the cross.
            Vec3f mark;
            const int object = map->getObject(j, i);
            // A cliff gets a point even without an object. Object 0 has an entry in the colour
            // table, so that point is black.
            if (object != 0 || cliff) {
                points.add(left + s / 2, H - s / 2 - i * s, objectColor(object, mark) ? mark : cellColor);
            }

            // Testing j and i first keeps the lookups off column and row -1. Only the left and
            // upper edges are looked at, since a cell's right and lower edges are the left and
            // upper ones of its neighbours.
            const bool leftHigher = j > 0 && map->getHeight(j - 1, i) > height;
            const bool upHigher = i > 0 && map->getHeight(j, i - 1) > height;
            const bool leftLower = j > 0 && map->getHeight(j - 1, i) < height;
            const bool upLower = i > 0 && map->getHeight(j, i - 1) < height;
            const Vec3f dark = cellColor * 0.5f;
            // Doubling can push a component above 1; OpenGL clamps it.
            const Vec3f light = cellColor * 2.0f;
            if (grid || leftHigher) {
                lines.add(left, top, dark);
                lines.add(left, low, dark);
            }
            if (grid || upHigher) {
                lines.add(left, top, dark);
                lines.add(right, top, dark);
            }
            // Added after the dark lines, so with the grid on, the light edge towards a lower
            // neighbour is drawn over the grid line at the same place.
            if (leftLower) {
                lines.add(left, top, light);
                lines.add(left, low, light);
            }
            if (upLower) {
                lines.add(left, top, light);
                lines.add(right, top, light);
            }

            const int resource = map->getResource(j, i);
            if (resource != 0) {
                const Vec3f crossColor = resourceColor(resource, mark) ? mark : light;
                lines.add(left, top, crossColor);
                lines.add(right, low, crossColor);
                lines.add(left, low, crossColor);
                lines.add(right, top, crossColor);
            }
        }
    }
    // The vertex array state is client state, which glPushAttrib() does not save, so it needs a
    // push of its own.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    fills.draw(GL_TRIANGLES);
    glPointSize(static_cast<float>(s) * 0.5f);
    points.draw(GL_POINTS);
    lines.draw(GL_LINES);
    glPopClientAttrib();

    glLineWidth(3);
    for (int k = 0; k < map->getMaxFactions(); ++k) {
        color(startLocationColor(k));
        const int sx = map->getStartLocationX(k);
        const int sy = map->getStartLocationY(k);
        // The cross spans three by three cells centred on the start cell: with s 10 and sx 4, x
        // runs from 30 to 60, which covers columns 3 to 5.
        line(s * (sx - 1), H - s * (sy - 1), s * (sx + 2), H - s * (sy + 2));
        line(s * (sx - 1), H - s * (sy + 2), s * (sx + 2), H - s * (sy - 1));
    }

    glPopAttrib();
    glPopMatrix();
}

}}  // namespace Shared::Graphics
