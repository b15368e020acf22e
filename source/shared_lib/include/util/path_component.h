#pragma once

#include <string>
#include <string_view>

namespace Shared { namespace Util {

// Names that come from settings, peers, saved games or downloads (tech trees,
// factions, tilesets, maps, scenarios, languages) are joined to a folder to form
// a path. These checks keep such a name from reaching outside that folder.

// True when name can only ever name an entry directly inside a folder: it is not
// empty or ".", holds no '/', '\\', ':' (drive prefixes and stream names) or control
// byte, and no "..".
bool isSafePathComponent(const std::string &name);
// The same for a step of a longer name, without copying it out first.
bool isSafePathStep(std::string_view name);

// True when path is relative and each of its steps (split at '/' and '\\') is a
// safe path component, so that it stays below the folder it is joined to.
bool isSafeRelativePath(const std::string &path);

}}  // namespace Shared::Util
