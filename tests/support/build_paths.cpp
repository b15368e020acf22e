/*
 * Hands out paths fixed at compile time through macros, so that callers need no such definitions
 * themselves.
 */
#include "build_paths.h"

namespace ZorvanTest {

const char *sourceRootDir() { return ZORVAN_SOURCE_DIR; }
const char *xml2z3mPath() { return XML2Z3M_PATH; }
const char *z3m2xmlPath() { return Z3M2XML_PATH; }
const char *z3mDtdPath() { return Z3M_DTD_PATH; }
const char *modelFixturesDir() { return MODEL_FIXTURES_DIR; }

}  // namespace ZorvanTest
