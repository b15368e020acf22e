/*
 * Draws the viewer's scene with fixed-function OpenGL through one shared object that getInstance()
 * makes on demand. init() has to run before the calls that use the managers, because their
 * pointers are null until then. A frame starts with reset(), which clears the buffers and loads
 * projection and camera; transform() then multiplies onto that matrix, and the grid, model and
 * particles are drawn under the result. A changed background colour shows from the next reset()
 * on.
 */
#include "renderer.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "global/config.h"
#include "graphics/gl/graphics_factory_gl.h"
#include "graphics/gl/opengl.h"
#include "graphics/graphics_interface.h"
#include "graphics/model.h"
#include "graphics/model_manager.h"
#include "graphics/model_renderer.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_renderer.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "graphics/texture_manager.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Util::SystemFlags;
using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Z3mViewer {

namespace {

// Indexed by PlayerColor, so the rows must keep the order of that enum: pcGreen is 2 and reads {0,
// 0.5, 0}. init() turns each row into a texture.
const Vec3f teamColors[pcCount] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f},
                                   {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.8f},
                                   {1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 1.0f}};

// A null version becomes an empty pair of quotes, since building a std::string from a null pointer
// is undefined. The text ends in a newline so that callers can append their own sentence.
std::string versionMessageStart() {
    const char *version = Gl::getGlVersion();
    return std::string("Your system supports OpenGL version \"") + (version != nullptr ? version : "") + "\"\n";
}

// The factory the renderer made, which it also deletes.
std::unique_ptr<GraphicsFactory> &ownedFactory() {
    // Stays null when init() finds a factory already installed; the destructor reads that to tell
    // whether the factory is its own to remove.
    static std::unique_ptr<GraphicsFactory> factory;
    return factory;
}

}  // namespace

// The window deletes the renderer when it closes; a later request makes a new one.
static Renderer *&instanceSlot() {
    static Renderer *instance = nullptr;
    return instance;
}

// The lock spans both the test and the creation, so two simultaneous first calls cannot make two
// renderers. The new object has no managers yet; init() fills them in.
Renderer &Renderer::getInstance() {
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    if (instanceSlot() == nullptr) {
        instanceSlot() = new Renderer();
    }
    return *instanceSlot();
}

Renderer::~Renderer() {
    if (instanceSlot() == this) {
        instanceSlot() = nullptr;
    }
    // These are still null if init() never ran or threw before making them, and deleting null does
    // nothing.
    delete modelRenderer;
    delete textureManager;
    delete particleRenderer;
    delete particleManager;
    delete modelManager;
    if (ownedFactory() != nullptr) {
        // The shared interface lets go of the factory before it is destroyed, so it never holds a
        // dangling pointer. A factory that came from elsewhere is left installed.
        GraphicsInterface::getInstance().setFactory(nullptr);
        ownedFactory().reset();
    }
}

Texture2D *Renderer::newTexture2D(ResourceScope) { return textureManager->newTexture2D(); }

Model *Renderer::newModel(ResourceScope, const std::string &path, bool deletePixMapAfterLoad,
                          GraphicsFactory::LoadedFiles *loadedFileList, std::string *sourceLoader) {
    return modelManager->newModel(path, deletePixMapAfterLoad, loadedFileList, sourceLoader);
}

// glActiveTexture and the GLEW_VERSION flags are filled in by GLEW, so GLEW must be initialised by
// the time this runs.
void Renderer::checkGlCaps() {
    if (glActiveTexture == nullptr) {
        throw talvor_runtime_error(versionMessageStart() + "Talvor needs a version that supports\n" +
                                   "glActiveTexture (OpenGL 1.3) or the ARB_multitexture extension.");
    }
    if (!GLEW_VERSION_1_3) {
        throw talvor_runtime_error(versionMessageStart() + "Talvor needs at least version 1.3 to work\n" +
                                   "You may solve this problem by installing your latest video card drivers");
    }
    // Crossbar texture combining became core in OpenGL 1.4, so the extension is looked up only on
    // a plain 1.3 context.
    if (GLEW_VERSION_1_4) {
        return;
    }
    const std::string extension = "GL_ARB_texture_env_crossbar";
    if (!Gl::isGlExtension(extension)) {
        throw talvor_runtime_error(versionMessageStart() + "OpenGL extension not supported: " + extension +
                                   ", required for Talvor");
    }
}

void Renderer::init() {
    GraphicsInterface &graphics = GraphicsInterface::getInstance();
    if (graphics.getFactory() == nullptr) {
        ownedFactory().reset(new Gl::GraphicsFactoryGl());
        graphics.setFactory(ownedFactory().get());
    }
    if (Zorvan::Game::Config::getInstance().getBool("CheckGlCaps")) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("In [%s::%s %d]\n", __FILE__, __FUNCTION__, __LINE__);
        }
        checkGlCaps();
    }
    // Tested here as well because checkGlCaps() is skipped when the setting is off, and calling a
    // null function pointer would crash.
    if (glActiveTexture == nullptr) {
        throw talvor_runtime_error(
            "Error: glActiveTexture == NULL\nglActiveTexture is only supported if the GL version is 1.3 or "
            "greater,\nor if the ARB_multitexture extension is supported!");
    }

    GraphicsFactory *factory = graphics.getFactory();
    modelRenderer = factory->newModelRenderer();
    textureManager = factory->newTextureManager();
    particleRenderer = factory->newParticleRenderer();
    particleManager = factory->newParticleManager();
    modelManager = factory->newModelManager();
    modelManager->setTextureManager(textureManager);

    // One RGB texel per team is enough: a mesh sampling it gets the same colour across its whole
    // surface.
    for (int i = 0; i < pcCount; ++i) {
        teamColorTextures[i] = textureManager->newTexture2D();
        teamColorTextures[i]->getPixmap()->init(1, 1, 3);
        teamColorTextures[i]->getPixmap()->setPixel(0, 0, teamColors[i]);
    }

    applyClearColor();
    glEnable(GL_TEXTURE_2D);
    // Clockwise faces count as front faces, and culling drops the others; without this line
    // OpenGL's counter-clockwise default would show models inside out.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    // Fragments with alpha 0 are discarded before they reach the depth buffer, so fully
    // transparent parts of a texture do not hide what lies behind them.
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const float diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float specular[] = {0.1f, 0.1f, 0.1f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // The tracked parameters are chosen before tracking is enabled, because enabling it copies the
    // current colour into whichever parameters are selected at that moment.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

void Renderer::reset(int newWidth, int newHeight, int playerColor) {
    width = newWidth;
    height = newHeight;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);

    // A window squeezed to no height still gets a defined projection.
    const int aspectHeight = std::max(height, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The casts keep the division fractional: 640 by 480 gives 1.33, where integers would give 1.
    // With height 0 the divisor is 1, so the ratio is 640.
    gluPerspective(60.0, static_cast<float>(width) / static_cast<float>(aspectHeight), 1.0, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Set before transform() adds its rotations, so the model turns about its own origin, five
    // units in front of the eye, and not about the eye.
    glTranslatef(0.0f, -1.5f, -5.0f);

    const bool known = playerColor >= 0 && playerColor < pcCount;
    // Indices 0 to 7 select a texture; -1 or 8 passes null here, whereas getPlayerColorTexture()
    // throws for them.
    meshCallbackTeamColor.setTeamTexture(known ? teamColorTextures[playerColor] : nullptr);

    // Both branches set the full state every frame, so a toggle in either direction leaves nothing
    // behind from the previous mode.
    if (wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
    } else {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

// OpenGL applies the last call to a vertex first: scale, then the turn about the vertical axis by
// rotX, then the tilt by rotY, then the camera offset from reset(). Each call multiplies onto the
// current matrix, so a second transform() without a reset() would add to the first.
void Renderer::transform(float rotX, float rotY, float zoom) {
    glMatrixMode(GL_MODELVIEW);
    glRotatef(rotY, 1.0f, 0.0f, 0.0f);
    glRotatef(rotX, 0.0f, 1.0f, 0.0f);
    glScalef(zoom, zoom, zoom);
    const float position[] = {-8.0f, 5.0f, 10.0f, 0.0f};
    // The position goes through the matrix current at this call, so the light turns along with the
    // model. Its fourth component 0 makes it a direction, not a point.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void Renderer::renderGrid() {
    if (!grid) {
        return;
    }
    // Saves the enable flags so that the pop gives the model the texturing and lighting reset()
    // chose. The disables stand before glBegin(), as OpenGL does not allow them inside it.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Gives 21 lines one unit apart, from -10 to 10 inclusive, on the plane y = 0; the second loop
    // crosses them.
    for (int x = -10; x <= 10; ++x) {
        glVertex3f(static_cast<float>(x), 0.0f, 10.0f);
        glVertex3f(static_cast<float>(x), 0.0f, -10.0f);
    }
    for (int z = -10; z <= 10; ++z) {
        glVertex3f(10.0f, 0.0f, static_cast<float>(z));
        glVertex3f(-10.0f, 0.0f, static_cast<float>(z));
    }
    glEnd();
    glPopAttrib();
}

void Renderer::renderModel(Model *model, float t) {
    if (model == nullptr) {
        return;
    }
    meshCallbackTeamColor.forgetAppliedState();
    modelRenderer->begin(true, true, !wireframe, false, &meshCallbackTeamColor);
    // The pose for t is worked out before drawing, so the mesh and its normals show the same
    // moment.
    model->updateInterpolationData(t, true);
    modelRenderer->render(model, ModelRenderer::rmNormal);
    if (normals) {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
        modelRenderer->renderNormals(model);
        glPopAttrib();
    }
    modelRenderer->end();
}

void Renderer::updateParticleManager() { particleManager->update(); }

void Renderer::renderParticleManager() {
    // The depth group covers the depth test, function and write mask, so changes to them while
    // particles are drawn end at the pop.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    particleRenderer->renderManager(particleManager, modelRenderer);
    glPopAttrib();
}

void Renderer::manageParticleSystem(ParticleSystem *particleSystem) { particleManager->manage(particleSystem); }

bool Renderer::hasActiveParticleSystem(int type) const {
    return particleManager != nullptr && particleManager->hasActiveParticleSystem(type);
}

Texture2D *Renderer::getPlayerColorTexture(int playerColor) const {
    if (playerColor < 0 || playerColor >= pcCount) {
        throw talvor_runtime_error("Unknown playercolor: " + Shared::Util::formatInt64(playerColor));
    }
    return teamColorTextures[playerColor];
}

// The mark holds counts, not identities, so it fits only while nothing older than the mark is
// ended in between.
Renderer::ContentMark Renderer::markContent() const {
    ContentMark mark;
    mark.textures = textureManager->getTextures().size();
    mark.models = modelManager->getModels().size();
    return mark;
}

// Ends the newest entries until the counts match the mark. With a mark of 8 textures and 0 models,
// and 11 and 1 present now, it ends the model and then up to three textures. The sizes are read
// again at each turn, so entries that vanish along the way are counted correctly.
void Renderer::endContentAfter(const ContentMark &mark) {
    while (modelManager->getModels().size() > mark.models) {
        modelManager->endModel(modelManager->getModels().back(), true);
    }
    while (textureManager->getTextures().size() > mark.textures) {
        textureManager->endTexture(textureManager->getTextures().back(), true);
    }
}

void Renderer::initTextureManager() { textureManager->init(); }

void Renderer::initModelManager() { modelManager->init(); }

// The null tests allow this call before init().
void Renderer::end() {
    if (particleManager != nullptr) {
        particleManager->end();
    }
    if (modelManager != nullptr) {
        modelManager->end();
    }
}

void Renderer::endModel(ResourceScope, Model *model) { modelManager->endModel(model, false); }

void Renderer::saveScreen(const std::string &path) const {
    Pixmap2D pixmap(width, height, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixmap.getPixels());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (alpha >= 1.0f) {
        // Blended faces and particles leave alpha below 1 in the frame
        // buffer; over an opaque background the picture is opaque everywhere.
        uint8_t *pixels = pixmap.getPixels();
        // Alpha is the fourth byte of each pixel, so a picture of two pixels has bytes 3 and 7
        // set.
        for (uint64_t i = 3; i < pixmap.getPixelByteCount(); i += 4) {
            pixels[i] = 255;
        }
    }
    pixmap.save(path);
}

void Renderer::setBackgroundColor(float newRed, float newGreen, float newBlue) {
    red = newRed;
    green = newGreen;
    blue = newBlue;
    applyClearColor();
}

void Renderer::setAlphaColor(float newAlpha) {
    alpha = newAlpha;
    applyClearColor();
}

// glClearColor() only stores the colour; the glClear() in reset() paints with it.
void Renderer::applyClearColor() const { glClearColor(red, green, blue, alpha); }

}}  // namespace Shared::Z3mViewer
