#pragma once

#include <string>

namespace Shared { namespace Z3mViewer {

enum class FileClaim { claimed, taken, failed };

// Claims the name for a new screenshot: creates the file only when no file of
// that name exists, in one step, so that a file made by someone else a moment
// earlier (or one that exists but cannot be read) is never overwritten.
// taken: a file of that name exists; failed: it could not be made for another
// reason (a missing folder, no permission).
FileClaim claimNewFile(const std::string &path);

}}  // namespace Shared::Z3mViewer
