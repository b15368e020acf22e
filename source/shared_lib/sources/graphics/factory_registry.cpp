/*
 * Maps names to the graphics and sound factories that the one registry holds as members, so
 * callers must not delete the pointers they get.
 */
#include "graphics/factory_registry.h"

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

FactoryRegistry &FactoryRegistry::getInstance() {
    static FactoryRegistry registry;
    return registry;
}

GraphicsFactory *FactoryRegistry::getGraphicsFactory(const std::string &name) {
    if (name == "OpenGL") return &graphicsFactoryGl;
    throw Shared::Platform::talvor_runtime_error("Unknown graphics factory: [" + name + "]");
}

Shared::Sound::SoundFactory *FactoryRegistry::getSoundFactory(const std::string &name) {
    if (name == "OpenAL") return &soundFactoryOpenAL;
    // An empty name selects silence here, while an empty graphics name raises.
    if (name.empty() || name == "None") return &soundFactoryNone;
    throw Shared::Platform::talvor_runtime_error("Unknown sound factory: [" + name + "]");
}

}}  // namespace Shared::Graphics
