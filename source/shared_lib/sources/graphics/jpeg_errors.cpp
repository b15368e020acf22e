#include "graphics/jpeg_errors.h"

#include <jerror.h>

#include "util/system_flags.h"

namespace Shared { namespace Graphics {

namespace {

void recordAndJump(j_common_ptr codec) {
    JpegErrorManager *manager = reinterpret_cast<JpegErrorManager *>(codec->err);
    codec->err->format_message(codec, manager->message);
    std::longjmp(manager->jump, 1);
}

void printInVerboseMode(j_common_ptr codec) {
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        char text[JMSG_LENGTH_MAX];
        codec->err->format_message(codec, text);
        std::fprintf(stderr, "libjpeg: %s\n", text);
    }
}

// Warnings that mean the picture data is cut short or damaged. libjpeg goes on
// after them with made-up pixels, so a few hundred bytes that declare a huge
// picture would load as one; the reader takes them as the errors they are.
bool meansDamagedData(int code) {
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_TOO_MUCH_DATA:
        return true;
    default:
        return false;
    }
}

// Level -1 is a warning; higher levels are trace messages.
void emitMessage(j_common_ptr codec, int level) {
    if (level < 0 && meansDamagedData(codec->err->msg_code)) {
        recordAndJump(codec);
    }
    if (level < 0) {
        ++codec->err->num_warnings;
        codec->err->output_message(codec);
    }
}

}  // namespace

jpeg_error_mgr *installJpegErrorManager(JpegErrorManager &manager) {
    jpeg_error_mgr *library = jpeg_std_error(&manager.library);
    library->error_exit = recordAndJump;
    library->emit_message = emitMessage;
    library->output_message = printInVerboseMode;
    manager.message[0] = '\0';
    return library;
}

}}  // namespace Shared::Graphics
