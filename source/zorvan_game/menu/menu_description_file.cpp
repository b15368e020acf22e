/*
 * Finds and parses the menu description file and turns its elements into vectors and cameras. load
 * returns a tree the caller owns, and readVector and readCamera work on nodes inside it, so the
 * tree must outlive those calls. The camera returned is a plain value that needs the tree no
 * longer.
 */
#include "menu/menu_description_file.h"

#include "facilities/game_paths.h"
#include "graphics/euler_angles.h"
#include "util/properties.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Camera;
using Shared::Graphics::EulerAngles;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Zorvan { namespace Game {

const char *const MenuDescriptionFile::relativePath = "data/core/menu/menu.xml";

std::string MenuDescriptionFile::resolvedPath() {
    return getGameCustomCoreDataPath(getGameReadWritePath(gamePathKindData), relativePath);
}

std::unique_ptr<XmlTree> MenuDescriptionFile::load() {
    // Parsed anew on each call; nothing is cached.
    auto tree = std::make_unique<XmlTree>(XmlTree::rapidXmlEngine);
    tree->load(resolvedPath(), Shared::Util::Properties::buildTagReplacementMap());
    return tree;
}

Vec3f MenuDescriptionFile::readVector(const XmlNode &node) {
    return Vec3f(node.getAttribute("x")->getFloatValue(), node.getAttribute("y")->getFloatValue(),
                 node.getAttribute("z")->getFloatValue());
}

// For example, 90 degrees gives 2 * 90 * 3.1415925 / 360, about 1.5708.
float MenuDescriptionFile::degreesToRadians(float degrees) { return 2.0f * degrees * 3.1415925f / 360.0f; }

Camera MenuDescriptionFile::readCamera(const XmlNode &root, const std::string &name) {
    const XmlNode *cameraNode = root.getChild("camera");
    Camera camera;
    // The name is a prefix: "start" reads "start-position" here and "start-rotation" below.
    camera.position = readVector(*cameraNode->getChild(name + "-position"));
    const Vec3f degrees = readVector(*cameraNode->getChild(name + "-rotation"));
    // The file holds degrees, so each axis is converted before the orientation is built.
    camera.orientation.fromEulerAngles(
        EulerAngles(degreesToRadians(degrees.x), degreesToRadians(degrees.y), degreesToRadians(degrees.z)));
    return camera;
}

}}  // namespace Zorvan::Game
