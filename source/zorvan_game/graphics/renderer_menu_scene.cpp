// The two small 3D scenes outside a match: the menu backdrop and the intro's
// models, each drawn after the menu camera's matrix is loaded.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/camera.h"
#include "graphics/model.h"
#include "graphics/model_renderer.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "menu/main_menu.h"
#include "menu/menu_backdrop.h"
#include "platform/common/cache_manager.h"
#include "util/headless_mode.h"

using Shared::Graphics::Camera;
using Shared::Graphics::Model;
using Shared::Graphics::ModelRenderer;
using Shared::Graphics::Vec3f;

namespace Zorvan { namespace Game {

// renderMenuScene stores the projected character positions in the cache under this key, so code
// that wants the list must ask with the same text.
const char *const Renderer::characterScreenPositionCacheName = "characterMenuScreenPositionListCache";

namespace {

// Light 0 and the clear colour brighten together as the scene fades in.
void setupFadedLight(float fade) {
    // The fourth component scales with the other three, so the light stays at the same point while
    // it brightens: a fade of 0.5 gives (5, 5, 5, 0.5), which is still (10, 10, 10). OpenGL
    // transforms the position by the modelview matrix current at the call, so the camera matrix
    // has to be loaded before this runs.
    const GLfloat position[] = {10.0f * fade, 10.0f * fade, 10.0f * fade, fade};
    const GLfloat diffuse[] = {0.9f * fade, 0.9f * fade, 0.9f * fade, fade};
    const GLfloat ambient[] = {0.3f * fade, 0.3f * fade, 0.3f * fade, fade};
    const GLfloat specular[] = {0.1f * fade, 0.1f * fade, 0.1f * fade, fade};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
}

// Fog takes the same colour as the background, so fogged geometry blends into it. Clearing depth
// works only while depth writes are enabled.
void clearScene(float red, float green, float blue, float fogAlpha) {
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat fogColor[] = {red, green, blue, fogAlpha};
    glFogfv(GL_FOG_COLOR, fogColor);
}

float distanceBetween(const Vec3f &a, const Vec3f &b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The window position of the current modelview origin in the virtual screen.
Vec3f projectOrigin() {
    GLdouble model[16];
    GLdouble projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const Metrics &metrics = Metrics::getInstance();
    // The virtual screen's size stands in for the real viewport, so the result is in virtual units
    // whatever the window's size.
    const GLint viewport[4] = {0, 0, metrics.getVirtualW(), metrics.getVirtualH()};
    GLdouble x = 0.0, y = 0.0, z = 0.0;
    gluProject(0.0, 0.0, 0.0, model, projection, viewport, &x, &y, &z);
    return Vec3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

}  // namespace

// Builds the inverse of the camera's placement and leaves the modelview matrix selected. The
// conjugate undoes the rotation only for a unit quaternion. The translation is multiplied in last
// and so acts on points first: they are moved relative to the camera, then turned.
void Renderer::loadCameraMatrix(const Camera &camera) {
    if (Shared::Util::headlessMode) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Shared::Graphics::Matrix4f rotation = camera.orientation.conjugate().toMatrix4();
    glMultMatrixf(rotation.data());
    glTranslatef(-camera.position.x, -camera.position.y, -camera.position.z);
}

// Shows the row only while the camera is less than 3 units from the about position, and more
// opaque the nearer it is: a distance of 1.5 gives alpha 0.5, a distance of 0 gives 1. Beyond that
// range it returns before touching screenPositions, which then keeps its earlier content. The
// alpha test and material stay set on return; the callers' glPopAttrib restores the enable and the
// material.
void Renderer::renderCharacterRow(const Vec3f &cameraPosition, const Vec3f &aboutPosition, Model *const *models,
                                  int modelCount, float animation, std::vector<Vec3f> *screenPositions) {
    const float distance = distanceBetween(cameraPosition, aboutPosition);
    if (distance >= 3.0f) return;
    float alpha = (3.0f - distance) / 3.0f;
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    const GLfloat material[] = {1.0f, 1.0f, 1.0f, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    if (screenPositions != nullptr) screenPositions->clear();
    modelRenderer->begin(true, true, false, false, nullptr);
    for (int i = 0; i < modelCount; ++i) {
        glPushMatrix();
        // With the camera matrix replaced by identity, the models stand fixed in front of the
        // viewer wherever the camera is. They are 2 units apart: index 0 at x = -4, index 2 at x =
        // 0.
        glLoadIdentity();
        glTranslatef(2.0f * static_cast<float>(i) - 4.0f, -1.4f, -7.5f);
        // Also for a missing model, so that the about screen's labels keep
        // their places.
        if (screenPositions != nullptr) screenPositions->push_back(projectOrigin());
        if (models[i] != nullptr) {
            models[i]->updateInterpolationData(animation, true);
            modelRenderer->render(models[i], ModelRenderer::rmNormal);
        }
        glPopMatrix();
    }
    modelRenderer->end();
}

// Expects the camera matrix to be loaded already. Opaque parts come first and the blended water
// last, so that the water mixes with what is already in the colour buffer.
void Renderer::renderMenuScene(const MenuBackdrop &backdrop) {
    if (Shared::Util::headlessMode) return;
    const float fade = backdrop.getFade();
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    clearScene(0.4f * fade, 0.4f * fade, 0.4f * fade, fade);
    setupFadedLight(fade);

    if (Model *mainModel = backdrop.getMainModel()) {
        glEnable(GL_ALPHA_TEST);
        // Texels with alpha of 0.5 or less are dropped and write no depth, so cut-out parts of the
        // model don't hide what lies behind them.
        glAlphaFunc(GL_GREATER, 0.5f);
        modelRenderer->begin(true, true, true, false, nullptr);
        mainModel->updateInterpolationData(backdrop.getAnim(), true);
        modelRenderer->render(mainModel, ModelRenderer::rmNormal);
        modelRenderer->end();
        glDisable(GL_ALPHA_TEST);
    }

    Model *characters[MenuBackdrop::characterCount];
    for (int i = 0; i < MenuBackdrop::characterCount; ++i) characters[i] = backdrop.getCharacterModel(i);
    // The key is made once: the list is asked for every frame.
    static const std::string positionsKey = characterScreenPositionCacheName;
    // The cached list is filled in place, one entry for each character, in index order.
    renderCharacterRow(backdrop.getCamera().position, backdrop.getAboutPosition(), characters,
                       MenuBackdrop::characterCount, backdrop.getAnim(),
                       &Shared::PlatformCommon::CacheManager::getCachedItem<std::vector<Vec3f>>(positionsKey));

    if (backdrop.hasWater()) {
        renderMenuWater(backdrop);
        if (backdrop.hasRain()) renderMenuSplashes(backdrop);
    }
    glPopAttrib();
}

void Renderer::renderMenuWater(const MenuBackdrop &backdrop) {
    const float height = backdrop.getWaterHeight();
    glEnable(GL_BLEND);
    glNormal3f(0.0f, 1.0f, 0.0f);
    // The character row leaves its own alpha in the material; full white here keeps that fade from
    // carrying over to the water.
    const GLfloat material[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    // Without a water texture, texture 0 is bound so that the sheet doesn't pick up whatever was
    // bound before.
    if (!bindTexture(backdrop.getWaterTexture())) glBindTexture(GL_TEXTURE_2D, 0);
    // Each strip spans x - 50 to x, so the sheet runs from -200 to 250 along x and from -200 to
    // 200 along z.
    for (int x = -150; x <= 250; x += 50) {
        glBegin(GL_TRIANGLE_STRIP);
        int k = 1;
        for (int z = -200; z <= 200; z += 50, ++k) {
            const float t = static_cast<float>(2 % k);
            glTexCoord2f(1.0f, t);
            glVertex3f(static_cast<float>(x - 50), height, static_cast<float>(z));
            glTexCoord2f(0.0f, t);
            glVertex3f(static_cast<float>(x), height, static_cast<float>(z));
        }
        glEnd();
    }
    glDisable(GL_BLEND);
}

void Renderer::renderMenuSplashes(const MenuBackdrop &backdrop) {
    // The small lift keeps the splashes from fighting with the water surface for the same depth.
    const float height = backdrop.getWaterHeight() + 0.01f;
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    // Overlapping splashes must not hide one another, so they write no depth. The mask stays off
    // on return; glPopAttrib in renderMenuScene turns it back on, which the next frame's depth
    // clear needs.
    glDepthMask(GL_FALSE);
    if (!bindTexture(CoreData::getInstance().getWaterSplashTexture())) glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < MenuBackdrop::raindropCount; ++i) {
        const float size = backdrop.getRaindropState(i);
        const Shared::Graphics::Vec2f &position = backdrop.getRaindropPos(i);
        // One value drives both growth and fading: at 0.5 the splash is 1 unit wide with alpha
        // 0.25, at 1 it is 2 units wide and invisible. Lighting is off so that this colour takes
        // effect.
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f - 0.5f * size);
        glPushMatrix();
        // The drop's position is two-dimensional; its y is the scene's z.
        glTranslatef(position.x, height, position.y);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(-size, 0.0f, size);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(-size, 0.0f, -size);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(size, 0.0f, size);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(size, 0.0f, -size);
        glEnd();
        glPopMatrix();
    }
}

// Draws in the order of renderMenuScene, without water. The fade acts on the light alone, as the
// background stays black. The camera matrix must be loaded beforehand.
void Renderer::renderIntroModels(const Camera &camera, float fade, Model *mainModel, const std::vector<Model *> &models,
                                 const Vec3f &position, float animation) {
    if (Shared::Util::headlessMode) return;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    clearScene(0.0f, 0.0f, 0.0f, 1.0f);
    setupFadedLight(fade);
    if (mainModel != nullptr) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        modelRenderer->begin(true, true, true, false, nullptr);
        mainModel->updateInterpolationData(animation, true);
        modelRenderer->render(mainModel, ModelRenderer::rmNormal);
        modelRenderer->end();
        glDisable(GL_ALPHA_TEST);
    }
    if (!models.empty()) {
        // The row's distance limit applies here too, measured from the intro camera to the given
        // position. No caller list is passed, so no positions are projected.
        renderCharacterRow(camera.position, position, models.data(), static_cast<int>(models.size()), animation,
                           nullptr);
    }
    glPopAttrib();
}

}}  // namespace Zorvan::Game
