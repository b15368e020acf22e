/*
 * Turns brush values into display names by fixed tables and one lookup that checks the index
 * against the table's length. Surfaces count from 1, while objects and resources count from 0,
 * their erase value.
 */
#include "program/brush_names.h"

namespace MapEditor { namespace BrushNames {

namespace {

const char *const surfaceNames[] = {"Grass", "Sec. grass", "Road", "Stone", "Ground"};
const char *const objectNames[] = {"None (Erase)", "Tree",     "Dead tree",      "Stone (non harvest)",
                                   "Bush",         "Water object", "Big tree",   "Hanged/Impaled",
                                   "Statues",      "Mountain",     "Invisible blocking"};
const char *const resourceNames[] = {"None (Erase)", "Gold", "Stone", "Custom 4", "Custom 5", "Custom 6"};

template <size_t N>
std::string lookUp(const char *const (&names)[N], int index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) >= N) {
        return "Unknown (" + std::to_string(index) + ")";
    }
    return names[index];
}

}  // namespace

std::string surfaceName(int surface) {
    const std::string name = lookUp(surfaceNames, surface - 1);
    // The lookup saw surface - 1, so its "Unknown" text holds the wrong number and is built again:
    // surface 9 is looked up as 8 and reads "Unknown (9)".
    return name.compare(0, 8, "Unknown ") == 0 ? "Unknown (" + std::to_string(surface) + ")" : name;
}

std::string objectName(int object) { return lookUp(objectNames, object); }

std::string resourceName(int resource) { return lookUp(resourceNames, resource); }

}}  // namespace MapEditor::BrushNames
