#include "graphics/image_readers.h"

#include "graphics/bmp_reader.h"
#include "graphics/jpg_reader.h"
#include "graphics/png_reader.h"
#include "graphics/png_reader_3d.h"
#include "graphics/tga_reader.h"
#include "graphics/tga_reader_3d.h"

namespace Shared { namespace Graphics {

bool initImageReaders() {
    // Function-local statics: made once (thread-safe), gone at exit in reverse
    // order, after which the registry they live in is destroyed.
    static const BMPReader bmpReader;
    static const JPGReader jpgReader;
    static const PNGReader pngReader;
    static const PNGReader3D pngReader3D;
    static const TGAReader tgaReader;
    static const TGAReader3D tgaReader3D;
    return true;
}

}}  // namespace Shared::Graphics
