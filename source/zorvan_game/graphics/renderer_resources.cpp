/*
 * Creates, initialises and ends textures, models and fonts through the manager of their resource
 * scope, and keeps a cache of shared pictures by path. Without a display the creating calls return
 * null and the others do nothing, so callers must be ready for a null result. Texture and model
 * calls hold textureMutex, because more than one thread may change the managers' lists; font calls
 * take no lock. A shared picture goes from findTexture through preloadTexture to
 * loadSharedTexture, and endTexture takes it out of the cache when it ends.
 */
#include <exception>
#include <map>

#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_manager.h"
#include "graphics/model_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "graphics/texture_manager.h"
#include "platform/common/cache_manager.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture;
using Shared::Graphics::Texture2D;
using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {

using TextureCache = std::map<std::string, Texture2D *>;

// The textures here belong to the global texture manager; the cache only
// names them by picture path.
TextureCache &sharedTextureCache() {
    // Both users of this map, preloadTexture and endTexture, hold textureMutex while they work
    // with it; a new user must do the same.
    return Shared::PlatformCommon::CacheManager::getCachedItem<TextureCache>("factionPreviewTextureCache");
}

}  // namespace

Texture2D *Renderer::newTexture2D(ResourceScope scope) {
    if (Shared::Util::headlessMode) return nullptr;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    return textureManager[scope]->newTexture2D();
}

Shared::Graphics::Texture3D *Renderer::newTexture3D(ResourceScope scope) {
    if (Shared::Util::headlessMode) return nullptr;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    return textureManager[scope]->newTexture3D();
}

Shared::Graphics::Model *Renderer::newModel(ResourceScope scope, const std::string &path,
                                            bool deletePixMapAfterLoad,
                                            Shared::Graphics::GraphicsFactory::LoadedFiles *loadedFileList,
                                            std::string *sourceLoader) {
    if (Shared::Util::headlessMode) return nullptr;
    // The model's textures join the scope's texture manager while it loads.
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    return modelManager[scope]->newModel(path, deletePixMapAfterLoad, loadedFileList, sourceLoader);
}

Shared::Graphics::Font2D *Renderer::newFont2D(ResourceScope scope) {
    if (Shared::Util::headlessMode) return nullptr;
    return fontManager[scope]->newFont2D();
}

Shared::Graphics::Font *Renderer::newFont3D(ResourceScope scope) {
    if (Shared::Util::headlessMode) return nullptr;
    return fontManager[scope]->newFont3D();
}

// The plain form gives a 2D font; a 3D one has to be asked for by newFont3D.
Shared::Graphics::Font *Renderer::newFont(ResourceScope scope) { return newFont2D(scope); }

void Renderer::initTexture(ResourceScope scope, Texture *texture) {
    if (Shared::Util::headlessMode) return;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    textureManager[scope]->initTexture(texture);
}

void Renderer::endTexture(ResourceScope scope, Texture *texture, bool mustExistInList) {
    if (texture == nullptr || Shared::Util::headlessMode) return;
    // The texture may be gone once its manager has ended it.
    const std::string path = texture->getPath();
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    textureManager[scope]->endTexture(texture, mustExistInList);
    // Only textures of the global scope are put in the cache, so the other scopes have nothing to
    // remove.
    if (scope != rsGlobal) return;
    TextureCache &cache = sharedTextureCache();
    const auto found = cache.find(path);
    // The entry is removed only if it names this very texture. Another global texture may have
    // been loaded from the same path outside the cache, and ending that one must leave the shared
    // picture in place. Without the removal, later lookups would return a pointer to an ended
    // texture.
    if (found == cache.end() || found->second != texture) return;
    cache.erase(found);
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] textureFilename [%s]\n", __FILE__,
                             __FUNCTION__, __LINE__, path.c_str());
}

void Renderer::endModel(ResourceScope scope, Shared::Graphics::Model *model, bool mustExistInList) {
    if (Shared::Util::headlessMode) return;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    modelManager[scope]->endModel(model, mustExistInList);
}

void Renderer::endFont(Shared::Graphics::Font *font, ResourceScope scope, bool mustExistInList) {
    if (Shared::Util::headlessMode) return;
    fontManager[scope]->endFont(font, mustExistInList);
}

// Adds up the pixel bytes of one scope, or of all scopes when given rsCount. A value outside that
// range gives 0.
uint64_t Renderer::getTexturesMemorySize(int scope) const {
    if (Shared::Util::headlessMode || scope < rsGlobal || scope > rsCount) return 0;
    // For rsCount the loop runs from rsGlobal to rsCount - 1; for a single scope both ends are the
    // same and it runs once.
    const int first = scope == rsCount ? rsGlobal : scope;
    const int last = scope == rsCount ? rsCount - 1 : scope;
    uint64_t total = 0;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    for (int each = first; each <= last; ++each) {
        for (const Texture *texture : textureManager[each]->getTextures()) total += texture->getPixelByteCount();
    }
    return total;
}

void Renderer::reinitTextures() {
    if (Shared::Util::headlessMode) return;
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    // One lock covers all the managers, so no other thread can add or end a texture through these
    // methods between two of them.
    for (Shared::Graphics::TextureManager *manager : textureManager) manager->init(true);
}

// Returns the shared picture for a path, loading it at the first request. It does not initialise
// the texture; findTexture does that.
Texture2D *Renderer::preloadTexture(const std::string &path) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] logoFilename [%s]\n", __FILE__,
                             __FUNCTION__, __LINE__, path.c_str());
    if (path.empty()) return nullptr;
    // One lock over the lookup, the load and the store: the pre-cache thread
    // and the main thread may ask for the same picture at once, and both
    // change the global texture manager's list.
    MutexLocker lock(&textureMutex, CODE_AT_LINE);
    TextureCache &cache = sharedTextureCache();
    const auto found = cache.find(path);
    // A stored null counts as found. Without a display the first request stores null for the path,
    // and later ones return it from here.
    if (found != cache.end()) return found->second;
    Texture2D *texture = loadSharedTexture(path);
    // Reached only if the load did not throw, so a picture that failed to load is tried again at
    // the next request.
    cache[path] = texture;
    return texture;
}

// Takes no lock itself: the caller must hold textureMutex, as preloadTexture does. It therefore
// asks the manager directly and does not go through newTexture2D, which would lock again.
Texture2D *Renderer::loadSharedTexture(const std::string &path) {
    if (Shared::Util::headlessMode) return nullptr;
    Texture2D *texture = textureManager[rsGlobal]->newTexture2D();
    if (texture == nullptr) return nullptr;
    texture->setMipmap(true);
    try {
        texture->load(path);
    } catch (...) {
        // A picture that cannot be read must not leave an empty texture behind
        // in the global scope on every try.
        textureManager[rsGlobal]->endTexture(texture, false);
        // The error goes on to the caller, past the line in preloadTexture that would have stored
        // the ended texture.
        throw;
    }
    return texture;
}

// Gives a texture that is ready for drawing, so it must be called where OpenGL can be used.
// preloadTexture has released the lock by the time initTexture takes it, and a texture that is
// already initialised is returned as it is.
Texture2D *Renderer::findTexture(const std::string &path) {
    Texture2D *texture = preloadTexture(path);
    if (texture != nullptr && !texture->getInitialised() && !Shared::Util::headlessMode) {
        initTexture(rsGlobal, texture);
    }
    return texture;
}

}}  // namespace Zorvan::Game
