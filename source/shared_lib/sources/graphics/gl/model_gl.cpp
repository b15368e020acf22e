/*
 * Loads a model during construction, setting the texture manager first so that load() already
 * finds it in place.
 */
#include "graphics/gl/model_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

ModelGl::ModelGl(const std::string &path, TextureManager *textureManager, bool deletePixMapAfterLoad,
                 LoadedFileList *loadedFileList, std::string *sourceLoader) {
    setTextureManager(textureManager);
    load(path, deletePixMapAfterLoad, loadedFileList, sourceLoader);
}

}}}  // namespace Shared::Graphics::Gl
