#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Shared { namespace Graphics {

// The one place where an image or texture name that a content file gives (a
// model's texture slots, a particle or tileset XML) becomes a path. Content
// comes from downloads and other players, so such a name may only reach
// files below the content's own folder or the data roots.
//
// The name is taken relative to contentFolder (the referring file's folder)
// and then to each data root in order; the first that names an existing file
// wins, and when none does the path below contentFolder is returned, so the
// reader's error names it. '\\' counts as a separator; empty and "." steps are
// dropped. An empty name, an absolute one (leading separator or a drive) and
// any ".." step raise talvor_runtime_error.
std::string resolveContentPath(const std::string &contentFolder, std::string_view name,
                               const std::vector<std::string> &dataRoots = {});

}}  // namespace Shared::Graphics
