#include "graphics/gl/base_renderer.h"

#include <GL/glew.h>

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
    const float tint = waterLevel / maxHeight - v;
    return tint < 0.0f ? 0.0f : tint;
}

}  // namespace

void BaseRenderer::initMapSurface(int, int) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
}

Vec3f BaseRenderer::surfaceColor(int surface, float height, float waterLevel, bool heightMap, bool hideWater) {
    const float v = height / maxHeight;
    const float w = waterTint(v, waterLevel, hideWater);
    if (heightMap) {
        return Vec3f(v, v, v + w);
    }
    switch (surface) {
    case 1: return Vec3f(0.0f, 0.8f * v, w);
    case 2: return Vec3f(0.4f * v, 0.6f * v, w);
    case 3: return Vec3f(0.6f * v, 0.3f * v, w);
    case 4: return Vec3f(0.7f * v, 0.7f * v, 0.7f * v + w);
    case 5: return Vec3f(0.7f * v, 0.5f * v, 0.3f * v + w);
    default: return Vec3f(0.0f, 0.0f, 0.0f);
    }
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
    if (object < 0 || object > 10) {
        return false;
    }
    value = colors[object];
    return true;
}

bool BaseRenderer::resourceColor(int resource, Vec3f &value) {
    static const Vec3f colors[] = {Vec3f(1, 1, 0), Vec3f(0.5f, 0.5f, 0.5f), Vec3f(1, 0, 0), Vec3f(0, 0, 1),
                                   Vec3f(0.5f, 0.5f, 1)};
    if (resource < 1 || resource > 5) {
        return false;
    }
    value = colors[resource - 1];
    return true;
}

Vec3f BaseRenderer::startLocationColor(int player) {
    static const Vec3f colors[] = {Vec3f(1, 0, 0), Vec3f(0, 0, 1),    Vec3f(0, 1, 0),    Vec3f(1, 1, 0),
                                   Vec3f(1, 1, 1), Vec3f(0, 1, 0.8f), Vec3f(1, 0.5f, 0), Vec3f(1, 0.5f, 1)};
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
    glPushAttrib(GL_CURRENT_BIT);
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    glLineWidth(1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 0, 0);

    for (int i = 0; i < map->getH(); ++i) {
        for (int j = 0; j < map->getW(); ++j) {
            const int bottom = y + H - (i + 1) * s;
            if (!(x + j * s > -s && x + j * s < clientW && bottom > -s && bottom < H)) {
                continue;
            }
            const float height = map->getHeight(j, i);
            Vec3f cellColor = surfaceColor(map->getSurface(j, i), height, waterLevel, heightMap, hideWater);
            bool cliff = false;
            if (map->getCliffLevel() > 0 && map->isCliff(j, i)) {
                cellColor = cliffColor(height, waterLevel, hideWater);
                cliff = true;
            }
            if (highlightCell != nullptr && highlightRadius != nullptr &&
                Shared::Map::roundedDistance(j - highlightCell[0], i - highlightCell[1]) < *highlightRadius) {
                cellColor = cellColor + Vec3f(0.15f, 0.15f, 0.15f);
            }

            color(cellColor);
            glBegin(GL_TRIANGLE_STRIP);
            glVertex2i(j * s, H - i * s);
            glVertex2i((j + 1) * s, H - i * s);
            glVertex2i(j * s, H - (i + 1) * s);
            glVertex2i((j + 1) * s, H - (i + 1) * s);
            glEnd();

            if (heightMap) {
                continue;
            }
            Vec3f mark;
            const int object = map->getObject(j, i);
            if (objectColor(object, mark)) {
                color(mark);
            }
            if (object != 0 || cliff) {
                glPointSize(static_cast<float>(s) * 0.5f);
                glBegin(GL_POINTS);
                glVertex2i(j * s + s / 2, H - s / 2 - i * s);
                glEnd();
            }

            const bool leftHigher = j > 0 && map->getHeight(j - 1, i) > height;
            const bool upHigher = i > 0 && map->getHeight(j, i - 1) > height;
            const bool leftLower = j > 0 && map->getHeight(j - 1, i) < height;
            const bool upLower = i > 0 && map->getHeight(j, i - 1) < height;
            color(cellColor * 0.5f);
            if (grid || leftHigher) {
                line(j * s, H - i * s, j * s, H - (i + 1) * s);
            }
            if (grid || upHigher) {
                line(j * s, H - i * s, (j + 1) * s, H - i * s);
            }
            color(cellColor * 2.0f);
            if (leftLower) {
                line(j * s, H - i * s, j * s, H - (i + 1) * s);
            }
            if (upLower) {
                line(j * s, H - i * s, (j + 1) * s, H - i * s);
            }

            const int resource = map->getResource(j, i);
            if (resourceColor(resource, mark)) {
                color(mark);
            }
            if (resource != 0) {
                line(j * s, H - i * s, (j + 1) * s, H - (i + 1) * s);
                line(j * s, H - (i + 1) * s, (j + 1) * s, H - i * s);
            }
        }
    }

    glLineWidth(3);
    for (int k = 0; k < map->getMaxFactions(); ++k) {
        color(startLocationColor(k));
        const int sx = map->getStartLocationX(k);
        const int sy = map->getStartLocationY(k);
        line(s * (sx - 1), H - s * (sy - 1), s * (sx + 2), H - s * (sy + 2));
        line(s * (sx - 1), H - s * (sy + 2), s * (sx + 2), H - s * (sy - 1));
    }

    glPopAttrib();
    glPopMatrix();
}

}}  // namespace Shared::Graphics
