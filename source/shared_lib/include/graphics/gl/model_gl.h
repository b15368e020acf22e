#pragma once

#include <string>

#include "graphics/mesh.h"
#include "graphics/model.h"

namespace Shared { namespace Graphics {

class TextureManager;

namespace Gl {

// The model kind of the OpenGL back end: the graphics factory makes one per
// model file, loaded while it is constructed. The OpenGL side of a model lives
// in its meshes' buffer objects, so init and end have nothing to do.
class ModelGl : public Model {
public:
    // Loads the file (Model::load) with textures from textureManager; a failed
    // load raises talvor_runtime_error from here, as does a headless server.
    ModelGl(const std::string &path, TextureManager *textureManager, bool deletePixMapAfterLoad,
            LoadedFileList *loadedFileList, std::string *sourceLoader);

    void init() override {}
    void end() override {}
};

}  // namespace Gl
}}  // namespace Shared::Graphics
