#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Shared { namespace Graphics {

// libjpeg's default fatal-error handler ends the process. This one records the
// library's message and jumps back to the setjmp on jump, so the caller can
// release the codec and raise talvor_runtime_error. Warnings that mean a cut
// or damaged picture (premature end, corrupt data) are handled as errors; the
// others are printed only in verbose mode.
//
// Code between the setjmp and the library calls must hold no object with a
// destructor: the jump skips them.
struct JpegErrorManager {
    jpeg_error_mgr library;  // first, so that the library's pointer is also ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Sets the manager up and returns the pointer to store in the codec's err.
jpeg_error_mgr *installJpegErrorManager(JpegErrorManager &manager);

}}  // namespace Shared::Graphics
