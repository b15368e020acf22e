#pragma once

#include <string>

namespace Shared { namespace Platform {

// What a game writes into a user folder that another game on the same folder
// may see (a staging folder's owner file, a download in progress) is held
// locked (flock) by the game writing it for as long as it writes. The lock
// goes with the process, so that what a killed or crashed game left is told
// from what a running one is still writing.
enum class FileLockState { missing, held, free };

// Whether the file is there and, if so, whether a process holds it locked.
FileLockState fileLockState(const std::string &path);

// Takes the lock on an open file without waiting: false when another holds it.
bool lockFile(int descriptor);

}}  // namespace Shared::Platform
