#pragma once

#include <png.h>

namespace Shared { namespace Graphics {

// libpng's error callbacks for our readers and writers. The error callback
// records the message in a PngErrorRecord given as libpng's error pointer and
// jumps to the setjmp on png_jmpbuf, so the caller can release the codec and
// raise talvor_runtime_error instead of the process ending. Warnings are printed
// only in verbose mode.
//
// Code between the setjmp and the library calls must hold no object with a
// destructor: the jump skips them.
struct PngErrorRecord {
    char message[256];
};

void PNGCBAPI recordPngError(png_structp png, png_const_charp message);
void PNGCBAPI reportPngWarning(png_structp png, png_const_charp message);

}}  // namespace Shared::Graphics
