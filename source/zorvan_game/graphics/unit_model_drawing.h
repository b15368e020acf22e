#pragma once

#include <GL/glew.h>

#include "graphics/model.h"
#include "graphics/model_renderer.h"
#include "type_instances/unit.h"

namespace Zorvan { namespace Game {

// The unit's animation time, 0..1 of its skill cycle.
inline float unitAnimationTime(const Unit *unit) {
    return static_cast<float>(unit->getAnimProgress()) / static_cast<float>(Unit::progressCycle);
}

// Whether the unit's animation wraps around (a live unit whose skill does
// not tie the animation to its progress).
inline bool unitAnimationCycles(const Unit *unit) { return unit->isAlive() && !unit->isAnimProgressBound(); }

// One unit's current model where it stands and turned its way, with the
// vertices (not the normals) of its animation frame: the flat passes of
// picking and the shadow casters. The caller has begun the model renderer.
inline void drawUnitShape(Shared::Graphics::ModelRenderer *modelRenderer, Unit *unit, int renderMode) {
    auto *model = const_cast<Shared::Graphics::Model *>(unit->getCurrentModelPtr());
    if (model == nullptr) return;
    glPushMatrix();
    const Shared::Graphics::Vec3f pos = unit->getCurrVector();
    glTranslatef(pos.x, pos.y, pos.z);
    glRotatef(unit->getRotation(), 0.0f, 1.0f, 0.0f);
    model->updateInterpolationVertices(unitAnimationTime(unit), unitAnimationCycles(unit));
    modelRenderer->render(model, renderMode);
    glPopMatrix();
}

}}  // namespace Zorvan::Game
