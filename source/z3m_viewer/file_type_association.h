#pragma once

#include <string>

namespace Shared { namespace Z3mViewer {

// Makes the viewer the program that opens ".z3m" files for the current user.
// Only Windows keeps such an association (in the user's registry classes, with
// the program's path and the file's quoted); elsewhere the desktop's own
// settings decide and this does nothing.
void writeFileTypeAssociation(const std::string &programPath);

}}  // namespace Shared::Z3mViewer
