/*
 * Holds the model variations of one kind of map object and the colour that stands for the kind.
 * The flow is init for the plain properties, then loadModel once per variation, then deletePixels
 * when the colours have been taken. Variations live in one list of owned pointers, which the
 * destructor empties and the getters index. Each loadModel overwrites the shared colour, so the
 * order of loading decides which one remains.
 */
#include "types/object_type.h"

#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "types/object_model_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Model;
using Shared::Graphics::Vec3f;

namespace Zorvan { namespace Game {

ObjectType::ObjectType() : color(0.0f, 0.0f, 0.0f) {}

// Defined here because deleting a variation needs its full type, which the header only declares.
ObjectType::~ObjectType() {
    for (auto it = modelTypes.rbegin(); it != modelTypes.rend(); ++it) {
        delete *it;
    }
}

void ObjectType::init(int /*modelCount*/, int objectClass, bool walkable, int height) {
    this->objectClass = objectClass;
    this->walkable = walkable;
    this->height = height;
}

ObjectModelType *ObjectType::loadModel(const std::string &modelPath, LoadedFileList *loadedFileList,
                                       std::string parentLoader) {
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    Model *model = renderer != nullptr
                       ? renderer->newModel(Shared::Graphics::rsGame, modelPath, false, loadedFileList, &parentLoader)
                       : nullptr;
    // The kind takes the colour of its last variation, black without one.
    color = centreColourOf(model);
    // The slot is made before the variation is allocated. If growing the list throws, no new
    // object exists yet that could leak.
    modelTypes.push_back(nullptr);
    modelTypes.back() = new ObjectModelType(model);
    return modelTypes.back();
}

Vec3f ObjectType::centreColourOf(const Model *model) {
    if (model == nullptr || model->getMeshCount() == 0) {
        return Vec3f(0.0f, 0.0f, 0.0f);
    }
    const Shared::Graphics::Texture2D *texture = model->getMesh(0)->getTexture(0);
    if (texture == nullptr) {
        return Vec3f(0.0f, 0.0f, 0.0f);
    }
    const Shared::Graphics::Pixmap2D *pixmap = texture->getPixmap();
    if (pixmap->getPixels() == nullptr || pixmap->getW() <= 0 || pixmap->getH() <= 0) {
        return Vec3f(0.0f, 0.0f, 0.0f);
    }
    // Integer halves pick the centre: a 256 by 128 image is read at (128, 64), a 1 by 1 image at
    // (0, 0).
    return pixmap->getPixel3f(pixmap->getW() / 2, pixmap->getH() / 2);
}

void ObjectType::deletePixels() {
    for (ObjectModelType *modelType : modelTypes) {
        if (modelType->getModel() != nullptr) {
            modelType->getModel()->deletePixels();
        }
    }
}

const ObjectModelType *ObjectType::getModelType(std::size_t index) const {
    // With three variations, 0 to 2 pass and 3 throws. The index is unsigned, so a converted
    // negative number is caught here too.
    if (index >= modelTypes.size()) {
        throw Shared::Platform::talvor_runtime_error("Object model variation " + std::to_string(index) +
                                                     " out of range: the kind has " +
                                                     std::to_string(modelTypes.size()));
    }
    return modelTypes[index];
}

ObjectModelType *ObjectType::getModelType(std::size_t index) {
    // Reuses the const overload for its range check. The cast is sound because the list itself
    // stores non-const pointers.
    return const_cast<ObjectModelType *>(static_cast<const ObjectType *>(this)->getModelType(index));
}

}}  // namespace Zorvan::Game
