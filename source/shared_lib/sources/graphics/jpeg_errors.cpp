#include "graphics/jpeg_errors.h"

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

}  // namespace

jpeg_error_mgr *installJpegErrorManager(JpegErrorManager &manager) {
    jpeg_error_mgr *library = jpeg_std_error(&manager.library);
    library->error_exit = recordAndJump;
    library->output_message = printInVerboseMode;
    manager.message[0] = '\0';
    return library;
}

}}  // namespace Shared::Graphics
