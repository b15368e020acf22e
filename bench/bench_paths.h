#pragma once

// Where the source tree lies, for the benchmarks that read the game's own
// content and scripts. Only bench_paths.cpp is compiled with the absolute
// path, so every benchmark object is the same in any clone of the project and
// a compiler cache shares it between them.

namespace ZorvanBench {

// The project's root folder (no trailing '/').
const char *sourceRootDir();

}  // namespace ZorvanBench
