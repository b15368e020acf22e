// The scene's light for the time of day, the unit lights of the night, the
// shadow pass into the shadow texture and the frame-rate switch that turns
// the costly effects off while the frames are slow.

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "graphics/model.h"
#include "graphics/model_renderer.h"
#include "graphics/renderer.h"
#include "graphics/unit_model_drawing.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "world/tileset.h"
#include "world/time_flow.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Model;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// The light angles below are in radians, measured from one horizon up across the sky to the other.
constexpr float pi = 3.1415925f;
constexpr float lowestLightAngle = 0.39269906f;
constexpr float highestLightAngle = 2.7488935f;
// GL ignores this length for a directional light, but the nearest-light test in setupLighting
// compares it with the unit lights, which must come out closer.
constexpr float sunDistance = 10000000.0f;
constexpr float unitLightRange = 100.0f;
// Casters are drawn without the glow treatment of the normal mode.
constexpr int shadowRenderMode = 2;

// Column-major: scale by one half, then move by one half.
const GLfloat biasMatrix[16] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f};

float clampAngle(float angle) { return std::min(std::max(angle, lowestLightAngle), highestLightAngle); }

float distance(const Vec3f &a, const Vec3f &b) {
    const Vec3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void setLight(GLenum light, GLenum which, const Vec3f &color) {
    const GLfloat values[4] = {color.x, color.y, color.z, 1.0f};
    glLightfv(light, which, values);
}

}  // namespace

// Six o'clock gives 0, noon half of pi and 18 o'clock pi before clamping, so the angle stands
// still until 7:30 and again from 16:30.
float Renderer::sunAngleOfDay(float hours) { return clampAngle((hours - 6.0f) / 12.0f * pi); }

// Hours after midnight are moved up by 24 so that the night runs unbroken from 18 to 30. The moon
// goes the other way from the sun: at 2 o'clock shifted is 26 and the angle is a third of pi, or
// 60 degrees.
float Renderer::moonAngleOfDay(float hours) {
    const float shifted = hours < 6.0f ? hours + 24.0f : hours;
    return clampAngle((1.0f - (shifted - 18.0f) / 12.0f) * pi);
}

void Renderer::setupLighting() {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    const World *world = game->getWorld();
    const float hours = world->getTimeFlow()->getTime();
    // renderShadowsToTexture makes the same choice between sun and moon. Change both together, or
    // the shadows will fall away from the light.
    const float angle = hours > 6.0f && hours < 18.0f ? sunAngleOfDay(hours) : moonAngleOfDay(hours);
    // The zero w marks a directional light, which the shadow pass later reads to pick its
    // projection. At noon x is about 0 and y is the full distance.
    nearestLightPosition = Vec4f(-std::cos(angle) * sunDistance, std::sin(angle) * sunDistance, 0.0f, 0.0f);
    const GLfloat direction[4] = {nearestLightPosition.x, nearestLightPosition.y, nearestLightPosition.z, 0.0f};
    // GL transforms this position by the current modelview matrix, so the camera's view must be
    // loaded before this method is called.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);

    const Vec3f light = world->getTimeFlow()->computeLightColor();
    setLight(GL_LIGHT0, GL_AMBIENT, light * 0.4f);
    setLight(GL_LIGHT0, GL_DIFFUSE, light);
    setLight(GL_LIGHT0, GL_SPECULAR, Vec3f(0.0f, 0.0f, 0.0f));
    const Vec3f &fog = world->getTileset()->getFogColor();
    // The fog is tinted by the light of the hour, so that it darkens together with the scene.
    const GLfloat fogColor[4] = {fog.x * light.x, fog.y * light.y, fog.z * light.z, 1.0f};
    glFogfv(GL_FOG_COLOR, fogColor);

    // Unit lights of the previous frame would otherwise stay on, both by day and when fewer units
    // qualify now.
    for (int i = 1; i < maxLights; ++i) glDisable(GL_LIGHT0 + i);
    if (!(hours < 7.0f || hours > 17.0f)) return;
    const Vec3f camera = gameCamera != nullptr ? gameCamera->getPos() : Vec3f();
    int lightIndex = 1;
    for (const Unit *unit : getVisibleAreaCache().getQuadUnits()) {
        // Light 0 belongs to the sun or moon, which leaves maxLights - 1 for units. They go to the
        // first units that qualify in cache order, not to the closest ones.
        if (lightIndex >= maxLights) break;
        const UnitType *type = unit->getType();
        const Vec3f middle = unit->getCurrMidHeightVector();
        if (!world->isUnitShownToLocalTeam(unit) || distance(camera, middle) >= unitLightRange || !type->getLight() ||
            !unit->isOperative()) {
            continue;
        }
        const Vec3f at = middle + Vec3f(0.0f, 4.0f, 0.0f);
        const GLenum lightName = GL_LIGHT0 + lightIndex;
        const GLfloat position[4] = {at.x, at.y, at.z, 1.0f};
        glEnable(lightName);
        glLightfv(lightName, GL_POSITION, position);
        setLight(lightName, GL_AMBIENT, type->getLightColor());
        setLight(lightName, GL_DIFFUSE, type->getLightColor());
        setLight(lightName, GL_SPECULAR, type->getLightColor() * 0.3f);
        // With GL's default constant term of 1, a point 10 away gets 1 / (1 + 0.05 * 100), a sixth
        // of the light.
        glLightf(lightName, GL_QUADRATIC_ATTENUATION, 0.05f);
        ++lightIndex;
        const Vec3f nearest(nearestLightPosition.x, nearestLightPosition.y, nearestLightPosition.z);
        // The w of 1 tells renderShadowsToTexture to cast from this point instead of from the sky.
        if (distance(camera, at) < distance(camera, nearest)) nearestLightPosition = Vec4f(at.x, at.y, at.z, 1.0f);
    }
}

// Runs after setupLighting, whose nearestLightPosition it reads. The casters are drawn into the
// current frame buffer and copied out from there, so the visible scene must be cleared and drawn
// afterwards.
void Renderer::renderShadowsToTexture() {
    if (Shared::Util::headlessMode || reducedEffects || !shadowTextureValid || game == nullptr ||
        (shadows != shadowsProjected && shadows != shadowsShadowMapping)) {
        return;
    }
    // With a shadowFrameSkip of 2 the counter goes 1, 2, 0 and one call in three draws. In
    // between, the last texture and its matrix stay in use together.
    shadowFrame = (shadowFrame + 1) % (shadowFrameSkip + 1);
    if (shadowFrame != 0) return;

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    if (shadows == shadowsShadowMapping) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        // An intensity of 0.3 gives casters a grey of 0.7 on white. They share one colour, so the
        // depth test is not needed to sort them.
        const float grey = 1.0f - shadowIntensity;
        glColor3f(grey, grey, grey);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The one-pixel margin keeps its cleared value, so a caster cut off at the border does not
    // mark the texture's outermost texels.
    glViewport(1, 1, shadowTextureSize - 2, shadowTextureSize - 2);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (nearestLightPosition.w != 0.0f) {
        gluPerspective(60.0, 1.0, 1.0, perspFarPlane);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Turning by -90 about the negative x axis makes the view look straight down, from 2 above
        // the unit light.
        glRotatef(-90.0f, -1.0f, 0.0f, 0.0f);
        glTranslatef(-nearestLightPosition.x, -nearestLightPosition.y - 2.0f, -nearestLightPosition.z);
    } else {
        const bool freeCamera = gameCamera != nullptr && gameCamera->getState() != 0;
        glOrtho(-30.0, freeCamera ? 30.0 : 5.0, -20.0, 20.0, -1000.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const World *world = game->getWorld();
        const float hours = world->getTimeFlow()->getTime();
        const float angle = hours > 6.0f && hours < 18.0f ? sunAngleOfDay(hours) : moonAngleOfDay(hours);
        const Vec3f camera = gameCamera != nullptr ? gameCamera->getPos() : Vec3f();
        glRotatef(15.0f, 0.0f, 1.0f, 0.0f);
        // The angle is turned from radians into degrees: half of pi at noon becomes 90.
        glRotatef(angle * 360.0f / 6.283185f, 1.0f, 0.0f, 0.0f);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        // Dropping the fraction moves the shadow view in whole world units, so shadow edges do not
        // crawl while the camera glides. A camera x of 12.7 gives -12.
        glTranslatef(static_cast<float>(static_cast<int>(-camera.x)), 0.0f,
                     static_cast<float>(static_cast<int>(-camera.z)));
    }
    if (shadows == shadowsShadowMapping) {
        // The stored depths are pushed slightly away from the light, so that lit surfaces do not
        // shadow themselves.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 16.0f);
    }
    renderShadowCasters();

    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, shadowTextureSize, shadowTextureSize);
    glGetError();

    GLfloat lightProjection[16];
    GLfloat lightModelview[16];
    // Both matrices must be read before the pops below throw them away.
    glGetFloatv(GL_PROJECTION_MATRIX, lightProjection);
    glGetFloatv(GL_MODELVIEW_MATRIX, lightModelview);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPushMatrix();
    // The projection stack serves as a calculator here: bias times projection times modelview
    // takes a world position to texture coordinates. The bias maps -1 to 0 and 1 to 1.
    glLoadMatrixf(biasMatrix);
    glMultMatrixf(lightProjection);
    glMultMatrixf(lightModelview);
    // Read transposed, the matrix lies row by row, which lets enableShadowProjection hand over
    // four neighbouring floats as one plane.
    glGetFloatv(GL_TRANSPOSE_PROJECTION_MATRIX, shadowMapMatrix.data());
    glPopMatrix();
    glPopAttrib();
}

void Renderer::renderShadowCasters() {
    const VisibleAreaCache &cache = getVisibleAreaCache();
    // Colour comes from the current GL colour and only alpha from the texture, so casters become
    // flat shapes with their cut-outs kept. Lighting is switched off before the push and stays off
    // after endCasters, until renderShadowsToTexture pops its own attributes.
    const auto beginCasters = [this](float alphaLimit) {
        glDisable(GL_LIGHTING);
        glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
        glEnable(GL_TEXTURE_2D);
        glAlphaFunc(GL_GREATER, alphaLimit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        modelRenderer->begin(false, true, false, false, nullptr);
    };
    const auto endCasters = [this]() {
        modelRenderer->end();
        glPopAttrib();
    };

    bool begun = false;
    for (const bool mobilePass : {false, true}) {
        for (Unit *unit : cache.getQuadUnits()) {
            if (unit->getType()->hasSkillClass(scMove) != mobilePass || unit->getCurrentModelPtr() == nullptr) {
                continue;
            }
            // Opened at the first unit that has a model and shared by both passes, so an empty
            // view never begins or ends the model renderer.
            if (!begun) {
                beginCasters(0.4f);
                begun = true;
            }
            drawUnitShape(modelRenderer, unit, shadowRenderMode);
        }
    }
    if (begun) endCasters();

    // Objects need a bracket of their own because their alpha limit differs.
    begun = false;
    for (const Object *object : cache.getVisibleObjects()) {
        Model *model = const_cast<Model *>(object->getModelPtr());
        if (model == nullptr) continue;
        if (!begun) {
            beginCasters(0.5f);
            begun = true;
        }
        glPushMatrix();
        const Vec3f &pos = object->getPos();
        glTranslatef(pos.x, pos.y, pos.z);
        glRotatef(object->getRotation(), 0.0f, 1.0f, 0.0f);
        modelRenderer->render(model, Shared::Graphics::ModelRenderer::rmNormal);
        glPopMatrix();
    }
    if (begun) endCasters();
}

// GL multiplies each eye plane by the inverse of the modelview matrix current at the call, so the
// camera's view must be loaded for world positions to match. The four generators stay enabled for
// the caller to turn off.
void Renderer::enableShadowProjection() {
    if (Shared::Util::headlessMode) return;
    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    const GLenum generators[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    for (int row = 0; row < 4; ++row) {
        glTexGeni(coords[row], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGenfv(coords[row], GL_EYE_PLANE, &shadowMapMatrix[static_cast<std::size_t>(row) * 4]);
        glEnable(generators[row]);
    }
}

void Renderer::noteRenderFps(int fps) {
    lastRenderFps = fps;
    // Each new value weighs one sixteenth: a smoothed 30 followed by a frame rate of 14 gives (450
    // + 14) / 16 = 29, so one slow reading hardly counts.
    smoothedRenderFps = (smoothedRenderFps * 15.0f + static_cast<float>(fps)) * 0.0625f;
    // Between 15 and 25 the switch keeps its state, which stops the effects from flickering on and
    // off around a single limit.
    if (smoothedRenderFps >= 25.0f) {
        reducedEffects = false;
    } else if (smoothedRenderFps <= 15.0f) {
        reducedEffects = true;
    }
}

}}  // namespace Zorvan::Game
