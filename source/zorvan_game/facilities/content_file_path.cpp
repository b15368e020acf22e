#include "facilities/content_file_path.h"

#include "facilities/game_paths.h"
#include "global/config.h"
#include "graphics/content_path.h"
#include "platform/common/file_utils.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlAttribute;

namespace {

const char *const commonDataTag = "$COMMONDATAPATH";
const char *const commonDataFolderSuffix = "/commondata/";

std::string techTreeFolder(const XmlAttribute &pathAttribute) {
    if (const Shared::Util::PathTagMap *tags = pathAttribute.getTagMap()) {
        const auto found = tags->find(commonDataTag);
        if (found != tags->end() && !found->second.empty()) {
            std::string commonData = found->second;
            const std::string suffix = commonDataFolderSuffix;
            if (commonData.size() > suffix.size() &&
                commonData.compare(commonData.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return commonData.substr(0, commonData.size() - suffix.size());
            }
        }
    }
    return Shared::Util::Properties::getTechtreePath();
}

std::string userDataRoot() {
    const Config *config = Config::findInstance();
    return config == nullptr ? std::string() : config->getString("UserData_Root", "");
}

[[noreturn]] void refuse(std::string_view written, const std::string &folder) {
    throw talvor_runtime_error("Refused content file name [" + std::string(written) + "] given in [" + folder +
                               "]: it may not leave the content folders");
}

}  // namespace

bool isPathInsideFolder(const std::string &path, const std::string &root) {
    if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

std::vector<std::string> contentRoots(const XmlAttribute &pathAttribute, const std::string &folder) {
    const std::string techTree = techTreeFolder(pathAttribute);
    // An empty data root means "the working folder", which may be anything
    // (a home folder), so it grants nothing.
    // The referring folder holds the file being read, so what lies below it is
    // content of the same standing.
    const std::string candidates[] = {folder, techTree, techTree.empty() ? "" : techTree + commonDataFolderSuffix,
                                      getGameReadWritePath(gamePathKindData), userDataRoot()};
    std::vector<std::string> roots;
    for (const std::string &candidate : candidates) {
        const std::string root = Shared::PlatformCommon::resolvedPath(candidate);
        if (!root.empty()) roots.push_back(root);
    }
    return roots;
}

std::string contentFilePath(const XmlAttribute &pathAttribute, const std::string &folder, bool stripLeadingSlash) {
    // Read in place: a load names thousands of files.
    const std::string_view written = pathAttribute.getPortableView(stripLeadingSlash);
    const bool expanded = pathAttribute.getChangedByExpansion() || pathAttribute.getUsesCommonDataPath();
    // Raises for absolute names and ".." steps of plain values.
    const std::string path =
        expanded ? std::string(written) : Shared::Graphics::resolveContentPath(folder, written);
    // A load asks this of thousands of files: the kept answers are compared
    // where they are rather than copied.
    std::string realStorage;
    const std::string &real = Shared::PlatformCommon::keptResolvedPath(path, realStorage);
    if (real.empty()) refuse(written, folder);
    // Nearly every file lies below the folder that names it: that root is
    // tried before the others are worked out.
    std::string folderStorage;
    if (isPathInsideFolder(real, Shared::PlatformCommon::keptResolvedPath(folder, folderStorage))) return path;
    for (const std::string &root : contentRoots(pathAttribute, folder)) {
        if (isPathInsideFolder(real, root)) return path;
    }
    refuse(written, folder);
}

}}  // namespace Zorvan::Game
