#pragma once

#include <functional>
#include <string>

#include "graphics/graphics_factory.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

class ParticleElement;

// Opens a particle file for the three file loaders (unit, projectile and
// splash types) the same way: the "$COMMONDATAPATH" placeholder names the tech
// tree's common data folder, the file is recorded in the loaded-file list, and
// the naming element (when given) overrides the file's elements.
//
// Whatever the reader raises is logged on the error channel and raised again as
// "Error loading ParticleSystem: <path>\n<error>", so that the message always
// names the file.
class ParticleFile {
public:
    using ElementReader = std::function<void(const ParticleElement &element)>;

    static void read(const Shared::Xml::XmlNode *particleFileNode, const std::string &path,
                     Shared::Graphics::GraphicsFactory::LoadedFiles &loadedFileList, const std::string &parentLoader,
                     const std::string &techtreePath, const char *loaderName, const ElementReader &readElement);
};

}}  // namespace Zorvan::Game
