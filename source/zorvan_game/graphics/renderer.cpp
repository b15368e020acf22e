/*
 * Owns the renderer's life cycle: it creates the back end and a set of resource managers per
 * scope, starts and ends those scopes with the program, menu and match, and sets the OpenGL state
 * that 2D, menu and match frames begin with. Particle systems are passed on to the manager of the
 * scope they are given with. init must come before the menu and game scopes, and cleanup or the
 * destructor withdraws the published pointers before the managers go. In headless mode only the
 * particle managers exist, so the GL work is skipped.
 */
#include "graphics/renderer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <map>

#include "game/game.h"
#include "global/config.h"
#include "global/metrics.h"
#include "global/start_moment_report.h"
#include "graphics/factory_registry.h"
#include "graphics/context.h"
#include "graphics/font_manager.h"
#include "graphics/gl/model_renderer_gl.h"
#include "graphics/gl/opengl.h"
#include "graphics/graphics_interface.h"
#include "graphics/model_manager.h"
#include "graphics/model_renderer.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_renderer.h"
#include "graphics/pixmap2d.h"
#include "graphics/text_renderer2d.h"
#include "graphics/text_renderer3d.h"
#include "graphics/texture_manager.h"
#include "menu/main_menu.h"
#include "platform/common/cache_manager.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "world/tileset.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::GraphicsFactory;
using Shared::Graphics::GraphicsInterface;
using Shared::Graphics::ParticleManager;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::Texture2D;
using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {
// Published process-wide and atomic, so they can be read without a lock. forgetCurrentInterfaces
// withdraws each one only if it still points to this renderer or its manager.
std::atomic<Shared::Graphics::RendererInterface *> loaderInterface{nullptr};
std::atomic<ParticleManager *> gameParticleManager{nullptr};
std::atomic<Renderer *> initialisedRenderer{nullptr};

const char *const textureCacheName = "factionPreviewTextureCache";

void logError(const char *function, const std::exception &error) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d]\nError [%s]\n", __FILE__, function,
                             __LINE__, error.what());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\nError [%s]\n", __FILE__,
                                 function, __LINE__, error.what());
    }
}

// Takes the pointer by reference so that the member itself becomes null. Deleting null does
// nothing, which lets the destructor use this on the parts a headless renderer never created.
template <typename Kind>
void deleteAndClear(Kind *&object) {
    delete object;
    object = nullptr;
}
}  // namespace

float Renderer::perspFarPlane = 1000000.0f;

const Shared::Graphics::Vec4f Renderer::progressBarFilledLeft(0.0f, 0.1f, 0.0f, 1.0f);
const Shared::Graphics::Vec4f Renderer::progressBarFilledRight(0.0f, 0.5f, 0.0f, 1.0f);
const Shared::Graphics::Vec4f Renderer::progressBarEmptyLeft(0.7f, 0.7f, 0.7f, 1.0f);
const Shared::Graphics::Vec4f Renderer::progressBarEmptyRight(0.7f, 0.7f, 0.7f, 0.7f);

Renderer &Renderer::getInstance() {
    // Built on the first call and destroyed at process exit, which is why the destructor has to
    // cope with a clean-up that was or was not done before.
    static Renderer renderer;
    return renderer;
}

// Null until init has completed, after cleanup, and throughout a headless run. Unlike getInstance,
// it never constructs the renderer.
Renderer *Renderer::getInitialised() { return initialisedRenderer.load(); }

Renderer::Renderer() : textureMutex(CODE_AT_LINE), saveScreenQueueMutex(CODE_AT_LINE) {
    readConstructionSettings();
    createBackEnd();
    // A headless renderer is not published as the current or loader interface and starts no
    // screenshot thread.
    if (Shared::Util::headlessMode) return;
    ScopedResourceRenderer::setCurrent(this);
    setLoaderInterface(this);
    startScreenshotThread();
}

void Renderer::readConstructionSettings() {
    const Config &config = Config::getInstance();
    char farPlaneDefault[64];
    // getFloat takes its default as text, so the initial far plane is passed as "1000000.00".
    std::snprintf(farPlaneDefault, sizeof(farPlaneDefault), "%.2f", perspFarPlane);
    perspFarPlane = config.getFloat("PerspectiveFarPlane", farPlaneDefault);
    no2DMouseRendering = config.getBool("No2DMouseRendering", "false");
    maxConsoleLines = config.getInt("ConsoleMaxLines");
    noTeamColors = config.getBool("noTeamColors", "false");
}

void Renderer::createBackEnd() {
    GraphicsFactory *factory = Shared::Graphics::FactoryRegistry::getInstance().getGraphicsFactory(
        Config::getInstance().getString("FactoryGraphics"));
    GraphicsInterface::getInstance().setFactory(factory);
    const bool headless = Shared::Util::headlessMode;
    if (!headless) {
        modelRenderer = factory->newModelRenderer();
        textRenderer = factory->newTextRenderer2D();
        textRenderer3D = factory->newTextRenderer3D();
        particleRenderer = factory->newParticleRenderer();
    }
    // rsCount is the number of scopes and not a scope itself. A particle manager is made for each
    // scope even when headless, since systems are still managed and updated then.
    for (int scope = rsGlobal; scope < rsCount; ++scope) {
        if (!headless) {
            modelManager[scope] = factory->newModelManager();
            textureManager[scope] = factory->newTextureManager();
            // Models get the texture manager of their own scope, so it has to be created first.
            modelManager[scope]->setTextureManager(textureManager[scope]);
            fontManager[scope] = factory->newFontManager();
        }
        particleManager[scope] = factory->newParticleManager();
    }
}

void Renderer::startScreenshotThread() {
    saveScreenShotThread = new Shared::PlatformCommon::SimpleTaskThread(this, 0, 25, false, nullptr, true);
    saveScreenShotThread->setThreadName("renderer_screenshots");
    saveScreenShotThread->start();
}

Renderer::~Renderer() {
    // A destructor run at process exit must not throw: whatever fails is
    // logged and the rest of the clean-up goes on.
    try {
        // The thread was given this object, so it is dealt with before anything it could reach is
        // deleted.
        cleanupScreenshotThread();
    } catch (const std::exception &error) {
        logError("Zorvan::Game::Renderer::~Renderer", error);
    }
    // Ended by its clean-up, the global scope has told its users already.
    const bool releasesSharedTextures = ScopedResourceRenderer::getCurrent() == this && !rendererEnded;
    // This clears the current renderer, so the comparison above has to be made first; afterwards
    // it would be false and the users of the shared textures would not be told.
    forgetCurrentInterfaces();
    if (releasesSharedTextures) ScopedResourceRenderer::notifyGlobalScopeReleased();
    // The cached textures go with the global texture manager.
    if (textureManager[rsGlobal] != nullptr) forgetSharedTextures();
    deleteAndClear(modelRenderer);
    deleteAndClear(textRenderer);
    deleteAndClear(textRenderer3D);
    deleteAndClear(particleRenderer);
    for (int scope = rsGlobal; scope < rsCount; ++scope) {
        // One try per scope: an error caught in one scope does not keep the next from being
        // released.
        try {
            // The model manager goes before the texture manager it points to.
            deleteAndClear(modelManager[scope]);
            deleteAndClear(textureManager[scope]);
            deleteAndClear(particleManager[scope]);
            deleteAndClear(fontManager[scope]);
        } catch (const std::exception &error) {
            logError("Zorvan::Game::Renderer::~Renderer", error);
        }
    }
    // Menu, game and camera are not owned here: the pointers are dropped, nothing is deleted.
    mainMenu = nullptr;
    game = nullptr;
    gameCamera = nullptr;
    terrainBatchCache.clear();
}

void Renderer::forgetCurrentInterfaces() {
    // compare_exchange_strong writes the value it found into its first argument when the
    // comparison fails, so it needs a local copy. A pointer that another renderer has published
    // meanwhile stays in place.
    Renderer *self = this;
    initialisedRenderer.compare_exchange_strong(self, nullptr);
    if (ScopedResourceRenderer::getCurrent() == this) ScopedResourceRenderer::setCurrent(nullptr);
    Shared::Graphics::RendererInterface *asLoaderInterface = this;
    loaderInterface.compare_exchange_strong(asLoaderInterface, nullptr);
    // Withdrawn before the manager is ended or deleted, or the static hasParticleSystem would go
    // on asking a manager that is being torn down.
    if (particleManager[rsGame] != nullptr) {
        ParticleManager *gameManager = particleManager[rsGame];
        gameParticleManager.compare_exchange_strong(gameManager, nullptr);
    }
}

void Renderer::initScope(ResourceScope scope) {
    if (Shared::Util::headlessMode) return;
    modelManager[scope]->init();
    {
        MutexLocker lock(&textureMutex, CODE_AT_LINE);
        textureManager[scope]->init(false);
    }
    fontManager[scope]->init();
}

// Tests each manager for null instead of testing for headless mode, because a headless run still
// has a particle manager to end. Models end before the textures they use.
void Renderer::endScope(ResourceScope scope) {
    if (modelManager[scope] != nullptr) modelManager[scope]->end();
    if (textureManager[scope] != nullptr) {
        MutexLocker lock(&textureMutex, CODE_AT_LINE);
        textureManager[scope]->end();
    }
    if (fontManager[scope] != nullptr) fontManager[scope]->end();
    if (particleManager[scope] != nullptr) particleManager[scope]->end();
}

void Renderer::init() {
    // Settings are loaded in headless mode too; everything after the next line needs a GL context.
    loadConfig();
    if (Shared::Util::headlessMode) return;
    Config &config = Config::getInstance();
    if (config.getBool("CheckGlCaps")) checkGlCaps();
    // GLEW exposes this function as a pointer that stays null when the driver lacks it. Calling it
    // in setupGame3d would then crash, so start-up stops here with a readable message.
    if (glActiveTexture == nullptr) {
        throw Shared::Platform::talvor_runtime_error(
            "Error: glActiveTexture == NULL\nglActiveTexture is only supported if the GL version is 1.3 or "
            "greater,\nor if the ARB_multitexture extension is supported!");
    }
    if (config.getBool("FirstTime")) {
        // Cleared before saving, so that the automatic configuration is done on the first start
        // only.
        config.setBool("FirstTime", false);
        autoConfig();
        config.save();
    }
    initScope(rsGlobal);
    glHint(GL_FOG_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_FASTEST);
    // Published last, so getInitialised never returns a renderer whose global scope is not set up
    // yet.
    initialisedRenderer.store(this);
}

void Renderer::initMenu(MainMenu *menu) {
    mainMenu = menu;
    initScope(rsMenu);
}

void Renderer::endMenu() {
    mainMenu = nullptr;
    endScope(rsMenu);
}

void Renderer::initGame(Game *newGame, GameCamera *newCamera) {
    gameCamera = newCamera;
    enableFrustumCalcs = Config::getInstance().getBool("EnableFrustrumCalcs", "true");
    resetWorldView();
    // Set before the shadow texture and the 3D state below, which take the shadow intensity and
    // the fog from this game's tileset.
    game = newGame;
    shadowFrame = 0;
    if (Shared::Util::headlessMode) return;
    rasterizerHandoff.detectDriver();
    checkGlOptionalCaps();
    if (shadows == shadowsProjected || shadows == shadowsShadowMapping) makeShadowTexture();
    initScope(rsGame);
    // Published only after the scope is initialised, so the static hasParticleSystem does not meet
    // an unprepared manager.
    setGameParticleManager(particleManager[rsGame]);
    init3dList();
}

void Renderer::makeShadowTexture() {
    // Only the OpenGL model renderer has this setting; for another kind the cast gives null and
    // the step is skipped.
    if (auto *glModelRenderer = dynamic_cast<Shared::Graphics::Gl::ModelRendererGl *>(modelRenderer)) {
        glModelRenderer->setSecondaryTexCoordUnit(2);
    }
    glGenTextures(1, &shadowTexture);
    shadowTextureValid = true;
    // The configured strength is scaled by the tileset and capped at 1: 0.8 with a tileset value
    // of 1.5 gives 1.2, kept as 1.0, while 0.8 with 0.5 gives 0.4. Without a world, the configured
    // value stands uncapped.
    shadowIntensity = Config::getInstance().getFloat("ShadowIntensity", "1.0");
    if (game != nullptr && game->getWorld() != nullptr) {
        shadowIntensity *= game->getWorld()->getTileset()->getShadowIntensity();
        if (shadowIntensity > 1.0f) shadowIntensity = 1.0f;
    }
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (shadows == shadowsShadowMapping) {
        // Shadow mapping stores depth. With the compare mode at GL_NONE, sampling returns the
        // stored depth as luminance, and the compare function takes effect only once comparison is
        // switched on.
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, shadowTextureSize, shadowTextureSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    } else {
        // The null pointer reserves storage without uploading pixels, so the contents are
        // undefined until something is drawn or copied in.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, shadowTextureSize, shadowTextureSize, 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    // Replaces the 0 that initGame set just before; 0 remains only where no shadow texture is
    // made.
    shadowFrame = -1;
}

void Renderer::deleteShadowTexture() {
    // The flag prevents a second delete when endGame follows endScenario.
    if (shadowTextureValid && (shadows == shadowsProjected || shadows == shadowsShadowMapping)) {
        glDeleteTextures(1, &shadowTexture);
        shadowTextureValid = false;
    }
}

// Drops the world's view, terrain batches and shadow texture but does not end the game scope, so
// its models, textures and particle manager stay in use, unlike after a final endGame.
void Renderer::endScenario() {
    game = nullptr;
    gameCamera = nullptr;
    resetWorldView();
    terrainBatchCache.clear();
    if (Shared::Util::headlessMode) return;
    deleteShadowTexture();
}

void Renderer::endGame(bool isFinalEnd) {
    game = nullptr;
    gameCamera = nullptr;
    resetWorldView();
    terrainBatchCache.clear();
    // The match ends whatever fails here: a failed release is logged, and the
    // next scope's set-up starts from what is left.
    try {
        // Only the final end releases the game scope. Otherwise its managers, and the published
        // particle manager, are kept.
        if (isFinalEnd) {
            ParticleManager *gameManager = particleManager[rsGame];
            gameParticleManager.compare_exchange_strong(gameManager, nullptr);
            endScope(rsGame);
        }
        if (Shared::Util::headlessMode) return;
        deleteShadowTexture();
        // Drops the tileset's factor, which makeShadowTexture had multiplied in.
        shadowIntensity = Config::getInstance().getFloat("ShadowIntensity", "1.0");
    } catch (const std::exception &error) {
        logError("Zorvan::Game::Renderer::endGame", error);
    }
}

void Renderer::forgetSharedTextures() {
    // Both locks are held to the end, the texture mutex taken first; code that needs both must
    // keep that order to avoid a deadlock. Only the map entries are removed here, the textures
    // themselves belong to the manager.
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    Shared::PlatformCommon::CacheManager::getCachedItem<std::map<std::string, Texture2D *>>(textureCacheName).clear();
    // The player colours are the global scope's textures too.
    MutexLocker playerLock(Shared::PlatformCommon::CacheManager::getMutexForItem<PlayerTextureCache>(
                               playerTextureCacheName),
                           CODE_AT_LINE);
    Shared::PlatformCommon::CacheManager::getCachedItem<PlayerTextureCache>(playerTextureCacheName).clear();
}

void Renderer::cleanup() {
    resetWorldView();
    // A repeated call resets the view and does nothing more.
    if (rendererEnded) return;
    // The caches hold plain pointers to global textures, so they are emptied before endScope
    // releases those textures.
    forgetSharedTextures();
    cleanupScreenshotThread();
    // Read before forgetCurrentInterfaces, which resets the current renderer; the notice itself
    // follows only after the scope has ended.
    const bool releasesSharedTextures = ScopedResourceRenderer::getCurrent() == this;
    forgetCurrentInterfaces();
    endScope(rsGlobal);
    if (releasesSharedTextures) ScopedResourceRenderer::notifyGlobalScopeReleased();
    rendererEnded = true;
}

void Renderer::clearBuffers() {
    if (Shared::Util::headlessMode) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::clearZBuffer() {
    if (Shared::Util::headlessMode) return;
    glClear(GL_DEPTH_BUFFER_BIT);
}

void Renderer::swapBuffers() {
    if (Shared::Util::headlessMode) return;
    Shared::Graphics::Context *context = GraphicsInterface::getInstance().getCurrentContext();
    if (context == nullptr) return;
    context->swapBuffers();
    // Reached only after a real swap: a headless run or a missing context returns earlier.
    StartMomentReport::firstFrame().reached();
}

void Renderer::reset2d() {
    if (Shared::Util::headlessMode) return;
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    render2dMenuSetup();
}

void Renderer::reset3d() {
    if (Shared::Util::headlessMode) return;
    // Separate specular adds highlights after texturing, so the texture does not darken or tint
    // them. The 2D and menu set-ups switch back to a single colour.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    setupGame3d();
    triangleCount = 0;
    pointCount = 0;
}

void Renderer::reset3dMenu() {
    if (Shared::Util::headlessMode) return;
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    // A custom menu takes precedence. Both may be null, in which case setupMenu3d turns the fog
    // off.
    setupMenu3d(customMainMenu != nullptr ? customMainMenu : mainMenu);
}

namespace {
// The materials, blending, alpha and depth tests and lighting that the menu
// and the match 3D scenes share.
void setupCommon3dState() {
    const GLfloat specular[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat ambient[] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Chooses diffuse as the component that follows glColor; this takes effect only while
    // GL_COLOR_MATERIAL is enabled, which is not done here.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glDisable(GL_BLEND);
    // Set while blending is off, so that a pass which only enables GL_BLEND gets ordinary alpha
    // blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // Drops fragments whose alpha is exactly 0; even a faint one of 0.01 is drawn and writes
    // depth.
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
}

void setupViewportAndFaces(float red, float green, float blue) {
    const Metrics &metrics = Metrics::getInstance();
    glViewport(0, 0, metrics.getScreenW(), metrics.getScreenH());
    glClearColor(red, green, blue, 1.0f);
    // Clockwise triangles count as front faces, the reverse of OpenGL's default. With the default
    // cull setting, counter-clockwise ones disappear.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
}
}  // namespace

void Renderer::setupMenu3d(MainMenu *menu) {
    if (Shared::Util::headlessMode) return;
    setupViewportAndFaces(0.4f, 0.4f, 0.4f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, Metrics::getInstance().getAspectRatio(), 1.0, 1000000.0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setupCommon3dState();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_STENCIL_TEST);
    if (menu != nullptr && menu->getBackdrop().hasFog()) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_EXP2);
        glFogf(GL_FOG_DENSITY, menu->getBackdrop().getFogDensity());
    } else {
        glDisable(GL_FOG);
    }
}

void Renderer::setupGame3d() {
    if (Shared::Util::headlessMode) return;
    setupViewportAndFaces(0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Photo mode pushes the far plane out a hundredfold, from 1000000 to 100000000 with the
    // initial value.
    gluPerspective(60.0, Metrics::getInstance().getAspectRatio(), 1.0,
                   photoMode ? perspFarPlane * 100.0f : perspFarPlane);
    // Texture enables and environment apply to the active unit only. The extra units are switched
    // off first and unit 0 is selected last, so the calls that follow act on it.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setupCommon3dState();
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_STENCIL_TEST);
    // The set-up also works with no game or no world yet; fog is then left untouched.
    const Tileset *tileset = game != nullptr && game->getWorld() != nullptr ? game->getWorld()->getTileset() : nullptr;
    if (tileset != nullptr && tileset->getFog()) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, tileset->getFogMode() == 0 ? GL_EXP : GL_EXP2);
        glFogf(GL_FOG_DENSITY, tileset->getFogDensity());
        const Shared::Graphics::Vec3f &color = tileset->getFogColor();
        const GLfloat fogColor[] = {color.x, color.y, color.z, 1.0f};
        glFogfv(GL_FOG_COLOR, fogColor);
    }
}

void Renderer::init3dList() {
    if (Shared::Util::headlessMode) return;
    setupGame3d();
}

void Renderer::manageParticleSystem(ParticleSystem *particleSystem, ResourceScope scope) {
    particleManager[scope]->manage(particleSystem);
}

void Renderer::queueParticleSystem(ParticleSystem *particleSystem, ResourceScope scope) {
    // Only noted with its scope; no manager knows the system until the list is taken and handed
    // on.
    deferredParticleSystems.emplace_back(particleSystem, scope);
}

std::vector<std::pair<ParticleSystem *, ResourceScope>> Renderer::takeDeferredParticleSystems() {
    std::vector<std::pair<ParticleSystem *, ResourceScope>> taken;
    // The swap empties the queue, so a system is handed out once, and one queued while the caller
    // works through the list waits for the next call.
    taken.swap(deferredParticleSystems);
    return taken;
}

void Renderer::cleanupParticleSystems(std::vector<ParticleSystem *> &particleSystems, ResourceScope scope) {
    particleManager[scope]->cleanupParticleSystems(particleSystems);
}

void Renderer::cleanupUnitParticleSystems(Shared::Graphics::ParticleOwner *owner, ResourceScope scope) {
    particleManager[scope]->cleanupOwnedParticleSystems(owner);
}

void Renderer::updateParticleManager(ResourceScope scope, int /*renderFps*/) { particleManager[scope]->update(); }

bool Renderer::hasParticleSystem(const ParticleSystem *particleSystem, ResourceScope scope) const {
    return particleSystem != nullptr && particleManager[scope]->hasParticleSystem(particleSystem);
}

void Renderer::cycleDebugUILevel() {
    const int bothBits = 1 | 2;
    // From 0 the level goes to 3, then alternates between 1 and 3; it does not return to 0. Higher
    // bits survive the step up but not the step to 1: 4 becomes 7, then 1.
    debugUILevel = (debugUILevel & bothBits) == bothBits ? 1 : (debugUILevel | bothBits);
}

Shared::Graphics::RendererInterface *Renderer::getLoaderInterface() { return loaderInterface.load(); }

void Renderer::setLoaderInterface(Shared::Graphics::RendererInterface *renderer) { loaderInterface.store(renderer); }

ParticleManager *Renderer::getGameParticleManager() { return gameParticleManager.load(); }

void Renderer::setGameParticleManager(ParticleManager *manager) { gameParticleManager.store(manager); }

bool Renderer::hasParticleSystem(const ParticleSystem *particleSystem) {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it. Before a game is set up or after its final end there is no manager, and the
    // answer is false.
    const ParticleManager *manager = getGameParticleManager();
    return particleSystem != nullptr && manager != nullptr && manager->hasParticleSystem(particleSystem);
}

}}  // namespace Zorvan::Game
