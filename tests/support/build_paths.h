#pragma once

// Where the source tree and the built tools lie. Only build_paths.cpp is
// compiled with these absolute paths, so every other test object is the same
// in any clone of the project and a compiler cache can share it between them.

namespace ZorvanTest {

// The project's root folder (no trailing '/').
const char *sourceRootDir();
// The built model converters and the model format's DTD.
const char *xml2z3mPath();
const char *z3m2xmlPath();
const char *z3mDtdPath();
// The folder of the model fixtures that the build converts.
const char *modelFixturesDir();

}  // namespace ZorvanTest
