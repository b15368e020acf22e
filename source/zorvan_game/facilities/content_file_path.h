#pragma once

#include <string>
#include <vector>

#include "xml/xml_attribute.h"

namespace Zorvan { namespace Game {

// The one place where a file path that content XML gives (a texture, model,
// sound, particle or child file) becomes the path a loader reads. Content comes
// from downloads and other players, so a path may only reach files inside the
// content folders: the referring file's folder, the tech tree's folder, its
// commondata folder, the game's data root and the user-data root.
//
// A plain value is taken below folder (the referring file's folder), one
// leading slash dropped when stripLeadingSlash is set; it must be a relative
// name without ".." steps. A value that a path placeholder expanded ("$HOME",
// "~/", "{APPLICATIONPATH}", "$COMMONDATAPATH", ...) is taken as it is. Either
// way the path is then resolved, symbolic links included, and refused unless it
// lies inside one of the content folders. Raises talvor_runtime_error
// "Refused content file name [...]" for a refused path.
std::string contentFilePath(const Shared::Xml::XmlAttribute &pathAttribute, const std::string &folder,
                            bool stripLeadingSlash = false);

// The content folders a path of that attribute may reach, resolved. The tech
// tree's folder is the one the attribute's "$COMMONDATAPATH" names, else the
// one the last tech-tree load recorded.
std::vector<std::string> contentRoots(const Shared::Xml::XmlAttribute &pathAttribute, const std::string &folder);

// Whether a resolved path is the resolved folder root or lies below it.
bool isPathInsideFolder(const std::string &path, const std::string &root);

}}  // namespace Zorvan::Game
