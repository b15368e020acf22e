// Picking: which units lie in a screen rectangle and which map object lies
// under a point, by colour picking, by a frustum test or through the OpenGL
// selection buffer ("SelectionType").

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "global/config.h"
#include "global/metrics.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/model.h"
#include "graphics/model_renderer.h"
#include "graphics/renderer.h"
#include "graphics/unit_model_drawing.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::BaseColorPickEntity;
using Shared::Graphics::Model;
using Shared::Graphics::ModelRenderer;
using Shared::Graphics::Vec3f;

namespace {

// Centre and size in virtual screen units. gluPickMatrix wants the centre of its region, while
// glScissor wants a corner, so pickByColor works out the corner itself and takes only the size
// from here.
struct PickRectangle {
    int centerX;
    int centerY;
    int width;
    int height;
};

// The corners may come in either order, as a drag can go any way. A plain click has both corners
// equal, and the minimum of 2 keeps it from giving an empty region: (100,200) and (140,200) give
// centre (120,200), width 40 and height 2.
PickRectangle pickRectangle(const Vec2i &a, const Vec2i &b) {
    return PickRectangle{(a.x + b.x) / 2, (a.y + b.y) / 2, std::max(std::abs(b.x - a.x), 2),
                         std::max(std::abs(b.y - a.y), 2)};
}

void printSelectionError(int value) {
    std::printf("OpenGL error #%d [0x%X] : [%s] at file: [%s], line: %d\n", value, static_cast<unsigned>(value),
                reinterpret_cast<const char *>(gluErrorString(static_cast<GLenum>(value))), "renderer", __LINE__);
}

}  // namespace

// Replaces the current projection matrix without saving it, so a caller that needs the old one
// must push it first. With the pick matrix the view volume shrinks to the rectangle; without it
// the whole view is projected and the caller limits the drawing in another way.
void Renderer::applyPickProjection(const Vec2i &posDown, const Vec2i &posUp, bool withPickMatrix) {
    const Metrics &metrics = Metrics::getInstance();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (withPickMatrix) {
        // The pick matrix must be multiplied in before the perspective, so that it acts on
        // coordinates that are already projected. The rectangle is in virtual units, so the
        // viewport is given in virtual units too; only the aspect ratio below comes from the real
        // screen size.
        const PickRectangle rect = pickRectangle(posDown, posUp);
        GLint viewport[4] = {0, 0, metrics.getVirtualW(), metrics.getVirtualH()};
        gluPickMatrix(rect.centerX, rect.centerY, rect.width, rect.height, viewport);
    }
    gluPerspective(60.0,
                   static_cast<double>(metrics.getScreenW()) / static_cast<double>(metrics.getScreenH()), 1.0,
                   perspFarPlane);
    loadGameCameraMatrix();
}

// Units are appended to the list and the object is written only on a hit, so the caller must give
// both their starting values. The three methods differ in whether a picked unit keeps an object
// from being reported as well.
void Renderer::computeSelected(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                               const Vec2i &posDown, const Vec2i &posUp) {
    // Read when the settings change: a lookup by its key builds texts.
    if (selectionTypeWatch.readDue()) {
        // Lower case lets the setting be written in any case. Any value other than "color" and
        // "frustum" ends in the selection buffer method.
        selectionType = Shared::Util::toLowerCase(Config::getInstance().getString("SelectionType", "color"));
    }
    const std::string &method = selectionType;
    if (method == "color") {
        pickByColor(units, object, withObjectSelection, posDown, posUp);
    } else if (method == "frustum") {
        pickByFrustum(units, object, withObjectSelection, posDown, posUp);
    } else {
        pickBySelectBuffer(units, object, withObjectSelection, posDown, posUp);
    }
}

// Draws the units in their pick colours, reads the rectangle back and turns the colours found into
// list indexes. Objects are drawn and read in a second round, and only if no living unit was
// found.
void Renderer::pickByColor(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                           const Vec2i &posDown, const Vec2i &posUp) {
    if (Shared::Util::headlessMode) return;
    const Metrics &metrics = Metrics::getInstance();
    // Mouse positions are in virtual units and the pixels read back are in screen units.
    // Multiplying before dividing keeps the precision of the integers: x = 101 with a screen width
    // of 1280 and a virtual width of 1024 gives 129280 / 1024 = 126.
    const int x = std::min(posDown.x, posUp.x) * metrics.getScreenW() / metrics.getVirtualW();
    const int y = std::min(posDown.y, posUp.y) * metrics.getScreenH() / metrics.getVirtualH();
    const PickRectangle rect = pickRectangle(posDown, posUp);
    const int w = rect.width * metrics.getScreenW() / metrics.getVirtualW();
    const int h = rect.height * metrics.getScreenH() / metrics.getVirtualH();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyPickProjection(posDown, posUp, false);
    // Only the rectangle is read back: the pick colours are drawn there
    // alone, so the driver fills a few pixels where it filled the view
    // again for each click.
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);

    // Room for a crowded view at the first click, so that later ones do not
    // grow the lists.
    if (pickEntities.capacity() < pickRoom) {
        pickEntities.reserve(pickRoom);
        pickedIndexes.reserve(pickRoom);
    }
    const std::vector<Unit *> &drawn = renderUnitsForPicking();
    bool unitFound = false;
    if (!drawn.empty()) {
        // The entities keep the order of the drawn units, so an index from getPickedList names the
        // same place in both lists. Filtering or sorting one of them alone would select the wrong
        // units.
        pickEntities.assign(drawn.begin(), drawn.end());
        BaseColorPickEntity::getPickedList(x, y, w, h, pickEntities, pickedIndexes);
        for (int index : pickedIndexes) {
            if (index >= 0 && index < static_cast<int>(drawn.size()) && drawn[index]->isAlive()) {
                units.push_back(drawn[index]);
                unitFound = true;
            }
        }
    }
    if (withObjectSelection && !unitFound) {
        std::vector<Object *> &picked = pickDrawnObjects;
        picked.clear();
        for (Object *each : getVisibleAreaCache().getVisibleObjects()) {
            Model *model = const_cast<Model *>(each->getModelPtr());
            if (model == nullptr) continue;
            // The renderer is begun at the first object that has a model, so a view without such
            // objects never begins it. The end below depends on the same condition, the list being
            // empty or not.
            if (picked.empty()) modelRenderer->begin(false, false, false, true, nullptr);
            glPushMatrix();
            const Vec3f &pos = each->getPos();
            glTranslatef(pos.x, pos.y, pos.z);
            glRotatef(each->getRotation(), 0.0f, 1.0f, 0.0f);
            // The colour has to be set before the model is drawn, and the object joins the list in
            // the same step, so list order and drawing order agree.
            each->applyPickColor();
            picked.push_back(each);
            modelRenderer->render(model, ModelRenderer::rmSelection);
            glPopMatrix();
        }
        if (!picked.empty()) {
            modelRenderer->end();
            pickEntities.assign(picked.begin(), picked.end());
            BaseColorPickEntity::getPickedList(x, y, w, h, pickEntities, pickedIndexes);
            for (int index : pickedIndexes) {
                if (index >= 0 && index < static_cast<int>(picked.size())) {
                    // A single object can be selected, so the first valid index ends the search.
                    object = picked[index];
                    break;
                }
            }
        }
    }
    glPopAttrib();
    // The push was made on the modelview stack, so that mode is chosen again before the pop,
    // whatever mode the drawing left.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Draws nothing: the planes of the narrowed view volume are tested against boxes around the units
// and objects that the current view already holds. A unit hidden behind another is therefore
// picked as well.
void Renderer::pickByFrustum(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                             const Vec2i &posDown, const Vec2i &posUp) {
    // Only the planes of this local cache are used. The lists come from the view's own cache,
    // whose planes must stay those of the whole view.
    VisibleAreaCache pickCache;
    if (!Shared::Util::headlessMode) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        applyPickProjection(posDown, posUp, true);
        // The mode is named again because the planes are computed, and the matrix popped, after
        // the camera was loaded; the pop has to meet the stack that was pushed above.
        glMatrixMode(GL_PROJECTION);
        computeFrustumPlanes(pickCache);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    const FrustumPlanes &planes = pickCache.getFrustumPlanes();
    const VisibleAreaCache &cache = getVisibleAreaCache();
    for (Unit *unit : cache.getQuadUnits()) {
        if (unit == nullptr || !unit->isAlive()) continue;
        const Vec3f middle = unit->getCurrMidHeightVector();
        if (isBoxVisible(planes, middle.x, middle.y, middle.z, static_cast<float>(unit->getType()->getRenderSize()))) {
            units.push_back(unit);
        }
    }
    if (!withObjectSelection) return;
    for (Object *each : cache.getVisibleObjects()) {
        if (each == nullptr) continue;
        const Vec3f &pos = each->getPos();
        if (isBoxVisible(planes, pos.x, pos.y, pos.z, 1.0f)) {
            // The first hit in list order wins, not the nearest one, and it is reported even when
            // units were picked too.
            object = each;
            return;
        }
    }
}

// Draws in OpenGL's selection mode, which writes no pixels but records the name of each item that
// touches the pick region. Names are list indexes, with objects shifted by objectNameOffset so
// that one number tells both kind and place.
void Renderer::pickBySelectBuffer(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                                  const Vec2i &posDown, const Vec2i &posUp) {
    if (Shared::Util::headlessMode) return;
    GLuint buffer[selectBufferSize];
    // OpenGL requires the buffer to be set before selection mode is entered, and it must stay
    // alive until that mode is left.
    glSelectBuffer(selectBufferSize, buffer);
    const GLint entered = glRenderMode(GL_SELECT);
    if (entered < 0) printSelectionError(entered);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyPickProjection(posDown, posUp, true);

    const VisibleAreaCache &cache = getVisibleAreaCache();
    const std::vector<Unit *> &quadUnits = cache.getQuadUnits();
    bool begun = false;
    // Begins at the first item that is really drawn and does nothing on later calls. The units and
    // the objects each get their own begin and end, and glInitNames empties the name stack each
    // time.
    const auto beginDrawing = [this, &begun]() {
        if (begun) return;
        glDisable(GL_LIGHTING);
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_TEXTURE_2D);
        modelRenderer->begin(false, false, false, false, nullptr);
        glInitNames();
        begun = true;
    };
    const auto endDrawing = [this, &begun]() {
        if (!begun) return;
        modelRenderer->end();
        glPopAttrib();
        begun = false;
    };
    // Units without a move skill are drawn before those with one. Hit records follow the drawing
    // order, so the unmoving units also come first in the result.
    for (const bool mobilePass : {false, true}) {
        for (std::size_t i = 0; i < quadUnits.size(); ++i) {
            Unit *unit = quadUnits[i];
            if (!unit->isAlive() || unit->getType()->hasSkillClass(scMove) != mobilePass ||
                unit->getCurrentModelPtr() == nullptr) {
                continue;
            }
            beginDrawing();
            // The name is the place in the full quad list, skipped units included, because the
            // decoding below looks it up in that list.
            glPushName(static_cast<GLuint>(i));
            drawUnitShape(modelRenderer, unit, ModelRenderer::rmSelection);
            glPopName();
        }
    }
    endDrawing();
    if (withObjectSelection) {
        const std::vector<Object *> &objects = cache.getVisibleObjects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Model *model = const_cast<Model *>(objects[i]->getModelPtr());
            if (model == nullptr) continue;
            beginDrawing();
            glPushName(static_cast<GLuint>(objectNameOffset + i));
            glPushMatrix();
            const Vec3f &pos = objects[i]->getPos();
            glTranslatef(pos.x, pos.y, pos.z);
            glRotatef(objects[i]->getRotation(), 0.0f, 1.0f, 0.0f);
            modelRenderer->render(model, ModelRenderer::rmSelection);
            glPopMatrix();
            glPopName();
        }
        endDrawing();
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Leaving selection mode returns the number of hit records. It is negative when the buffer
    // overflowed, and then nothing is picked.
    const GLint hits = glRenderMode(GL_RENDER);
    if (hits < 0) {
        printSelectionError(hits);
        return;
    }
    const VisibleAreaCache &after = getVisibleAreaCache();
    // Each hit holds one name: the count, the two depths and the name.
    for (GLint k = 0; k < hits && 4 * k + 3 < selectBufferSize; ++k) {
        // A record takes four entries, so the names of the first three hits lie at 3, 7 and 11.
        // The loop condition keeps this index inside the buffer.
        const GLuint name = buffer[4 * k + 3];
        if (name < objectNameOffset) {
            if (name < after.getQuadUnits().size() && after.getQuadUnits()[name]->isAlive()) {
                units.push_back(after.getQuadUnits()[name]);
            }
        } else if (name - objectNameOffset < after.getVisibleObjects().size()) {
            object = after.getVisibleObjects()[name - objectNameOffset];
            // Units were drawn first, so their records come before those of the objects, and
            // stopping at the first object loses no unit.
            if (withObjectSelection) break;
        }
    }
}

}}  // namespace Zorvan::Game
