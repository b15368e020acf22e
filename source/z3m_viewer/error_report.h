#pragma once

#include <string>

namespace Shared { namespace Z3mViewer {

// Reports an error the user's action raised: the text with a line end on
// standard output, then a modal error box with that caption, which shows the
// reason alone (no stack trace, source place or errno). An unattended
// run shows no box (nobody would close it) and remembers the failure, so that
// the run ends with status 1 when failed is set.
void reportError(const std::string &caption, const std::string &text, bool failsUnattendedRun = true);

}}  // namespace Shared::Z3mViewer
