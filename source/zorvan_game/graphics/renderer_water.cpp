// The water sheet at the map's water level over the visible area, more
// opaque where it is deep and rippled by the tileset's waves, and the
// splash rings of wading units.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/game.h"
#include "global/core_data.h"
#include "graphics/gl_texture_handle.h"
#include "graphics/particle_math.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/tileset.h"
#include "world/water_effects.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Platform::talvor_runtime_error;

namespace {

// Opacity grows with depth and is held between 0 and 1: ground 0.4 below the water gives 0.6,
// ground at or above the water level gives 0, and from a depth of about 0.67 the water is opaque.
float depthAlpha(float waterLevel, float height) { return std::min(std::max((waterLevel - height) * 1.5f, 0.0f), 1.0f); }

// Tests the index into the row by row cell array before a cell is fetched: on a surface 64 wide,
// (3, 2) gives 3 + 2 * 64 = 131.
void checkSurfaceIndex(const Map &map, int x, int y) {
    const int index = x + y * map.getSurfaceW();
    if (index < 0 || index >= map.getSurfaceCellArraySize()) {
        throw talvor_runtime_error("arrayIndex >= getSurfaceCellArraySize(), arrayIndex = " + std::to_string(index) +
                                   " surfaceW = " + std::to_string(map.getSurfaceW()) + " surfaceH = " +
                                   std::to_string(map.getSurfaceH()) + " sx: " + std::to_string(x) +
                                   " sy: " + std::to_string(y));
    }
}

// glVertex3f takes up the material and texture coordinates current at that moment, so it has to
// come last. The third texture coordinate picks the moment of the water animation.
void waterVertex(const SurfaceCell *cell, float waterLevel, float s, float t, float animation, float x, float y,
                 float z) {
    const GLfloat material[4] = {1.0f, 1.0f, 1.0f, depthAlpha(waterLevel, cell->getHeight())};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    glMultiTexCoord2fv(GL_TEXTURE1, &cell->getFowTexCoord().x);
    glTexCoord3f(s, t, animation);
    glVertex3f(x, y, z);
}

}  // namespace

// Gives the wave offset of a surface cell, worked out at most once per world frame. Neighbouring
// rows ask for the same cells repeatedly, and the frame number stored beside the offset tells
// whether it still holds.
float Renderer::waveHeightAt(int x, int y) {
    const World *world = game->getWorld();
    const Map &map = *world->getMap();
    const std::size_t count = static_cast<std::size_t>(map.getSurfaceW()) * static_cast<std::size_t>(map.getSurfaceH());
    // A surface of another size starts a new cache. Its entries carry frame -1, which no frame
    // count matches, so each is computed on first use.
    if (waterWaveCache.size() != count) waterWaveCache.assign(count, std::make_pair(-1.0f, -1.0f));
    // Positions off the surface count as still water. renderWater relies on this when it asks for
    // row t - 1 at the map's first row.
    if (y < 0 || y >= map.getSurfaceH() || x < 0 || x >= map.getSurfaceW()) return 0.0f;
    std::pair<float, float> &entry = waterWaveCache[static_cast<std::size_t>(x + y * map.getSurfaceW())];
    const float frame = static_cast<float>(world->getFrameCount());
    if (entry.second != frame) {
        const std::vector<WaterWave> &waves = world->getTileset()->getWaterWaves();
        float offset = 0.0f;
        if (!waves.empty()) {
            const SurfaceCell *cell = map.getSurfaceCell(x, y);
            const float waterLevel = Shared::Graphics::truncateDecimal(map.getWaterLevel());
            // Waves grow with the distance between water level and ground: 2 units give 2 * 0.5 +
            // 1 = 2 times the cell's own wave factor, 0 units give just that factor.
            const float factor = (std::fabs(waterLevel - cell->getHeight()) * 0.5f + 1.0f) * cell->getWaterWaveFactor();
            float sum = 0.0f;
            for (const WaterWave &wave : waves) {
                // The phase runs with the world's frames, at the wave's speed.
                const float phase = wave.speed * frame;
                // The angle sets the direction in which the wave runs: at 0 the sine drops x out
                // and the wave changes along y only.
                sum += std::sin((std::cos(wave.angle) * static_cast<float>(y) + std::sin(wave.angle) * static_cast<float>(x)) *
                                    wave.frequency +
                                phase) *
                       wave.amplitude * factor;
            }
            // Taking the mean keeps the sheet from rising higher just because a tileset lists more
            // waves.
            offset = sum / static_cast<float>(waves.size());
        }
        entry = std::make_pair(offset, frame);
    }
    return entry.first;
}

void Renderer::renderWater() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const World *world = game->getWorld();
    const Texture2D *fogTexture = world->getMinimap()->getFowTexture();
    if (fogTexture == nullptr) return;
    const Map &map = *world->getMap();
    if (map.getSurfaceCellArraySize() == 0) throw talvor_runtime_error("surfaceCells == NULL");
    const Tileset *tileset = world->getTileset();
    const float waterLevel = Shared::Graphics::truncateDecimal(map.getWaterLevel());

    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With 3D textures the ripples come from moving through the texture's third dimension. Without
    // them a half transparent blue stands in.
    if (textures3D) {
        const Shared::Graphics::Texture3D *waterTex = tileset->getWaterTex();
        if (waterTex == nullptr) {
            // The state is popped before throwing, so the attribute stack stays balanced.
            glPopAttrib();
            throw talvor_runtime_error("waterTex == NULL");
        }
        glEnable(GL_TEXTURE_3D);
        glBindTexture(GL_TEXTURE_3D, glTextureHandle(waterTex));
    } else {
        glEnable(GL_COLOR_MATERIAL);
        glColor4f(0.5f, 0.5f, 1.0f, 0.5f);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTextureHandle(fogTexture));
    glActiveTexture(GL_TEXTURE0);

    const int thisTeam = world->getThisTeamIndex();
    bool explored = world->isWholeMapShownTo(world->getThisFactionIndex());
    const MapQuad &q = visibleQuad;
    // Map coordinates are scaled to surface cells and held within the surface, so a view reaching
    // past the map's edge is cut off there. As the largest row is getSurfaceH() - 1 and the loop
    // stops before yEnd, row t + 1 still exists.
    const auto clampX = [&map](int v) { return std::min(std::max(v / Map::cellScale, 0), map.getSurfaceW() - 1); };
    const auto clampY = [&map](int v) { return std::min(std::max(v / Map::cellScale, 0), map.getSurfaceH() - 1); };
    // The visible quad can be slanted, so the outermost of the two corners on each side is taken.
    // This relies on the order of its points: 0 and 1 at low x, 2 and 3 at high x, 0 and 2 at low
    // y, 1 and 3 at high y.
    const int xStart = std::min(clampX(q.p[0].x), clampX(q.p[1].x));
    const int xEnd = std::max(clampX(q.p[2].x), clampX(q.p[3].x));
    const int yStart = std::min(clampY(q.p[0].y), clampY(q.p[2].y));
    const int yEnd = std::max(clampY(q.p[1].y), clampY(q.p[3].y));
    const bool waves = !tileset->getWaterWaves().empty() && !reducedEffects;
    const float animation = world->getWaterEffects()->getAnim();

    for (int t = yStart; t < yEnd; ++t) {
        glBegin(GL_TRIANGLE_STRIP);
        bool broken = false;
        for (int x = xStart; x <= xEnd; ++x) {
            checkSurfaceIndex(map, x, t);
            checkSurfaceIndex(map, x, t + 1);
            const SurfaceCell *tc0 = map.getSurfaceCell(x, t);
            const SurfaceCell *tc1 = map.getSurfaceCell(x, t + 1);
            explored = explored || tc0->isExplored(thisTeam) || tc1->isExplored(thisTeam);
            float nearOffset = 0.0f;
            float farOffset = 0.0f;
            if (waves) {
                // Each edge takes the mean of the two rows beside it. The far edge of row t is
                // thus equal to the near edge of row t + 1, and the strips meet without cracks.
                nearOffset = (waveHeightAt(x, t - 1) + waveHeightAt(x, t)) / 2.0f;
                farOffset = (waveHeightAt(x, t) + waveHeightAt(x, t + 1)) / 2.0f;
            }
            const float fx = static_cast<float>(2 * x);
            const bool water = explored && tc0->getNearSubmerged();
            // The first dry column after water still adds its vertices, which close the last quad,
            // and then ends the strip; further dry columns are skipped. With water at columns 4
            // and 5 and none at 6 and 7, pairs go out for 4, 5 and 6, and the next water begins a
            // new strip.
            if (!water && broken) continue;
            glNormal3f(0.0f, 1.0f, 0.0f);
            waterVertex(tc1, waterLevel, static_cast<float>(x), 1.0f, animation, fx, farOffset + waterLevel,
                        static_cast<float>(2 * (t + 1)));
            waterVertex(tc0, waterLevel, static_cast<float>(x), 0.0f, animation, fx, nearOffset + waterLevel,
                        static_cast<float>(2 * t));
            pointCount += 2;
            if (water) {
                triangleCount += 2;
                broken = false;
            } else {
                glEnd();
                glBegin(GL_TRIANGLE_STRIP);
                broken = true;
            }
        }
        glEnd();
    }
    glPopAttrib();
}

void Renderer::renderWaterSplashes() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const World *world = game->getWorld();
    const Map &map = *world->getMap();
    // The rings lie slightly above the water level so that they do not flicker against the sheet
    // at the same height.
    const float level = Shared::Graphics::truncateDecimal(map.getWaterLevel()) + 0.001f;
    const Texture2D *splashTexture = CoreData::getInstance().getWaterSplashTexture();
    const bool wholeMap = world->isWholeMapShownTo(world->getThisFactionIndex());

    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    // Rings are transparent and may overlap, so they write no depth and do not hide one another.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glBindTexture(GL_TEXTURE_2D, glTextureHandle(splashTexture));
    for (const WaterSplash &splash : world->getWaterEffects()->getSplashes()) {
        if (!splash.enabled) continue;
        const Vec2i surfacePos(static_cast<int>(splash.x) / Map::cellScale, static_cast<int>(splash.y) / Map::cellScale);
        // Must come before the cell is fetched, as a splash may lie outside the surface.
        if (!map.isInsideSurface(surfacePos)) continue;
        // The cell has to be in sight now; having been explored is not enough, unless the whole
        // map is shown.
        if (!map.getSurfaceCell(surfacePos)->isVisible(world->getThisTeamIndex()) && !wholeMap) continue;
        // The ring widens while it fades: size 2 at anim 0.25 has a half width of 0.5 and an alpha
        // of 0.75, and at anim 1 it has its full size and is invisible.
        const float r = static_cast<float>(splash.size) * splash.anim;
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - splash.anim);
        glBegin(GL_TRIANGLE_STRIP);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(splash.x - r, level, splash.y + r);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(splash.x - r, level, splash.y - r);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(splash.x + r, level, splash.y + r);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(splash.x + r, level, splash.y - r);
        glEnd();
    }
    glPopAttrib();
}

}}  // namespace Zorvan::Game
