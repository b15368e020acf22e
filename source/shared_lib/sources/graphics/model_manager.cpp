/*
 * Has the graphics factory make models, keeps the ones it gets in a list, and ends and deletes
 * them singly through endModel() or all together through end(). init() reaches just the models
 * listed when it is called.
 */
#include "graphics/model_manager.h"

#include <algorithm>
#include <stdexcept>

#include "graphics/graphics_error.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/model.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

namespace {

void endAndDelete(Model *model) {
    model->end();
    delete model;
}

}  // namespace

ModelManager::ModelManager() { refuseInHeadlessMode(); }

ModelManager::~ModelManager() { end(); }

Model *ModelManager::newModel(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                              std::string *sourceLoader) {
    GraphicsFactory *factory = GraphicsInterface::getInstance().getFactory();
    if (factory == nullptr) {
        throw Shared::Platform::talvor_runtime_error("No graphics factory is set: models cannot be made");
    }
    Model *model = factory->newModel(path, textureManager, deletePixMapAfterLoad, loadedFileList, sourceLoader);
    // A null result is handed to the caller but not listed.
    if (model != nullptr) {
        models.push_back(model);
    }
    return model;
}

void ModelManager::init() {
    for (Model *model : models) {
        if (model != nullptr) {
            model->init();
        }
    }
}

// Leaves the list empty, so the destructor finds nothing more to do after an explicit end().
void ModelManager::end() {
    for (Model *&model : models) {
        if (model != nullptr) {
            endAndDelete(model);
            model = nullptr;
        }
    }
    models.clear();
}

// With mustExistInList set, an unlisted model raises before it is touched; without it, an unlisted
// model is still ended and deleted.
void ModelManager::endModel(Model *model, bool mustExistInList) {
    if (model == nullptr) {
        return;
    }
    const auto found = std::find(models.begin(), models.end(), model);
    if (found == models.end() && mustExistInList) {
        throw std::runtime_error("found == false in endModel");
    }
    if (found != models.end()) {
        // Taken out of the list before the delete, so that a later end() does not delete the model
        // again.
        models.erase(found);
    }
    endAndDelete(model);
}

}}  // namespace Shared::Graphics
