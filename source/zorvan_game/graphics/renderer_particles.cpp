// Particle systems restored from a saved game wait in the renderer's queue
// until the match can give them their textures and models; then they go to
// their scope's manager. And the drawing of a scope's particle manager.

#include <GL/glew.h>

#include <string>
#include <vector>

#include "facilities/content_file_path.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/game_particle_system.h"
#include "graphics/model_manager.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_renderer.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture_manager.h"
#include "platform/common/file_utils.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::Texture2D;

namespace {

// The folders whose files a saved game may name: the game's data root and
// the content folders of every kind.
std::vector<std::string> savedGameFileRoots() {
    std::vector<std::string> roots;
    const std::string dataRoot = getGameReadWritePath(gamePathKindData);
    if (!dataRoot.empty()) roots.push_back(dataRoot);
    for (PathType type : {ptMaps, ptScenarios, ptTechs, ptTilesets, ptTutorials}) {
        for (const std::string &folder : Config::getInstance().getPathListForType(type, "")) {
            if (!folder.empty()) roots.push_back(folder);
        }
    }
    return roots;
}

}  // namespace

// The file a saved game names, read from this installation's folders; empty
// when it lies anywhere else. A saved game comes from outside: its paths may
// name any file of the machine.
std::string Renderer::savedGameFilePath(const std::string &written) {
    std::string path = written;
    if (!Shared::PlatformCommon::fileExists(path)) path = Config::findLocalDataFile(path);
    if (!Shared::PlatformCommon::fileExists(path)) return std::string();
    const std::string real = Shared::PlatformCommon::resolvedPath(path);
    if (real.empty()) return std::string();
    for (const std::string &root : savedGameFileRoots()) {
        const std::string resolvedRoot = Shared::PlatformCommon::resolvedPath(root);
        if (!resolvedRoot.empty() && isPathInsideFolder(real, resolvedRoot)) return real;
    }
    return std::string();
}

Texture2D *Renderer::loadDeferredTexture(ParticleSystem *particleSystem, ResourceScope scope) {
    if (particleSystem->getTextureFileLoadDeferredSystemId() != 0) {
        return CoreData::getInstance().getTextureByItemId(
            static_cast<CoreDataItemId>(particleSystem->getTextureFileLoadDeferredSystemId()));
    }
    if (textureManager[scope] == nullptr) return nullptr;
    const std::string path = savedGameFilePath(particleSystem->getTextureFileLoadDeferred());
    if (path.empty()) return nullptr;
    Texture2D *texture = newTexture2D(scope);
    if (texture == nullptr) return nullptr;
    texture->setFormat(static_cast<Shared::Graphics::Texture::Format>(particleSystem->getTextureFileLoadDeferredFormat()));
    texture->getPixmap()->initComponents(particleSystem->getTextureFileLoadDeferredComponents());
    texture->load(path);
    if (!Shared::Util::headlessMode) initTexture(scope, texture);
    return texture;
}

void Renderer::attachDeferredResources(ParticleSystem *particleSystem, ResourceScope scope) {
    if (!particleSystem->getTextureFileLoadDeferred().empty() && particleSystem->getTexture() == nullptr) {
        if (Texture2D *texture = loadDeferredTexture(particleSystem, scope)) particleSystem->setTexture(texture);
    }
    auto *gameSystem = dynamic_cast<GameParticleSystem *>(particleSystem);
    if (gameSystem != nullptr && !gameSystem->getModelFileLoadDeferred().empty() && gameSystem->getModel() == nullptr) {
        const std::string path = savedGameFilePath(gameSystem->getModelFileLoadDeferred());
        Shared::Graphics::Model *model = path.empty() ? nullptr : newModel(rsGame, path, false, nullptr, nullptr);
        if (model != nullptr) gameSystem->setModel(model);
    }
}

void Renderer::flushQueuedParticleSystems() {
    for (const auto &queued : deferredParticleSystems) {
        attachDeferredResources(queued.first, queued.second);
        particleManager[queued.second]->manage(queued.first);
    }
    deferredParticleSystems.clear();
}

void Renderer::renderParticleManager(ResourceScope scope) {
    if (Shared::Util::headlessMode || particleRenderer == nullptr) return;
    glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    particleRenderer->renderManager(particleManager[scope], modelRenderer);
    glPopAttrib();
}

}}  // namespace Zorvan::Game
