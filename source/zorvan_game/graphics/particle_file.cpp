/*
 * Loads one particle file and hands its root, with an optional overriding node in front, to the
 * caller's reader, turning a standard exception on the way into an error that names the file.
 */
#include "graphics/particle_file.h"

#include <exception>

#include "graphics/particle_element.h"
#include "platform/sdl/trace.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::PathTagMap;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlTree;

void ParticleFile::read(const Shared::Xml::XmlNode *particleFileNode, const std::string &path,
                        Shared::Graphics::GraphicsFactory::LoadedFiles &loadedFileList,
                        const std::string &parentLoader, const std::string &techtreePath, const char *loaderName,
                        const ElementReader &readElement) {
    try {
        XmlTree xmlTree(XmlTree::rapidXmlEngine);
        PathTagMap ownTags;
        // A techtreePath of "techs/a" gives "techs/a/commondata/". The tag has to be in the map
        // before the load, which receives it.
        ownTags["$COMMONDATAPATH"] = techtreePath + "/commondata/";
        const PathTagMap tagMap = Properties::buildTagReplacementMap(&ownTags);
        xmlTree.load(path, tagMap);
        // Reached only when the load did not throw, so a file that fails to load is not recorded.
        loadedFileList[path].push_back(std::make_pair(parentLoader, parentLoader));

        // The nodes belong to xmlTree, which is destroyed at the end of this block, so the reader
        // must copy what it wants to keep.
        const Shared::Xml::XmlNode *root = xmlTree.getRootNode();
        if (particleFileNode != nullptr) {
            readElement(ParticleElement(particleFileNode, root));
        } else {
            readElement(ParticleElement(root));
        }
    } catch (const std::exception &e) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n",
                                     Shared::Platform::traceFileName(__FILE__), loaderName, __LINE__, e.what());
        }
        // When a reader opens a further file through here, the message is wrapped once per level,
        // with the outermost file first.
        throw talvor_runtime_error("Error loading ParticleSystem: " + path + "\n" + e.what());
    }
}

}}  // namespace Zorvan::Game
