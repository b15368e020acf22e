// The map preview of the lobbies and the download screen: a top-down
// picture of a map file's heights, surfaces, objects, resources and start
// locations, drawn straight onto the screen or once into a texture the
// caller keeps.

#include <GL/glew.h>

#include <algorithm>

#include "global/config.h"
#include "global/metrics.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "map/map_preview.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Map::MapPreview;

namespace {

// Decided at the first preview of the process: -1 not yet, then 0 or 1.
int supportsRenderToTexture = -1;

// The probe needs a current GL context. Its answer is kept for the whole process, so a later
// change of the config entry has no effect.
bool canRenderToTexture() {
    if (supportsRenderToTexture < 0) {
        // The entry points are looked up when the first texture is made.
        const Shared::Graphics::Gl::Texture2DGl probe;
        supportsRenderToTexture = probe.isFrameBufferSupported() ? 1 : 0;
        // The config entry can only turn the texture path off. It cannot force it on where frame
        // buffers are not supported.
        if (Config::getInstance().getBool("LegacyMapPreviewRendering", "false")) supportsRenderToTexture = 0;
    }
    return supportsRenderToTexture == 1;
}

// The cell size of a preview texture for the larger side of a map.
float textureCellSize(int side) {
    // Sides from 8 to 256 all come to 768 units, for example 64 * 12, and 512 comes to 1024. A
    // side not listed gets one unit per cell, so 100 cells cover 100 units.
    switch (side) {
    case 8: return 96.0f;
    case 16: return 48.0f;
    case 32: return 24.0f;
    case 64: return 12.0f;
    case 128: return 6.0f;
    case 256: return 3.0f;
    case 512: return 2.0f;
    default: return 1.0f;
    }
}

// A texture with its frame buffer bound, or null when the frame buffer
// cannot be completed (the texture is then let go again).
Texture2D *newPreviewTexture(int size) {
    const Config &config = Config::getInstance();
    const Shared::Graphics::Texture::FilterType filter = Renderer::strToTextureFilter(config.getString("Filter"));
    const int anisotropy = config.getInt("FilterMaxAnisotropy");
    auto *texture = new Shared::Graphics::Gl::Texture2DGl();
    texture->setMipmap(false);
    // Four channels per pixel, in a square of the given size.
    texture->getPixmap()->init(size, size, 4);
    texture->setCompressionDisabled(true);
    texture->init(filter, anisotropy);
    // The texture has to be initialised before it can be attached to a frame buffer, so this comes
    // after init.
    texture->setupFrameBuffer();
    if (!texture->checkFrameBufferStatus()) {
        // Unbinding comes first, so that the caller's fallback drawing reaches the screen again.
        texture->unbindFrameBuffer();
        texture->end();
        delete texture;
        return nullptr;
    }
    // The caller owns the texture and must unbind its frame buffer when the drawing is done.
    return texture;
}

// Here k is the height divided by 20 and water is how far the cell lies below the water level on
// that scale. With height 10 and water level 14, k is 0.5 and water 0.2, so surface 1 becomes (0,
// 0.4, 0.2): deeper cells turn bluer.
Vec3f surfaceColor(int surface, float k, float water) {
    switch (surface) {
    case 1: return Vec3f(0.0f, k * 0.8f, water);
    case 2: return Vec3f(k * 0.4f, k * 0.6f, water);
    case 3: return Vec3f(k * 0.6f, k * 0.3f, water);
    case 4: return Vec3f(k * 0.7f, k * 0.7f, k * 0.7f + water);
    case 5: return Vec3f(k * 0.7f, k * 0.5f, k * 0.3f + water);
    default: return Vec3f(0.0f, 0.0f, 0.0f);
    }
}

Vec3f objectColor(int object) {
    static const Vec3f colors[] = {{0, 0, 0},     {1, 0, 0},       {1, 1, 1},     {0.5f, 0.5f, 1},
                                   {0, 0, 1},     {0.5f, 0.5f, 0.5f}, {1, 0.8f, 0.5f}, {0, 1, 1},
                                   {0.7f, 0.1f, 0.3f}, {0.5f, 1, 0.1f},   {1, 0.2f, 0.8f}};
    // A number outside the table gives black instead of reading past its end. The two lookups
    // below do the same.
    return object >= 0 && object <= 10 ? colors[object] : Vec3f(0, 0, 0);
}

Vec3f resourceColor(int resource) {
    static const Vec3f colors[] = {{0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 1}};
    return resource >= 0 && resource <= 5 ? colors[resource] : Vec3f(0, 0, 0);
}

Vec3f startLocationColor(int index) {
    static const Vec3f colors[] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0},
                                   {1, 1, 1}, {0, 1, 0.8f}, {1, 0.5f, 0}, {1, 0.5f, 1}};
    return index >= 0 && index < 8 ? colors[index] : Vec3f(0, 0, 0);
}

void color(const Vec3f &c) { glColor3f(c.x, c.y, c.z); }

// Opens its own glBegin, so it must not be called between another glBegin and glEnd.
void line(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

void renderPreviewCells(const MapPreview &map, bool renderAll, float size, float cell) {
    const float water = static_cast<float>(map.getWaterLevel()) / 20.0f;
    for (int y = 0; y < map.getH(); ++y) {
        for (int x = 0; x < map.getW(); ++x) {
            // GL's y axis points up while map rows count down, so row 0 lies at the top. With size
            // 768 and cell 12, row 1 spans from 756 down to 744.
            const float top = size - y * cell;
            const float bottom = top - cell;
            const float left = x * cell;
            const float height = map.getHeight(x, y);
            const float k = height / 20.0f;
            const Vec3f c = surfaceColor(map.getSurface(x, y), k, std::max(0.0f, water - k));
            color(c);
            // Bottom left, top left, bottom right runs clockwise, which matches the front face set
            // in renderMapPreview. In the opposite order the cell would be culled.
            glBegin(GL_TRIANGLE_STRIP);
            glVertex2f(left, bottom);
            glVertex2f(left, top);
            glVertex2f(left + cell, bottom);
            glVertex2f(left + cell, top);
            glEnd();

            const int object = map.getObject(x, y);
            // Objects show as a point half a cell wide in the cell's middle, and only when
            // renderAll is set.
            if (renderAll && object > 0 && object < 10) {
                color(objectColor(object));
                glPointSize(cell * 0.5f);
                glBegin(GL_POINTS);
                glVertex2f(left + cell * 0.5f, top - cell * 0.5f);
                glEnd();
            }
            // Height steps: darker where the neighbour is higher, lighter where lower.
            for (const float factor : {0.5f, 2.0f}) {
                // The 0.5 pass picks higher neighbours and the 2.0 pass lower ones, so equal
                // heights draw no line. For a cell of height 10 with 12 to its left, the left edge
                // is drawn in half the cell's colour.
                const auto steps = [&](float neighbour) {
                    return factor < 1.0f ? neighbour > height : neighbour < height;
                };
                color(c * factor);
                // Only the left and upper neighbours are compared, so each shared edge is handled
                // once, and the first column and row never read outside the map.
                if (x > 0 && steps(map.getHeight(x - 1, y))) line(left, size - (y + 1) * cell, left, top);
                if (y > 0 && steps(map.getHeight(x, y - 1))) line(left, top, (x + 1) * cell, top);
            }
            const int resource = map.getResource(x, y);
            // Drawn after the ground and the edges, so the cross of a resource stays visible on
            // its cell.
            if (renderAll && resource != 0) {
                color(resourceColor(resource));
                line(left, bottom, left + cell, top);
                line(left, top, left + cell, bottom);
            }
        }
    }
}

void renderPreviewStartLocations(const MapPreview &map, float size, float cell, bool toTexture) {
    // GL does not accept a new line width between glBegin and glEnd, so it is set before all the
    // marks.
    glLineWidth(toTexture ? 14.0f : 3.0f);
    // The mark lengthens the lower right ends of the cross. With size 256, cell 4 and a start at
    // (10, 10), mark is 4 and the cross runs from 36 to 48 across and from 220 down to 208,
    // centred on the cell.
    const float mark = toTexture ? 24.0f : std::max(4.0f, cell);
    glBegin(GL_LINES);
    for (int i = 0; i < map.getMaxFactions(); ++i) {
        const float sx = static_cast<float>(map.getStartLocationX(i));
        const float sy = static_cast<float>(map.getStartLocationY(i));
        color(startLocationColor(i));
        glVertex2f((sx - 1) * cell, size - (sy - 1) * cell);
        glVertex2f((sx + 1) * cell + mark, size - (sy + 1) * cell - mark);
        glVertex2f((sx - 1) * cell, size - (sy + 1) * cell - mark);
        glVertex2f((sx + 1) * cell + mark, size - (sy - 1) * cell);
    }
    glEnd();
    glLineWidth(1.0f);
}

}  // namespace

void Renderer::renderMapPreview(const MapPreview *map, bool renderAll, int screenX, int screenY,
                                Texture2D **renderToTexture, int screenSide) {
    // These early returns leave *renderToTexture as it was, and so does a system without frame
    // buffer support.
    if (Shared::Util::headlessMode || map == nullptr || map->getW() <= 0 || map->getH() <= 0) return;
    const bool supported = canRenderToTexture();
    const int largest = std::max(map->getW(), map->getH());
    float size = static_cast<float>(std::max(1, screenSide));
    // On the screen the larger side fills the square: 200 units for 128 cells give 1.5625 each. A
    // shorter side leaves part of the square undrawn.
    float cell = size / static_cast<float>(largest);
    Texture2D *target = nullptr;
    if (supported && renderToTexture != nullptr) {
        const Metrics &metrics = Metrics::getInstance();
        const int textureSize = std::min(metrics.getVirtualW(), metrics.getVirtualH());
        // On success the frame buffer stays bound, so everything drawn up to the unbind below
        // lands in the texture. On failure the caller gets null and the preview goes to the screen
        // instead.
        target = newPreviewTexture(textureSize);
        *renderToTexture = target;
        if (target != nullptr) {
            size = static_cast<float>(textureSize);
            // Taken from the table rather than from the texture's size, so how much of the texture
            // the map covers depends on both.
            cell = textureCellSize(largest);
        }
    }

    // The viewport is not among the saved attributes, which is why the texture path keeps and
    // restores it by hand.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_POLYGON_BIT);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, 0, 0};
    if (target != nullptr) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        // One unit is one texel here, while the screen path below works in the virtual screen
        // size.
        glOrtho(0, size, 0, size, 0, 1);
        glViewport(0, 0, static_cast<GLsizei>(size), static_cast<GLsizei>(size));
    } else {
        const Metrics &metrics = Metrics::getInstance();
        glOrtho(0, metrics.getVirtualW(), 0, metrics.getVirtualH(), 0, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Drawn onto the screen, the preview's top-left corner is (screenX, screenY).
    if (target == nullptr) glTranslatef(static_cast<float>(screenX), static_cast<float>(screenY) - size, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    glColor3f(0.0f, 0.0f, 0.0f);

    renderPreviewCells(*map, renderAll, size, cell);
    // The start marks come last so that no cell is painted over them.
    renderPreviewStartLocations(*map, size, cell, target != nullptr);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Leaves the modelview matrix selected for whatever is drawn next.
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    if (target != nullptr) {
        // The cast holds because target can only come from newPreviewTexture. The viewport belongs
        // to the context and not to the frame buffer, so unbinding alone would leave the texture's
        // size in force on the screen.
        static_cast<Shared::Graphics::Gl::Texture2DGl *>(target)->unbindFrameBuffer();
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

}}  // namespace Zorvan::Game
