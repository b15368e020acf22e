#include "graphics/texture_conversions.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "graphics/model.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/string_utils.h"

namespace Shared { namespace Graphics {

namespace {

// A model read only for the texture names it stores: nothing is loaded for it.
class TextureNameReader final : public Model {
public:
    void init() override {}
    void end() override {}
};

std::filesystem::path normalised(const std::string &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal();
}

// The texture files a model names, as paths beside it. A model that cannot be
// read uses no texture, so it names none.
std::vector<std::filesystem::path> namedTextureFiles(const std::string &modelFile) {
    std::vector<std::filesystem::path> files;
    TextureNameReader model;
    try {
        model.load(modelFile);
    } catch (const std::exception &) {
        return files;
    }
    const std::string folder = Shared::PlatformCommon::extractDirectoryPath(modelFile);
    for (uint32_t i = 0; i < model.getMeshCount(); ++i) {
        for (int slot = 0; slot < Mesh::textureSlotCount; ++slot) {
            const std::string &name = model.getMesh(i)->getTexturePath(slot);
            if (!name.empty()) files.push_back(normalised(folder + name));
        }
    }
    return files;
}

std::string lowerStem(const std::filesystem::path &file) {
    return Shared::Util::toLowerCase((file.parent_path() / file.stem()).string());
}

// Whether the loader could read the original for a name: the same file, or
// the same name in other letter case, or another extension of it that is
// missing (the loader then tries the other extensions).
bool mayLoadAs(const std::filesystem::path &named, const std::filesystem::path &original) {
    if (lowerStem(named) != lowerStem(original)) return false;
    const bool sameExtension =
        Shared::Util::toLowerCase(named.extension().string()) == Shared::Util::toLowerCase(original.extension().string());
    return sameExtension || !Shared::PlatformCommon::fileExists(named.string());
}

}  // namespace

const std::string *TextureConversions::convertedFile(const std::string &original) const {
    const auto found = convertedFiles.find(original);
    return found != convertedFiles.end() ? &found->second : nullptr;
}

void TextureConversions::recordConversion(const std::string &original, const std::string &converted) {
    convertedFiles[original] = converted;
}

bool TextureConversions::isReplacedOriginal(const std::string &file) const {
    const std::string *converted = convertedFile(file);
    return converted != nullptr && *converted != file;
}

void TextureConversions::recordUnnamedOriginal(const std::string &original) { unnamedOriginals.insert(original); }

void TextureConversions::removeUnnamedOriginals() {
    // Each unit folder is read once, whatever the number of its originals.
    std::map<std::string, std::vector<std::pair<std::string, std::vector<std::filesystem::path>>>> modelsBelow;
    for (const std::string &original : unnamedOriginals) {
        const std::filesystem::path originalFile = normalised(original);
        const std::string unitFolder = originalFile.parent_path().parent_path().string() + "/";
        auto models = modelsBelow.find(unitFolder);
        if (models == modelsBelow.end()) {
            models = modelsBelow.emplace(unitFolder, decltype(models->second)()).first;
            for (const std::string &modelFile :
                 Shared::PlatformCommon::getFolderTreeContentsListRecursively(unitFolder + "*", ".z3m", false, nullptr)) {
                models->second.emplace_back(modelFile, namedTextureFiles(modelFile));
            }
        }
        const std::string *namedBy = nullptr;
        for (const auto &model : models->second) {
            for (const std::filesystem::path &named : model.second) {
                if (mayLoadAs(named, originalFile)) namedBy = &model.first;
            }
            if (namedBy != nullptr) break;
        }
        if (namedBy != nullptr) {
            std::printf("Texture [%s] is kept: the model [%s] still names it\n", original.c_str(), namedBy->c_str());
        } else {
            Shared::PlatformCommon::removeFile(original);
        }
    }
    unnamedOriginals.clear();
}

}}  // namespace Shared::Graphics
