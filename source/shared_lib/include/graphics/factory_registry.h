#pragma once

#include <string>

#include "graphics/gl/graphics_factory_gl.h"
#include "sound/sound_factory_none.h"
#include "sound/sound_factory_openal.h"

namespace Shared { namespace Graphics {

// The back-end factories of the process, handed out by the names the settings
// "FactoryGraphics" and "FactorySound" give. Made on first use (safe from any
// thread) and alive until the process ends: callers never delete a factory.
class FactoryRegistry {
public:
    static FactoryRegistry &getInstance();

    // "OpenGL"; any other name, compared exactly, raises talvor_runtime_error
    // "Unknown graphics factory: [name]".
    GraphicsFactory *getGraphicsFactory(const std::string &name);
    // "OpenAL"; "None" or the empty name for no sound; any other name raises
    // talvor_runtime_error "Unknown sound factory: [name]".
    Shared::Sound::SoundFactory *getSoundFactory(const std::string &name);

private:
    FactoryRegistry() = default;
    FactoryRegistry(const FactoryRegistry &) = delete;
    FactoryRegistry &operator=(const FactoryRegistry &) = delete;

    Gl::GraphicsFactoryGl graphicsFactoryGl;
    Shared::Sound::SoundFactoryOpenAL soundFactoryOpenAL;
    Shared::Sound::SoundFactoryNone soundFactoryNone;
};

}}  // namespace Shared::Graphics
