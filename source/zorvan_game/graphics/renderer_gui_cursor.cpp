// What the in-game input shows of itself: in the world, the ghost of the
// building being placed or the marker where the last order went; on the
// screen, the rubber band of a drag.

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>

#include "game/game.h"
#include "global/config.h"
#include "graphics/model_renderer.h"
#include "graphics/particle_math.h"
#include "graphics/renderer.h"
#include "gui/gui.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec4f;

namespace {

bool recordMode() { return Config::getInstance().getBool("RecordMode", "false"); }

// The caller passes its own __LINE__, since the macro used in here would name this helper. A text
// longer than the buffer is cut off by snprintf.
[[noreturn]] void throwMissing(const char *what, int line) {
    char message[512];
    std::snprintf(message, sizeof(message), "In [%s::%s] Line: %d %s", "zorvan_game/graphics/renderer",
                  "Zorvan::Game::Renderer::renderMouse3d", line, what);
    throw Shared::Platform::talvor_runtime_error(message);
}

// Two four-sided cones, the lower one's tip on the origin, turned about the
// vertical by rotation degrees (the frame is already turned to point along z).
void drawMarkerCones(int rotation) {
    GLUquadricObj *cone = gluNewQuadric();
    gluQuadricDrawStyle(cone, GLU_FILL);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    // After the first turn local z points down, so this cone narrows from radius 0.5 at the origin
    // to its tip 2 units below.
    gluCylinder(cone, 0.5, 0.0, 2.0, 4, 1);
    // gluCylinder leaves its ends open; a cylinder of height 0 that shrinks to radius 0 is a flat
    // lid over the base.
    gluCylinder(cone, 0.5, 0.0, 0.0, 4, 1);
    glTranslatef(0.0f, 0.0f, 1.0f);
    // Starts 1 unit lower and is 1 long, so both tips meet at the same point.
    gluCylinder(cone, 0.7, 0.0, 1.0, 4, 1);
    gluCylinder(cone, 0.7, 0.0, 0.0, 4, 1);
    gluDeleteQuadric(cone);
}

}  // namespace

void Renderer::renderMouse3d() {
    // Headless and record mode leave before the checks below, so there a missing game or map does
    // not throw.
    if (Shared::Util::headlessMode || recordMode()) return;
    if (game == nullptr) throwMissing("game == NULL", __LINE__);
    const Gui *gui = game->getGui();
    if (gui == nullptr) throwMissing("game->getGui() == NULL", __LINE__);
    const Mouse3d *mouse3d = gui->getMouse3d();
    if (mouse3d == nullptr) throwMissing("game->getGui()->getMouse3d() == NULL", __LINE__);
    const Map *map = game->getWorld() != nullptr ? game->getWorld()->getMap() : nullptr;
    if (map == nullptr) throwMissing("map == NULL", __LINE__);

    const bool placing = gui->isChoosingBuildingSite();
    // Placing a building draws even while the pointer marker is disabled, but neither is drawn
    // without a valid world position.
    if (!(mouse3d->isEnabled() || placing) || !gui->isValidPosObjWorld()) return;
    const Vec2i &cell = gui->getPosObjWorld();

    glMatrixMode(GL_MODELVIEW);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_COLOR_MATERIAL);
    // The depth test stays on but nothing is written, so the see-through shape does not hide what
    // is drawn after it.
    glDepthMask(GL_FALSE);

    // Placing with no building chosen falls through to the marker.
    if (placing && gui->getBuilding() != nullptr) {
        modelRenderer->begin(true, true, false, false, nullptr);
        renderGhostModel(gui->getBuilding(), cell, gui->getSelectedFacing(), nullptr);
        modelRenderer->end();
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
        return;
    }

    glPushMatrix();
    // A position without a cell counts as height 0.
    const Cell *ground = map->getCell(cell, false);
    const float height = ground != nullptr ? Shared::Graphics::truncateDecimal(ground->getHeight()) : 0.0f;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    // The marker turns transparent as the fade grows: a fade of 0.25 gives alpha 0.75.
    const Vec4f color(1.0f, 0.0f, 0.0f, 1.0f - mouse3d->getFade());
    glColor4f(color.x, color.y, color.z, color.w);
    const GLfloat ambient[4] = {color.x, color.y, color.z, color.w};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    // Raised by 2, the length of the longer cone, so the tips touch the ground height.
    glTranslatef(static_cast<float>(cell.x), height + 2.0f, static_cast<float>(cell.y));
    drawMarkerCones(mouse3d->getRotation());
    glPopAttrib();
    // The matrix mode is still modelview, so this undoes the push above; attributes have their own
    // stack.
    glPopMatrix();
}

void Renderer::renderSelectionBox() {
    // Without a game this returns quietly, where renderMouse3d throws.
    if (Shared::Util::headlessMode || recordMode() || game == nullptr) return;
    const SelectionQuad *quad = game->getGui()->getSelectionQuad();
    if (!quad->isEnabled()) return;
    const Vec2i &a = quad->getPosDown();
    const Vec2i &b = quad->getPosUp();
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    // The two drag points are opposite corners, in whichever direction the drag went: (100, 50)
    // and (300, 200) add (300, 50) and (100, 200). The loop closes the fourth side itself.
    glBegin(GL_LINE_LOOP);
    glVertex2i(a.x, a.y);
    glVertex2i(b.x, a.y);
    glVertex2i(b.x, b.y);
    glVertex2i(a.x, b.y);
    glEnd();
    glPopAttrib();
}

}}  // namespace Zorvan::Game
