// The world view of the renderer: the match's projection and camera
// matrices, the frustum, the per-frame cache of what is in view and the
// conversions between world, screen and map cells.

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "game/game_camera.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "world/map.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;
using Shared::Util::SystemFlags;

// With this off computeVisibleQuad skips the frustum planes, and the flag is also handed on to the
// cache's rebuild.
bool Renderer::enableFrustumCalcs = true;

namespace {

// The 16 values arrive in OpenGL's column-major order.
GlMatrix readMatrix(GLenum which) {
    GlMatrix matrix{};
    glGetFloatv(which, matrix.data());
    return matrix;
}

// Doubles, because gluProject and gluUnProject take their matrices in that type.
struct ViewMatrices {
    GLdouble projection[16];
    GLdouble modelview[16];
};

ViewMatrices readViewMatrices() {
    ViewMatrices matrices;
    glGetDoublev(GL_PROJECTION_MATRIX, matrices.projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, matrices.modelview);
    return matrices;
}

bool verboseLogging() { return SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled; }

}  // namespace

// Compares bit patterns, which gives a strict order even for NaN, where comparing floats would
// not. Positions must match exactly: 0.0 and -0.0 are different keys, and negative values sort
// after positive ones.
bool Renderer::Vec3fBitsLess::operator()(const Vec3f &a, const Vec3f &b) const {
    uint32_t left[3];
    uint32_t right[3];
    const float av[3] = {a.x, a.y, a.z};
    const float bv[3] = {b.x, b.y, b.z};
    std::memcpy(left, av, sizeof(left));
    std::memcpy(right, bv, sizeof(right));
    for (int i = 0; i < 3; ++i) {
        if (left[i] != right[i]) return left[i] < right[i];
    }
    return false;
}

void Renderer::resetWorldView() {
    // Both caches go together, as the screen positions belong to the same view as the visible
    // area.
    visibleAreaCache = VisibleAreaCache();
    screenPositionCache.clear();
}

// Leaves the matrix mode on projection. Callers here follow it with loadGameCameraMatrix, which
// switches to modelview.
void Renderer::applyGamePerspective() {
    if (Shared::Util::headlessMode) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, Metrics::getInstance().getAspectRatio(), 1.0,
                   photoMode ? perspFarPlane * 100.0f : perspFarPlane);
}

void Renderer::loadGameCameraMatrix() {
    if (Shared::Util::headlessMode) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (game == nullptr || gameCamera == nullptr) return;
    const Vec3f &pos = gameCamera->getPos();
    const Shared::Graphics::Vec2f &shake = gameCamera->getShakeDisplacement();
    // OpenGL applies the last call to a point first: the world is moved by minus the camera
    // position, then turned by the horizontal angle, then by the vertical one. The shake's second
    // component moves the camera along z, not up.
    glRotatef(gameCamera->getVAng(), -1.0f, 0.0f, 0.0f);
    glRotatef(gameCamera->getHAng(), 0.0f, 1.0f, 0.0f);
    glTranslatef(-(pos.x + shake.x), -pos.y, -(pos.z + shake.y));
}

// The planes come from the matrices currently loaded in GL, so the camera must be set up before
// this runs. Without a camera the previous quad stays.
void Renderer::computeVisibleQuad() {
    if (gameCamera != nullptr) visibleQuad = gameCamera->computeVisibleQuad();
    if (!enableFrustumCalcs || Shared::Util::headlessMode) return;
    if (!computeFrustumPlanes(visibleAreaCache) || !verboseLogging()) return;
    const MapQuad &q = visibleQuad;
    SystemFlags::handleDebug(SystemFlags::debugPerformance, "\nCamera: %d,%d %d,%d %d,%d %d,%d\n", q.p[0].x,
                             q.p[0].y, q.p[1].x, q.p[1].y, q.p[2].x, q.p[2].y, q.p[3].x, q.p[3].y);
    const FrustumPlanes &planes = visibleAreaCache.getFrustumPlanes();
    for (std::size_t i = 0; i < planes.size(); ++i) {
        SystemFlags::handleDebug(SystemFlags::debugPerformance, "\nFrustum #%zu [%zu]: ", i, planes.size());
        for (float value : planes[i]) SystemFlags::handleDebug(SystemFlags::debugPerformance, "[%f]", value);
    }
    SystemFlags::handleDebug(SystemFlags::debugPerformance, "\nEND\n");
}

bool Renderer::computeFrustumPlanes(VisibleAreaCache &cache) const {
    if (Shared::Util::headlessMode) return false;
    const GlMatrix projection = readMatrix(GL_PROJECTION_MATRIX);
    const GlMatrix modelview = readMatrix(GL_MODELVIEW_MATRIX);
    // Built once per thread and kept between calls, so the setting is not constructed anew each
    // time.
    thread_local WatchedSetting<bool> frustumCache("EnableFrustrumCache", "false");
    const bool useCache = frustumCache.get();
    return cache.computeFrustumPlanes(projection, modelview, useCache);
}

VisibleAreaCache &Renderer::getVisibleAreaCache() {
    if (game == nullptr || game->getWorld() == nullptr) return visibleAreaCache;
    const World &world = *game->getWorld();
    // Refreshed on demand when the frame count or the quad makes it stale. The screen positions
    // are cleared before the rebuild because it projects through projectToScreen, which would
    // otherwise return positions from an earlier view.
    if (visibleAreaCache.isStale(world.getFrameCount(), visibleQuad)) {
        screenPositionCache.clear();
        visibleAreaCache.rebuild(world, visibleQuad, enableFrustumCalcs, &game->getMarkedCells(),
                                 [this](const Vec3f &position) { return projectToScreen(position); });
    }
    return visibleAreaCache;
}

void Renderer::removeUnitFromVisibleArea(const Unit *unit) {
    visibleAreaCache.removeUnit(unit);
    // The erase and remove pair keeps the order of the remaining titles, and a unit that is not
    // listed changes nothing.
    unitTitleList.erase(std::remove(unitTitleList.begin(), unitTitleList.end(), unit), unitTitleList.end());
}

Vec3f Renderer::projectToScreen(const Vec3f &position) {
    // A hit returns without touching GL, but a miss overwrites the projection and modelview
    // matrices and leaves them so. The headless zero result is not cached.
    const auto cached = screenPositionCache.find(position);
    if (cached != screenPositionCache.end()) return cached->second;
    if (Shared::Util::headlessMode) return Vec3f();
    applyGamePerspective();
    loadGameCameraMatrix();
    const ViewMatrices view = readViewMatrices();
    const Metrics &metrics = Metrics::getInstance();
    // The viewport has the virtual size, so results are in the widgets' units, not in screen
    // pixels.
    const GLint viewport[4] = {0, 0, metrics.getVirtualW(), metrics.getVirtualH()};
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    gluProject(position.x, position.y, position.z, view.modelview, view.projection, viewport, &x, &y, &z);
    const Vec3f screen(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    screenPositionCache.emplace(position, screen);
    return screen;
}

void Renderer::cacheMarkedCellScreenPosition(const Vec2i &cell) {
    if (game == nullptr || game->getWorld() == nullptr) return;
    const Map *map = game->getWorld()->getMap();
    // Checked before getSurfaceCell is asked for the cell; one outside the surface is ignored.
    if (!map->isInsideSurface(cell)) return;
    visibleAreaCache.setCellScreenPosition(cell, projectToScreen(map->getSurfaceCell(cell)->getVertex()));
}

bool Renderer::screenToCell(const Vec2i &screenPos, Vec2i &cellPos, bool exactCoords) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return false;
    const Metrics &metrics = Metrics::getInstance();
    // Scales from virtual units to pixels, multiplying first to keep precision: 500 of 1000 on a
    // screen 1920 wide gives 960.
    const int px = screenPos.x * metrics.getScreenW() / metrics.getVirtualW();
    const int py = screenPos.y * metrics.getScreenH() / metrics.getVirtualH();
    GLfloat depth = 0.0f;
    // Reads the depth of what is already drawn at that pixel, so the scene must be in the depth
    // buffer when this is called.
    glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    applyGamePerspective();
    loadGameCameraMatrix();
    const ViewMatrices view = readViewMatrices();
    const GLint viewport[4] = {0, 0, metrics.getScreenW(), metrics.getScreenH()};
    GLdouble wx = 0.0;
    GLdouble wy = 0.0;
    GLdouble wz = 0.0;
    gluUnProject(px, py, depth, view.modelview, view.projection, viewport, &wx, &wy, &wz);
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest cell: 12.6 becomes 13,
    // or 12 with exactCoords. cellPos is written even if the result lies outside the map and false
    // is returned.
    const double offset = exactCoords ? 0.0 : 0.5;
    cellPos = Vec2i(static_cast<int>(wx + offset), static_cast<int>(wz + offset));
    return game->getWorld()->getMap()->isInside(cellPos);
}

}}  // namespace Zorvan::Game
