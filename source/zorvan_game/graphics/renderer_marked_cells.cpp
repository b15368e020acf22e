// The players' map markers over the 3D view, at the projected positions of
// their surface cells: the mark picture first, then the note of the marker
// under the mouse.

#include <GL/glew.h>

#include "game/game.h"
#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/team_color.h"
#include "graphics/texture2d.h"
#include "util/headless_mode.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// The picture stands this far below the cell's projected point.
constexpr int markDrop = 40;

}  // namespace

// Pass 0 draws the pictures and any other pass tests the mouse and draws the notes, so pass 0 has
// to run first if no picture is to cover a note. Nothing is kept between passes: each one projects
// the cells anew.
void Renderer::renderMarkedCells(int renderPass, int mouseX, int mouseY, const Texture2D *markTexture) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr || markTexture == nullptr) {
        return;
    }
    const auto &markers = game->getMarkedCells();
    if (markers.empty()) return;
    if (!markTexture->getInitialised()) initTexture(rsGame, const_cast<Texture2D *>(markTexture));
    const int w = markTexture->getTextureWidth();
    const int h = markTexture->getTextureHeight();
    for (const auto &entry : markers) {
        const NetworkMarkedCell &marker = entry.second;
        if (!isMarkerShownToLocalTeam(marker)) continue;
        // The division truncates, so two cells along each axis share one surface cell: (36, 20)
        // and (37, 21) both give (18, 10).
        const Vec2i surface(marker.targetPos.x / 2, marker.targetPos.y / 2);
        Vec3f screen;
        // A cell the cache can't place on the screen gets neither picture nor note.
        if (!visibleAreaCache.findVisibleCellScreenPosition(surface, screen)) continue;
        const int x = static_cast<int>(screen.x);
        const int y = static_cast<int>(screen.y);
        if (renderPass == 0) {
            const Vec3f color = marker.faction != nullptr ? teamColorOf(marker.faction) : Vec3f(1.0f, 0.0f, 1.0f);
            // These groups hold the blend function, texture environment, colour and enables set
            // below, so one marker's settings don't reach later drawing.
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(color.x, color.y, color.z, 0.8f);
            glDisable(GL_LIGHTING);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            renderQuad(x, y - markDrop, w, h, markTexture);
            // The hit area has the corner and size given to the picture, edges excluded. A 64 by
            // 64 picture for a cell at x = 300, y = 200 accepts x from 301 to 363 and y from 161
            // to 223.
            glPopAttrib();
        } else if (!marker.note.empty() && mouseX > x && mouseX < x + w && mouseY > y - markDrop &&
                   mouseY < y - markDrop + h) {
            const Vec4f noteColor(1.0f, 1.0f, 1.0f, 0.25f);
            CoreData &coreData = CoreData::getInstance();
            if (font3DRenderingEnabled) {
                auto *font = static_cast<Shared::Graphics::Font3D *>(coreData.getConsoleFont3D());
                if (font != nullptr) renderTextShadow3D(marker.note, font, noteColor, x, y, false);
            } else {
                auto *font = static_cast<Shared::Graphics::Font2D *>(coreData.getConsoleFont());
                if (font != nullptr) renderTextShadow(marker.note, font, noteColor, x, y, false);
            }
        }
    }
}

}}  // namespace Zorvan::Game
