#pragma once

#include <libxml/tree.h>

namespace Shared { namespace Graphics {

class Z3mFileWriter;

// Writes one <Mesh> element of the XML form as a version-4 mesh. Each value goes
// to the file as soon as it is read, so a failing mesh leaves what it wrote so
// far. A failure is told on standard output in one line; an element that lacks
// an attribute the mesh needs is one, and so is anything that would make a
// model the game refuses (element counts that disagree with the mesh's counts,
// indices that are not below the vertex count).
bool xmlMeshWriter(xmlNodePtr mesh, Z3mFileWriter &out);

// The r, g and b of the <Color> in the mesh's first child element of that name.
bool xmlColorReader(xmlNodePtr mesh, const char *childName, float colour[3]);

}}  // namespace Shared::Graphics
