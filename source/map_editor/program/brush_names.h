#pragma once

#include <string>

namespace MapEditor {

// The display names of the brush values. Values read from a map file may lie
// outside the tables (signed object bytes, resources up to 117): those read
// "Unknown (n)".
namespace BrushNames {

std::string surfaceName(int surface);
std::string objectName(int object);
std::string resourceName(int resource);

}  // namespace BrushNames

}  // namespace MapEditor
