// The models of the match: tileset objects and resources, units in their
// team colours, the ghosts of buildings not begun, the picking pass and the
// debug titles over the units.

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "game/game.h"
#include "graphics/gl/model_renderer_gl.h"
#include "graphics/mesh_placement.h"
#include "graphics/mesh_callback_team_color.h"
#include "graphics/model.h"
#include "graphics/particle_math.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/team_color.h"
#include "graphics/unit_model_drawing.h"
#include "graphics/texture2d.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/die_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/tileset.h"
#include "world/time_flow.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Model;
using Shared::Graphics::ModelRenderer;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

bool isAirUnit(const Unit *unit) { return unit->getType()->getField() == fAir; }

// Goes by the skills of the unit's type, not by what the unit is doing now: a unit that stands
// still is mobile if its type has a move skill.
bool isMobile(const Unit *unit) { return unit->getType()->hasSkillClass(scMove); }

Vec4f factionColor(const Faction *faction, float alpha) {
    const Vec3f color = teamColorOf(faction);
    return Vec4f(color.x, color.y, color.z, alpha);
}

void setMaterial(GLenum which, const Vec4f &color) {
    const GLfloat values[4] = {color.x, color.y, color.z, color.w};
    glMaterialfv(GL_FRONT_AND_BACK, which, values);
}

}  // namespace

// State is pushed and the model renderer begun at the first object that has a model, and undone
// only if that happened. A view without such objects therefore touches neither.
void Renderer::renderObjects() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const World *world = game->getWorld();
    // A value of -1 sets no limit. With 5, the first five animated objects drawn take their own
    // progress and the others are held at 0; with 0 all are held there.
    thread_local WatchedSetting<int> animatedObjects("AnimatedTilesetObjects", "-1");
    int animationBudget = animatedObjects.get();
    const Vec3f light = world->getTimeFlow()->computeLightColor();
    const Vec3f &tilesetFog = world->getTileset()->getFogColor();
    // The tileset's fog colour is tinted channel by channel with the current light, then darkened
    // further for each object by its fog of war value.
    const Vec3f baseFog(tilesetFog.x * light.x, tilesetFog.y * light.y, tilesetFog.z * light.z);
    const Shared::Graphics::Texture2D *fogTexture = world->getMinimap()->getFowTexture();
    const std::vector<Object *> &objects = getVisibleAreaCache().getVisibleObjects();
    Shared::Graphics::Gl::ModelRendererGl *models = glModelRenderer();

    bool begun = false;
    // The list is walked from its end, so a limited animation budget goes to the objects listed
    // last.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Object *object = *it;
        Model *model = const_cast<Model *>(object->getModelPtr());
        if (model == nullptr) continue;
        if (!begun) {
            // GL_COLOR_BUFFER_BIT is included because the alpha function set below belongs to that
            // group and would otherwise outlast this method.
            glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_FOG_BIT | GL_LIGHTING_BIT);
            if (!reducedEffects && shadows == shadowsShadowMapping) bindShadowTextureForModels();
            glActiveTexture(GL_TEXTURE0);
            glEnable(GL_COLOR_MATERIAL);
            glAlphaFunc(GL_GREATER, 0.5f);
            modelRenderer->begin(true, true, false, false, nullptr);
            begun = true;
        }
        const Vec2i &mapPos = object->getMapPos();
        // One fog pixel covers two by two map cells: an object at (13, 6) reads pixel (6, 3).
        // Without a fog texture the object is drawn at full brightness.
        const float fow = fogTexture != nullptr ? fogTexture->getPixmap()->getComponentf(mapPos.x / 2, mapPos.y / 2)
                                                : 1.0f;
        glColor4f(fow, fow, fow, 1.0f);
        // With fow at 0.5 the ambient channels come to 0.35 while alpha stays at 0.7, so the fog
        // of war darkens an object without making it more transparent.
        setMaterial(GL_AMBIENT, Vec4f(0.7f * fow, 0.7f * fow, 0.7f * fow, 0.7f));
        const GLfloat fogColor[4] = {baseFog.x * fow, baseFog.y * fow, baseFog.z * fow, 1.0f};
        glFogfv(GL_FOG_COLOR, fogColor);

        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        const Vec3f &pos = object->getPos();
        glTranslatef(pos.x, pos.y, pos.z);
        glRotatef(object->getRotation(), 0.0f, 1.0f, 0.0f);
        float progress = 0.0f;
        if (animationBudget == -1) {
            progress = object->getAnimProgress();
        } else if (object->isAnimated() && animationBudget > 0) {
            progress = object->getAnimProgress();
            --animationBudget;
        }
        model->updateInterpolationData(progress, true);
        modelRenderer->render(model, ModelRenderer::rmNormal);
        triangleCount += static_cast<int>(model->getTriangleCount());
        pointCount += static_cast<int>(model->getVertexCount());
        glPopMatrix();
    }
    if (begun) {
        modelRenderer->end();
        glPopAttrib();
        rasterizerHandoff.handOver();
    }
    // Set on every way out of the loop, so the flag does not depend on whether an object was
    // drawn.
    if (models != nullptr) models->setDuplicateTexCoords(true);
}

// Leaves unit 2 active, so a caller has to select unit 0 again before it draws. The callers push
// the texture and enable state first, and their glPopAttrib takes the shadow unit's settings away
// again.
void Renderer::bindShadowTextureForModels() {
    if (!shadowTextureValid) return;
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    if (Shared::Graphics::Gl::ModelRendererGl *models = glModelRenderer()) models->setDuplicateTexCoords(true);
    enableShadowProjection();
}

// Draws either the air units or all others. Solid units are handed to the GL model renderer with
// their placement and drawn together by drawPlaced; fading units, or all of them if there is no GL
// model renderer, wait in unitsDrawnAlone and go through drawUnitAlone.
void Renderer::renderUnits(bool airUnits) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    // The title list starts over with each call, so it holds the units of this pass only.
    unitTitleList.clear();
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    Shared::Graphics::Gl::ModelRendererGl *models = glModelRenderer();
    // begin receives the address of this local, so it has to stay in scope until end has been
    // called.
    MeshCallbackTeamColor teamColor;
    teamColor.setTeamColorsEnabled(!noTeamColors);
    unitsDrawnAlone.clear();
    bool begun = false;
    for (Unit *unit : units) {
        if (isAirUnit(unit) != airUnits) continue;
        Model *model = const_cast<Model *>(unit->getCurrentModelPtr());
        if (model == nullptr) continue;
        if (!begun) {
            // The alpha function is not covered by these bits, so glPopAttrib does not bring it
            // back; the last line of the method sets it instead.
            glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_FOG_BIT | GL_LIGHTING_BIT);
            glEnable(GL_COLOR_MATERIAL);
            glAlphaFunc(GL_GREATER, 0.02f);
            if (!reducedEffects && shadows == shadowsShadowMapping) bindShadowTextureForModels();
            glActiveTexture(GL_TEXTURE0);
            modelRenderer->begin(true, true, true, false, &teamColor);
            begun = true;
        }
        // A fading unit is see-through: drawn after the others, it shows
        // what stands behind it.
        if (models == nullptr || isFading(unit)) {
            unitsDrawnAlone.push_back(unit);
        } else {
            teamColor.setTeamTexture(unit->getFaction()->getTexture());
            model->updateInterpolationData(unitAnimationTime(unit), unitAnimationCycles(unit));
            models->renderPlaced(model, Shared::Graphics::MeshPlacement::at(unit->getCurrVector(),
                                                                            unit->getRotationZ(),
                                                                            unit->getRotationX(), unit->getRotation()));
            countDrawn(*model);
        }
        // Reached by units put aside for later as well, so they too are marked visible and can get
        // a title.
        noteUnitDrawn(unit);
    }
    // Has to come before the loop below: the solid units must already be in the picture for a
    // fading one to blend over them.
    if (models != nullptr) models->drawPlaced();
    for (Unit *unit : unitsDrawnAlone) {
        teamColor.setTeamTexture(unit->getFaction()->getTexture());
        drawUnitAlone(unit);
    }
    // A unit enters unitsDrawnAlone only after begin was called, so the loop above never draws
    // outside a begin and end pair.
    if (begun) {
        modelRenderer->end();
        glPopAttrib();
        rasterizerHandoff.handOver();
    }
    if (models != nullptr) models->setDuplicateTexCoords(true);
    glAlphaFunc(GL_GREATER, 0.0f);
}

// True only for a die skill whose type asks for fading. Units without a current skill or with one
// of another class give false, and the class test spares them the dynamic_cast.
bool Renderer::isFading(const Unit *unit) {
    const SkillType *skill = unit->getCurrSkill();
    const auto *die = skill != nullptr && skill->getClass() == scDie ? dynamic_cast<const DieSkillType *>(skill)
                                                                     : nullptr;
    return die != nullptr && die->getFade();
}

// Expects a unit with a model and does not test for it; renderUnits has already passed over the
// units without one. It must run between the model renderer's begin and end.
void Renderer::drawUnitAlone(Unit *unit) {
    Model *model = const_cast<Model *>(unit->getCurrentModelPtr());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Vec3f pos = unit->getCurrVector();
    // The call nearest the draw acts first on the vertices: the model is turned about y, then x,
    // then z, and moved to its place last. Reordering these calls would swing tilted units round
    // the wrong axis.
    glTranslatef(pos.x, pos.y, pos.z);
    if (unit->getRotationZ() != 0.0f) glRotatef(unit->getRotationZ(), 0.0f, 0.0f, 1.0f);
    if (unit->getRotationX() != 0.0f) glRotatef(unit->getRotationX(), 1.0f, 0.0f, 0.0f);
    glRotatef(unit->getRotation(), 0.0f, 1.0f, 0.0f);
    if (isFading(unit)) {
        // Opacity falls as the animation runs: at a time of 0.25 alpha is 0.75, and at 1 the unit
        // is gone.
        const float alpha = 1.0f - unitAnimationTime(unit);
        // Colour material would let the current colour override the material set here, and the
        // alpha with it. The other branch turns it on again, so a unit drawn after a fading one
        // does not inherit this.
        glDisable(GL_COLOR_MATERIAL);
        setMaterial(GL_AMBIENT, Vec4f(1.0f, 1.0f, 1.0f, alpha));
        setMaterial(GL_DIFFUSE, Vec4f(1.0f, 1.0f, 1.0f, alpha));
    } else {
        glEnable(GL_COLOR_MATERIAL);
    }
    model->updateInterpolationData(unitAnimationTime(unit), unitAnimationCycles(unit));
    modelRenderer->render(model, ModelRenderer::rmNormal);
    countDrawn(*model);
    glPopMatrix();
}

void Renderer::countDrawn(const Model &model) {
    triangleCount += static_cast<int>(model.getTriangleCount());
    pointCount += static_cast<int>(model.getVertexCount());
}

// The title work is done only while the debug display is on and bit 2 of its level is set: levels
// 2, 3 and 6 have it, 4 does not. The camera's state key is kept with the list, as the screen
// positions hold for that view only.
void Renderer::noteUnitDrawn(Unit *unit) {
    unit->setVisible(true);
    if (showDebugUI && (debugUILevel & 2) != 0) {
        unit->setScreenPos(projectToScreen(unit->getCurrVector()));
        unitTitleList.push_back(unit);
        if (gameCamera != nullptr) unitTitleCameraKey = gameCamera->getStateKey();
    }
}

// Gives back the units in the order they were drawn with their pick colours. The reference is to a
// member list which the next call clears, so a caller that needs it longer has to copy it.
const std::vector<Unit *> &Renderer::renderUnitsForPicking() {
    std::vector<Unit *> &drawn = pickDrawnUnits;
    drawn.clear();
    if (Shared::Util::headlessMode) return drawn;
    const std::vector<Unit *> &units = getVisibleAreaCache().getQuadUnits();
    if (units.empty()) return drawn;
    bool begun = false;
    // Units that cannot move are drawn first. Clearing the depth buffer before the second pass
    // puts the mobile ones on top, so a worker behind a building can still be picked.
    for (const bool mobilePass : {false, true}) {
        if (mobilePass) glClear(GL_DEPTH_BUFFER_BIT);
        for (Unit *unit : units) {
            if (!unit->isAlive() || isMobile(unit) != mobilePass || unit->getCurrentModelPtr() == nullptr) continue;
            if (!begun) {
                modelRenderer->begin(false, false, false, true, nullptr);
                begun = true;
            }
            glMatrixMode(GL_MODELVIEW);
            // The colour must be set before the shape is drawn, and the unit is listed in the same
            // step so that list and picture agree.
            unit->applyPickColor();
            drawn.push_back(unit);
            drawUnitShape(modelRenderer, unit, ModelRenderer::rmSelection);
        }
    }
    if (begun) modelRenderer->end();
    return drawn;
}

void Renderer::renderUnitsToBuild() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const std::vector<PendingBuildInfo> &builds = getVisibleAreaCache().getPendingBuilds();
    if (builds.empty()) return;
    glMatrixMode(GL_MODELVIEW);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_COLOR_MATERIAL);
    // Ghosts write no depth, so overlapping ones do not cut each other out and nothing drawn later
    // is hidden by a building that does not exist yet.
    glDepthMask(GL_FALSE);
    modelRenderer->begin(true, true, false, false, nullptr);
    for (const PendingBuildInfo &build : builds) {
        // Pending buildings take the team colour at 0.4 alpha. Passing a colour also skips the
        // test for free cells in renderGhostModel.
        const Vec4f color = factionColor(build.unit->getFaction(), 0.4f);
        renderGhostModel(build.buildUnit, build.pos, build.facing, &color);
    }
    modelRenderer->end();
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}

// With a colour given, the ghost takes it as it is. With null the ground decides: half transparent
// white where the building's cells are free, half transparent red where they are not. The map is
// checked before the matrix is pushed, so the exception leaves the matrix stack as it was.
void Renderer::renderGhostModel(const UnitType *buildType, const Vec2i &position, int facing, const Vec4f *color) {
    const Map *map = game != nullptr && game->getWorld() != nullptr ? game->getWorld()->getMap() : nullptr;
    if (map == nullptr) {
        char message[512];
        std::snprintf(message, sizeof(message), "In [%s::%s] Line: %d map == NULL", "zorvan_game/graphics/renderer",
                      "Zorvan::Game::Renderer::renderGhostModel", __LINE__);
        throw Shared::Platform::talvor_runtime_error(message);
    }
    glPushMatrix();
    // Moves the model from the first cell to the middle of its footprint: size 1 adds 0, size 2
    // adds 0.5, and size 3 adds 1, so at x = 10 a building of size 3 stands at 11.
    const float offset = static_cast<float>(buildType->getSize()) * 0.5f - 0.5f;
    const Cell *cell = map->getCell(position, false);
    // A position without a cell puts the ghost at height 0.
    const float height = cell != nullptr ? Shared::Graphics::truncateDecimal(cell->getHeight()) : 0.0f;
    glTranslatef(static_cast<float>(position.x) + offset, height, static_cast<float>(position.y) + offset);
    Vec4f ghost;
    if (color != nullptr) {
        ghost = *color;
    } else if (map->isFreeCells(position, buildType->getSize(), fLand, true)) {
        ghost = Vec4f(1.0f, 1.0f, 1.0f, 0.5f);
    } else {
        ghost = Vec4f(1.0f, 0.0f, 0.0f, 0.5f);
    }
    glColor4f(ghost.x, ghost.y, ghost.z, ghost.w);
    setMaterial(GL_AMBIENT, ghost);
    // The ghost shows the start of the stop skill's animation. A type without that skill draws
    // nothing, but still reaches the glPopMatrix below.
    const SkillType *stop = buildType->getFirstSkillTypeOfClass(scStop);
    Model *model = stop != nullptr ? const_cast<Model *>(stop->getAnimation(0.0f)) : nullptr;
    if (model != nullptr) {
        // Facing counts quarter turns, so 3 turns the model by 270 degrees; 0 needs no rotation.
        if (facing * 90 > 0) glRotatef(static_cast<float>(facing * 90), 0.0f, 1.0f, 0.0f);
        model->updateInterpolationData(0.0f, false);
        modelRenderer->render(model, ModelRenderer::rmNormal);
    }
    glPopMatrix();
}

namespace {

// A title set on the unit wins. Otherwise the text is built from name, id and position, in the
// form "name - 42 [position]".
std::string unitTitle(const Unit *unit, bool translated) {
    if (!unit->getCurrentUnitTitle().empty()) return unit->getCurrentUnitTitle();
    return unit->getFullName(translated) + " - " + std::to_string(unit->getId()) + " [" +
           unit->getPos().toText() + "]";
}

// Each listed unit's title at its screen position, drawn by draw (text, x, y).
template <typename Draw>
void drawUnitTitles(const std::vector<const Unit *> &units, bool translated, Draw draw) {
    for (const Unit *unit : units) {
        if (unit == nullptr) continue;
        const Vec3f &screen = unit->getScreenPos();
        // The text starts five pixels off the projected point, cut to whole pixels: (120.4, 80.0)
        // becomes (125, 85). A negative coordinate is mirrored to its positive value first.
        draw(unitTitle(unit, translated), static_cast<int>(std::fabs(screen.x) + 5),
             static_cast<int>(std::fabs(screen.y) + 5));
    }
}

}  // namespace

// Uses the list up: once drawn, the titles are gone until renderUnits fills it again, so only one
// of the two title methods can show a given list.
void Renderer::renderUnitTitleTexts(Shared::Graphics::Font2D *font, const Vec3f &color) {
    if (Shared::Util::headlessMode || unitTitleList.empty()) return;
    const Vec4f textColor(color.x, color.y, color.z, 1.0f);
    drawUnitTitles(unitTitleList, game != nullptr && game->allowNativeLanguageTechtree(),
                   [&](const std::string &text, int x, int y) { renderText(text, font, textColor, x, y, false); });
    unitTitleList.clear();
}

// Differs from the 2D method only in the font and in drawing through renderText3D.
void Renderer::renderUnitTitleTexts3D(Shared::Graphics::Font3D *font, const Vec3f &color) {
    if (Shared::Util::headlessMode || unitTitleList.empty()) return;
    const Vec4f textColor(color.x, color.y, color.z, 1.0f);
    drawUnitTitles(unitTitleList, game != nullptr && game->allowNativeLanguageTechtree(),
                   [&](const std::string &text, int x, int y) { renderText3D(text, font, textColor, x, y, false); });
    unitTitleList.clear();
}

}}  // namespace Zorvan::Game
