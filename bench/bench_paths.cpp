/*
 * Hands out the source root fixed at compile time, so a moved tree needs a rebuild.
 */
#include "bench_paths.h"

namespace ZorvanBench {

const char *sourceRootDir() { return ZORVAN_SOURCE_DIR; }

}  // namespace ZorvanBench
