#pragma once

#include <string>
#include <vector>

#include "graphics/mesh.h"

namespace Shared { namespace Graphics {

class Model;
class TextureManager;

// Owns the models of one resource scope. Models are made through the current
// graphics factory, which loads each file before handing the model over;
// callers hold plain pointers that stay valid until the model is ended here.
// Not to be made in a headless server.
class ModelManager {
public:
    ModelManager();
    virtual ~ModelManager();
    ModelManager(const ModelManager &) = delete;
    ModelManager &operator=(const ModelManager &) = delete;

    // A model loaded from the file, with this manager's texture manager. Load
    // errors pass through; talvor_runtime_error when no graphics factory is set.
    Model *newModel(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                    std::string *sourceLoader);
    // init of every model, in order.
    void init();
    // Ends and deletes every model.
    void end();
    // Ends and deletes the model. One that is not in the list raises
    // std::runtime_error when mustExistInList (and is left alone), else it is
    // ended and deleted all the same. Null does nothing.
    void endModel(Model *model, bool mustExistInList = false);

    // Not owned; every model made afterwards takes its textures from it.
    void setTextureManager(TextureManager *manager) { textureManager = manager; }
    TextureManager *getTextureManager() const { return textureManager; }
    const std::vector<Model *> &getModels() const { return models; }

private:
    std::vector<Model *> models;
    TextureManager *textureManager = nullptr;
};

}}  // namespace Shared::Graphics
