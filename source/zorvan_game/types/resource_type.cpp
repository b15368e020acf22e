#include "types/resource_type.h"

#include <memory>

#include "facilities/content_file_path.h"
#include "graphics/model.h"
#include "graphics/object_particle_system_type.h"
#include "graphics/particle_element.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/file_utils.h"
#include "types/content_loading.h"
#include "util/checksum.h"
#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

namespace {

// Records that sourceFile refers to the file at fullPath as written.
void registerReference(LoadedFileList &loadedFileList, const std::string &fullPath, const std::string &sourceFile,
                       const std::string &written) {
    loadedFileList[fullPath].push_back(std::make_pair(sourceFile, written));
}

}  // namespace

ResourceType::ResourceType() = default;

// The particle types go from the last to the first, the reverse of loading.
ResourceType::~ResourceType() {
    while (!particleTypes.empty()) particleTypes.pop_back();
}

std::string ResourceType::getName(bool translated) const { return translatedName("ResourceTypeName_", translated); }

ResourceClass ResourceType::strToRc(const std::string &text) {
    static const char *const words[] = {"tech", "tileset", "static", "consumable"};
    for (int i = 0; i < 4; ++i) {
        if (text == words[i]) return static_cast<ResourceClass>(i);
    }
    throw talvor_runtime_error("Error converting from string ro resourceClass, found: " + text);
}

void ResourceType::deletePixels() {
    if (model != nullptr) model->deletePixels();
}

void ResourceType::load(const std::string &folder, Shared::Util::Checksum *checksum,
                        Shared::Util::Checksum *techtreeChecksum, LoadedFileList &loadedFileList,
                        const std::string &techtreePath) {
    recoupCost = true;
    std::string path;
    try {
        name = Shared::Util::extractLastPathComponent(folder);
        showLoadingLine("LogScreenGameLoadingResourceType", getName(true));

        std::string resourceFolder = folder;
        Shared::PlatformCommon::ensureTrailingSlash(resourceFolder);
        path = resourceFolder + name + ".xml";
        checksum->addFile(path);
        techtreeChecksum->addFile(path);

        XmlTree xmlTree(XmlTree::rapidXmlEngine);
        xmlTree.loadWithSharedTags(path, sharedCommonDataTagMap(techtreePath));
        registerReference(loadedFileList, path, resourceFolder, resourceFolder);
        const XmlNode *root = xmlTree.getRootNode();

        const Shared::Xml::XmlAttribute *imagePath = root->getChild("image")->getAttribute("path");
        const std::string imageFile = contentFilePath(*imagePath, resourceFolder);
        Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
        image = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
        if (image != nullptr) image->load(imageFile);
        registerReference(loadedFileList, imageFile, path, imagePath->getValue());

        const XmlNode *typeNode = root->getChild("type");
        resourceClass = strToRc(typeNode->getAttribute("value")->getPortableValue());
        switch (resourceClass) {
        case rcTech:
            loadTechClass(typeNode, resourceFolder, path, loadedFileList, techtreePath);
            break;
        case rcTileset:
            defaultAmount = getChildInChain(typeNode, "default-amount")->getAttribute("value")->getIntValue();
            tilesetObject = getChildInChain(typeNode, "tileset-object")->getAttribute("value")->getIntValue();
            break;
        case rcStatic:
            recoupCost = boolValueInChain(typeNode, "recoup_cost", true);
            break;
        case rcConsumable:
            interval = getChildInChain(typeNode, "interval")->getAttribute("value")->getIntValue();
            break;
        }
        displayInHud = boolValueInChain(root, "display", true);
    } catch (const std::exception &e) {
        throw loadingError("Error loading resource type: ", path, e);
    }
}

void ResourceType::loadTechClass(const XmlNode *typeNode, const std::string &resourceFolder,
                                 const std::string &sourceFile, LoadedFileList &loadedFileList,
                                 const std::string &techtreePath) {
    const XmlNode *modelNode = getChildInChain(typeNode, "model");
    const Shared::Xml::XmlAttribute *modelPath = modelNode->getAttribute("path");
    const std::string modelFile = contentFilePath(*modelPath, resourceFolder);
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    std::string source = sourceFile;
    if (renderer != nullptr) {
        model = renderer->newModel(Shared::Graphics::rsGame, modelFile, false, &loadedFileList, &source);
    }
    registerReference(loadedFileList, modelFile, sourceFile, modelPath->getValue());

    const XmlNode *particlesNode = modelNode->findChildInChain("particles");
    if (particlesNode != nullptr) {
        if (particlesNode->getAttribute("value")->getBoolValue()) {
            const unsigned int count = static_cast<unsigned int>(particlesNode->getChildCount());
            for (unsigned int i = 0; i < count; ++i) {
                const XmlNode *fileNode = particlesNode->getChild("particle-file", i);
                const Shared::Xml::XmlAttribute *particlePath = fileNode->getAttribute("path");
                const std::string particleFile = contentFilePath(*particlePath, resourceFolder);
                std::unique_ptr<ObjectParticleSystemType> particleType(new ObjectParticleSystemType());
                particleType->load(fileNode, resourceFolder, particleFile, renderer, loadedFileList, sourceFile,
                                   techtreePath);
                registerReference(loadedFileList, particleFile, sourceFile, particlePath->getValue());
                particleTypes.push_back(std::move(particleType));
            }
        }
    }
    defaultAmount = getChildInChain(typeNode, "default-amount")->getAttribute("value")->getIntValue();
    resourceNumber = getChildInChain(typeNode, "resource-number")->getAttribute("value")->getIntValue();
}

}}  // namespace Zorvan::Game
