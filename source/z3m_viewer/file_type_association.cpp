/*
 * Leaves file associations untouched: the program path is ignored here.
 */
#include "file_type_association.h"

namespace Shared { namespace Z3mViewer {

void writeFileTypeAssociation(const std::string &) {}

}}  // namespace Shared::Z3mViewer
