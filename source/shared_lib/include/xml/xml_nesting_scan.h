#pragma once

#include <cstddef>

namespace Shared { namespace Xml {

// The deepest nesting of elements in a zero-terminated XML text, counted with
// the same grammar as the rapidxml parser (declarations, processing
// instructions, comments, CDATA, DOCTYPE with its internal subset, quoted
// attribute values), without building anything. The parser descends one call
// level per open element, so the loader checks this before it parses outside
// text: a file nested too deeply must fail with an error, not overflow the
// stack.
//
// The scan stops at the first point where the parser would report an error
// (the parser then stops there too) and as soon as the depth exceeds stopAbove,
// returning stopAbove + 1.
std::size_t scanXmlNestingDepth(const char *text, std::size_t stopAbove);

}}  // namespace Shared::Xml
