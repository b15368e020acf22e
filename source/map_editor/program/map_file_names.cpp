/*
 * Builds the name a map is saved under: "a.xqm" and "a.qvm" both become "a.qvm", while "a.png"
 * becomes "a.png.qvm" and a bare "qvm", having no dot, becomes "qvm.qvm".
 */
#include "program/map_file_names.h"

namespace MapEditor {

std::string extractFileExtension(const std::string &fileName) {
    const size_t dot = fileName.find_last_of('.');
    return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

std::string withMapExtension(const std::string &path) {
    std::string result = path;
    const std::string extension = extractFileExtension(path);
    if ((extension == "xqm" || extension == "qvm") && path.find('.') != std::string::npos) {
        result = path.substr(0, path.find_last_of('.'));
    }
    return result + ".qvm";
}

}  // namespace MapEditor
