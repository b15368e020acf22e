// The minimap of a running match in the top-left corner: the terrain under
// the world's fog of war, attack warnings, the units in their team colours,
// the map markers and the camera's heading. Drawn with immediate calls, so
// that the HUD's per-frame pass allocates nothing.

#include <GL/glew.h>

#include <cmath>

#include "game/game.h"
#include "game/game_camera.h"
#include "global/metrics.h"
#include "graphics/gl_texture_handle.h"
#include "graphics/renderer.h"
#include "graphics/team_color.h"
#include "graphics/texture2d.h"
#include "gui/display.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/water_effects.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// Cells per surface cell along each axis.
constexpr int cellScale = 2;
const Vec3f markerDefaultColor(1.0f, 0.0f, 1.0f);

struct MinimapRect {
    int x, y, w, h;
};

MinimapRect minimapRect() {
    const Metrics &metrics = Metrics::getInstance();
    return {metrics.getMinimapX(), metrics.getMinimapY(), metrics.getMinimapW(), metrics.getMinimapH()};
}

void quad(float left, float bottom, float right, float top) {
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(left, top);
}

void ensureInitialised(Renderer &renderer, const Texture2D *texture) {
    if (!texture->getInitialised()) renderer.initTexture(rsGame, const_cast<Texture2D *>(texture));
}

}  // namespace

const Faction *Renderer::localFaction() const {
    if (game == nullptr || game->getWorld() == nullptr) return nullptr;
    const World *world = game->getWorld();
    return world->getFaction(world->getThisFactionIndex());
}

bool Renderer::isMarkerShownToLocalTeam(const NetworkMarkedCell &marker) const {
    if (marker.playerIndex < 0) return true;
    // A marker for one team needs that team and the local one to compare:
    // without a local faction (a headless host, a spectator's set-up) it
    // stays hidden.
    const Faction *local = localFaction();
    return marker.faction != nullptr && local != nullptr && marker.faction->getTeam() == local->getTeam();
}

void Renderer::renderMinimap(const Display &display) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const Minimap *minimap = game->getWorld()->getMinimap();
    const Texture2D *terrain = minimap->getTexture();
    if (terrain == nullptr || terrain->getTextureWidth() <= 0 || terrain->getTextureHeight() <= 0) return;
    const MinimapRect r = minimapRect();
    const float xScale = static_cast<float>(r.w) / static_cast<float>(terrain->getTextureWidth());
    const float yScale = static_cast<float>(r.h) / static_cast<float>(terrain->getTextureHeight());

    renderMinimapFrame(display.getColor());
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    renderMinimapTerrain(terrain, minimap->getFowTexture());
    renderMinimapAttackWarnings(xScale, yScale);
    renderMinimapUnits(xScale, yScale);
    renderMarkedCellsOnMinimap();
    renderMinimapCameraHeading();
    glPopAttrib();
}

void Renderer::renderMinimapFrame(const Vec4f &displayColor) {
    const MinimapRect r = minimapRect();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor4f(displayColor.x * 0.5f, displayColor.y * 0.5f, displayColor.z * 0.5f, 1.0f);
    glBegin(GL_QUADS);
    quad(r.x - 2, r.y - 2, r.x + r.w + 2, r.y);
    quad(r.x - 2, r.y + r.h, r.x + r.w + 2, r.y + r.h + 2);
    quad(r.x - 2, r.y, r.x, r.y + r.h);
    quad(r.x + r.w, r.y, r.x + r.w + 2, r.y + r.h);
    // The terrain is blended in over black: a cell the team never explored
    // is nearly transparent, and over the world view behind it a player
    // looking at explored ground saw that ground as if the whole map had
    // been explored.
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    quad(r.x, r.y, r.x + r.w, r.y + r.h);
    glEnd();
    glPopAttrib();
}

void Renderer::renderMinimapTerrain(const Texture2D *terrain, const Texture2D *fog) {
    const MinimapRect r = minimapRect();
    ensureInitialised(*this, terrain);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Unit 1 fades the terrain towards the plain colour where the fog
    // texture says a cell is not seen; its alpha makes unexplored cells
    // nearly transparent.
    if (fog != nullptr) {
        ensureInitialised(*this, fog);
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        uploadFogTexture(fog);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, glTextureHandle(terrain));
    // Unit 0 takes the terrain picture's colours as they are and the alpha
    // of the plain colour. Modulated by the plain half grey, every seen cell
    // came out darker than the veil unit 1 lays over cells seen before, and
    // the terrain a player sees now was the darkest part of the minimap.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glColor4f(0.5f, 0.5f, 0.5f, 0.2f);
    // Texture row 0 (the map's first surface row) at the top.
    const float corners[4][4] = {{0, 1, static_cast<float>(r.x), static_cast<float>(r.y)},
                                 {0, 0, static_cast<float>(r.x), static_cast<float>(r.y + r.h)},
                                 {1, 1, static_cast<float>(r.x + r.w), static_cast<float>(r.y)},
                                 {1, 0, static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)}};
    glBegin(GL_TRIANGLE_STRIP);
    for (const auto &c : corners) {
        glMultiTexCoord2f(GL_TEXTURE0, c[0], c[1]);
        glMultiTexCoord2f(GL_TEXTURE1, c[0], c[1]);
        glVertex2f(c[2], c[3]);
    }
    glEnd();
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

void Renderer::renderMinimapAttackWarnings(float xScale, float yScale) {
    const MinimapRect r = minimapRect();
    const WaterEffects::Splashes &warnings = game->getWorld()->getAttackEffects()->getSplashes();
    bool any = false;
    for (const WaterSplash &warning : warnings) {
        // A warning that has not started yet would be infinitely large.
        if (!warning.enabled || warning.anim <= 0.0f) continue;
        if (!any) {
            glBegin(GL_TRIANGLE_STRIP);
            any = true;
        }
        const float size = static_cast<float>(warning.size) * (1.0f / warning.anim) * 5.0f;
        const float cx = warning.x / cellScale * xScale + r.x;
        const float cy = r.y + r.h - warning.y / cellScale * yScale;
        const float outer = (1.0f - warning.anim) * 0.01f;
        // Four fans around the centre, as one strip.
        const float points[12][3] = {
            {cx - size, cy - size, outer}, {cx - size, cy + size, outer}, {cx, cy, 0.8f},
            {cx + size, cy + size, outer}, {cx - size, cy + size, outer}, {cx, cy, 0.8f},
            {cx + size, cy + size, outer}, {cx + size, cy - size, outer}, {cx, cy, 0.8f},
            {cx + size, cy - size, outer}, {cx - size, cy - size, outer}, {cx, cy, 0.8f}};
        for (const auto &p : points) {
            glColor4f(1.0f, 1.0f, 0.0f, p[2]);
            glVertex2f(p[0], p[1]);
        }
    }
    if (any) glEnd();
    glDisable(GL_BLEND);
}

void Renderer::renderMinimapUnits(float xScale, float yScale) {
    const MinimapRect r = minimapRect();
    const World *world = game->getWorld();
    const auto drawUnit = [&](const Unit *unit) {
        if (unit == nullptr || !unit->isAlive()) return;
        const Vec2i pos(unit->getPos().x / cellScale, unit->getPos().y / cellScale);
        const float n = static_cast<float>(unit->getType()->getSize());
        const Vec3f color = teamColorOf(unit->getFaction());
        glColor3f(color.x, color.y, color.z);
        const float left = pos.x * xScale + r.x;
        const float top = r.y + r.h - pos.y * yScale;
        // One scaled cell plus n units across, n scaled cells down.
        const float right = (pos.x + 1) * xScale + r.x + n;
        const float bottom = r.y + r.h - (pos.y + n) * yScale;
        glVertex2f(left, top);
        glVertex2f(right, top);
        glVertex2f(right, bottom);
        glVertex2f(left, bottom);
    };
    glBegin(GL_QUADS);
    if (debugGameSynchUI) {
        for (int f = 0; f < world->getFactionCount(); ++f) {
            const Faction *faction = world->getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) drawUnit(faction->getUnit(i));
        }
    } else {
        for (const Unit *unit : getVisibleAreaCache().getVisibleUnits()) drawUnit(unit);
    }
    glEnd();
}

void Renderer::renderMarkedCellsOnMinimap() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const Texture2D *terrain = game->getWorld()->getMinimap()->getTexture();
    const auto &markers = game->getMarkedCells();
    if (markers.empty() || terrain == nullptr || terrain->getTextureWidth() <= 0 ||
        terrain->getTextureHeight() <= 0) {
        return;
    }
    const MinimapRect r = minimapRect();
    const float xScale = static_cast<float>(r.w) / static_cast<float>(terrain->getTextureWidth());
    const float yScale = static_cast<float>(r.h) / static_cast<float>(terrain->getTextureHeight());
    bool any = false;
    for (const auto &entry : markers) {
        const NetworkMarkedCell &marker = entry.second;
        if (!isMarkerShownToLocalTeam(marker)) continue;
        if (!any) {
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            glBegin(GL_QUADS);
            any = true;
        }
        const Vec2i surface(marker.targetPos.x / cellScale, marker.targetPos.y / cellScale);
        const Vec3f color = marker.faction != nullptr ? teamColorOf(marker.faction) : markerDefaultColor;
        glColor4f(color.x, color.y, color.z, 0.65f);
        const float left = surface.x * xScale + r.x;
        const float top = r.y + r.h - surface.y * yScale;
        quad(left, r.y + r.h - (surface.y + 0.5f) * yScale, (surface.x + 1) * xScale + r.x + 0.5f, top);
    }
    if (any) {
        glEnd();
        glPopAttrib();
    }
}

void Renderer::renderMinimapCameraHeading() {
    const MinimapRect r = minimapRect();
    const Map *map = game->getWorld()->getMap();
    const GameCamera *camera = game->getGameCamera();
    if (map->getW() <= 0 || map->getH() <= 0) return;
    glEnable(GL_BLEND);
    const int tipX = r.x + static_cast<int>(static_cast<float>(r.w) / map->getW() * camera->getPos().x);
    const int tipY = r.y + r.h - static_cast<int>(static_cast<float>(r.h) / map->getH() * camera->getPos().z);
    const float angle = camera->getHAng() * 2.0f * 3.1415925f / 360.0f;
    const float spread = 0.6283185f;
    glBegin(GL_TRIANGLES);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertex2i(tipX, tipY);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glVertex2i(tipX + static_cast<int>(20.0f * std::sin(angle - spread)),
               tipY + static_cast<int>(20.0f * std::cos(angle - spread)));
    glVertex2i(tipX + static_cast<int>(20.0f * std::sin(angle + spread)),
               tipY + static_cast<int>(20.0f * std::cos(angle + spread)));
    glEnd();
}

void Renderer::renderHighlightedCellsOnMinimap(const Texture2D *highlightTexture) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const std::vector<NetworkMarkedCell> &cells = game->getHighlightedCells();
    const Texture2D *terrain = game->getWorld()->getMinimap()->getTexture();
    if (cells.empty() || terrain == nullptr || highlightTexture == nullptr || terrain->getTextureWidth() <= 0 ||
        terrain->getTextureHeight() <= 0) {
        return;
    }
    const MinimapRect r = minimapRect();
    const float xScale = static_cast<float>(r.w) / terrain->getTextureWidth() * 0.5f;
    const float yScale = static_cast<float>(r.h) / terrain->getTextureHeight() * 0.5f;
    const Faction *local = localFaction();
    ensureInitialised(*this, highlightTexture);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, glTextureHandle(highlightTexture));
    for (const NetworkMarkedCell &cell : cells) {
        // A team's flash needs a local team to compare with: with no local
        // faction it stays hidden.
        if (cell.faction != nullptr && (local == nullptr || cell.faction->getTeam() != local->getTeam())) continue;
        const Vec3f color = cell.faction != nullptr ? teamColorOf(cell.faction) : markerDefaultColor;
        // Full white on every fifteenth count: the flash.
        const int phase = cell.aliveCount % 15;
        const float blink = phase != 0 ? 0.5f / static_cast<float>(phase) : 1.0f;
        glColor4f(color.x * 0.5f + blink, color.y * 0.5f + blink, color.z * 0.5f + blink, 1.0f);
        const int x0 = static_cast<int>(cell.targetPos.x * xScale) + 10;
        const int y0 = r.y + r.h - static_cast<int>(cell.targetPos.y * yScale);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2i(0, 1);
        glVertex2i(x0, y0 + 10);
        glTexCoord2i(0, 0);
        glVertex2i(x0, y0);
        glTexCoord2i(1, 1);
        glVertex2i(x0 + 10, y0 + 10);
        glTexCoord2i(1, 0);
        glVertex2i(x0 + 10, y0);
        glEnd();
    }
    glPopAttrib();
}

}}  // namespace Zorvan::Game
