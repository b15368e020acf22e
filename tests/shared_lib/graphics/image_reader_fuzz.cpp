// libFuzzer target of the image readers (scripts/fuzz-image-readers builds and
// runs it): every input is offered to each reader of both registries as a file
// of its kind. A reader may refuse it with talvor_runtime_error or give up with
// null; anything else (a crash, a sanitizer report, a leak) is a fault.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "graphics/file_reader.h"
#include "graphics/image_readers.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

template <typename T>
void offerToEveryReader(const std::string &bytes, T &target) {
    for (const FileReader<T> *reader : FileReader<T>::getFileReaders()) {
        std::istringstream in(bytes);
        try {
            reader->read(in, "fuzz input", &target);
        } catch (const talvor_runtime_error &) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool readersReady = initImageReaders();
    (void)readersReady;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // The last byte picks the component count asked for: -1 (the file's) to 4.
    const int components = size > 0 ? data[size - 1] % 6 - 1 : -1;

    Pixmap2D pixmap;
    pixmap.initComponents(components);
    offerToEveryReader(bytes, pixmap);

    // Each reader fills slice 0 of the same 3D pixmap, so later reads meet the
    // size the first one set.
    Pixmap3D stack;
    stack.init(2, components);
    offerToEveryReader(bytes, stack);
    return 0;
}
