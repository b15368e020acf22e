#pragma once

namespace Shared { namespace Graphics {

// Creates the process-wide image readers once, in this order: BMP, JPEG, PNG,
// PNG for 3D textures, TGA, TGA for 3D textures; each registers its file
// extensions (file_reader.h). Returns true; later calls create nothing. The
// pixmap and registry sources call it during static initialisation.
bool initImageReaders();

}}  // namespace Shared::Graphics
