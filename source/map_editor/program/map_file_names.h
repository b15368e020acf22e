#pragma once

#include <string>

namespace MapEditor {

// The text after the last '.' of a file name, or the whole name without one.
std::string extractFileExtension(const std::string &fileName);

// The save-name rule: a path ending in ".xqm" or ".qvm" (lower case) loses
// that extension, then every path gets ".qvm", so each save writes the
// current format to a ".qvm" file.
std::string withMapExtension(const std::string &path);

}  // namespace MapEditor
