#include "sound/sound.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/common/file_utils.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Sound {

namespace {

// The file types sound loaders exist for, by lower-case extension.
bool hasLoaderFor(const std::string &path) {
    std::string extension = Shared::PlatformCommon::getFileExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "wav" || extension == "ogg";
}

}  // namespace

void Sound::checkLoadable(const std::string &path) {
    if (!hasLoaderFor(path)) {
        throw Shared::Platform::talvor_runtime_error("soundFileLoader == NULL");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Shared::Platform::talvor_runtime_error("Can't open sound file: " + path);
    }
}

}}  // namespace Shared::Sound
