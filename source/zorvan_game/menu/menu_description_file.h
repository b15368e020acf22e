#pragma once

#include <memory>
#include <string>

#include "graphics/camera.h"
#include "graphics/vec.h"

namespace Shared { namespace Xml {
class XmlNode;
class XmlTree;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// The menu description file "data/core/menu/menu.xml": the backdrop's look and
// the camera of every menu screen. Every reader here raises
// talvor_runtime_error from the XML layer when the file, an element or an
// attribute is missing or malformed.
class MenuDescriptionFile {
public:
    static const char *const relativePath;

    // The file as the data root and the active mod resolve it.
    static std::string resolvedPath();
    // The parsed file, with the built-in path placeholders expanded.
    static std::unique_ptr<Shared::Xml::XmlTree> load();

    // The float attributes "x", "y" and "z" of an element.
    static Shared::Graphics::Vec3f readVector(const Shared::Xml::XmlNode &node);
    // Degrees to radians as the menus have always turned them, so that a
    // camera file written for them keeps its look.
    static float degreesToRadians(float degrees);
    // The camera "<name>-position" and "<name>-rotation" under the root's
    // "camera" element.
    static Shared::Graphics::Camera readCamera(const Shared::Xml::XmlNode &root, const std::string &name);
};

}}  // namespace Zorvan::Game
