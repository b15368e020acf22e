#pragma once

#include <string>

#include "graphics/graphics_factory.h"

namespace Shared { namespace Graphics {

class Model;
class Texture2D;
class Texture3D;

// The resource scopes of the renderer. Each holds its own texture, model and
// font managers and lives as long as the program state that opened it: the
// global scope for the whole run, the menu scope while the menus are shown,
// the game scope for one match.
enum ResourceScope { rsGlobal = 0, rsMenu = 1, rsGame = 2, rsCount = 3 };

// The renderer as content loaders see it: they ask it for textures and models
// and leave their ownership to the scope's managers. The game's renderer and
// the model viewer's renderer implement it. A headless server has no graphics:
// both operations then give null, and loaders carry on without the object.
class RendererInterface {
public:
    // A new empty texture of the scope's texture manager, not yet loaded or
    // initialised; null without graphics.
    virtual Texture2D *newTexture2D(ResourceScope scope) = 0;
    // The same for a 3D texture (the tileset's water); renderers that draw no
    // water give null, as a headless one does.
    virtual Texture3D *newTexture3D(ResourceScope /*scope*/) { return nullptr; }
    // The model at path, loaded by the scope's model manager, which owns it;
    // null without graphics. Load errors of the model file pass through.
    virtual Model *newModel(ResourceScope scope, const std::string &path, bool deletePixMapAfterLoad,
                            GraphicsFactory::LoadedFiles *loadedFileList, std::string *sourceLoader) = 0;
    virtual ~RendererInterface() = default;
};

}}  // namespace Shared::Graphics
