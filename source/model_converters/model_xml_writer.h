#pragma once

#include <cstdio>

namespace Shared { namespace Graphics {

// Writes the XML form of the version-4 model read from input to output. Every
// problem is told on standard output in one line and ends the conversion at
// once; what was written stays. Counts in the model are checked against the
// bytes the file holds before anything is read or allocated for them.
bool modelXmlWriter(FILE *input, FILE *output);

}}  // namespace Shared::Graphics
