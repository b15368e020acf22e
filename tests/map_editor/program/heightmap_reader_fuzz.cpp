// libFuzzer target of the heightmap import's readers (scripts/fuzz-heightmap-
// readers builds and runs it): every input is read as an image header, and as
// a GIF and a TGA by the import's own readers. Each may refuse it with
// talvor_runtime_error; anything else (a crash, a sanitizer report, a leak)
// is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "program/gif_image.h"
#include "program/image_header.h"
#include "program/tga_image.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The readers read files: one of this process's own, written anew.
    static const std::string path = "/tmp/heightmap_reader_fuzz." + std::to_string(getpid());
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        MapEditor::ImageHeader::readWithin(path, 8192);
    } catch (const talvor_runtime_error &) {
    }
    try {
        // A bound that keeps one input's frame small, so that the runs stay quick.
        MapEditor::GifImage::readFirstFrame(path, 1u << 20);
    } catch (const talvor_runtime_error &) {
    }
    try {
        MapEditor::TgaImage::read(path, 1u << 20);
    } catch (const talvor_runtime_error &) {
    }
    return 0;
}
