#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "graphics/file_reader.h"
#include "graphics/pixmap2d.h"

namespace Shared { namespace Graphics {

// Reads PNG files into a Pixmap2D through libpng. Every colour type comes as
// 8 bits per sample: palette and grey as RGB, grey with alpha as RGBA (RGB and
// RGBA too when the file has a transparency chunk); 16-bit samples are scaled
// to 8 bits.
class PNGReader : public FileReader<Pixmap2D> {
public:
    PNGReader();

    using FileReader<Pixmap2D>::read;
    Pixmap2D *read(std::istream &in, const std::string &path, Pixmap2D *target) const override;

    // "png", for the 2D and the 3D reader.
    static const std::vector<std::string> &getExtensions();
};

// The shared decoding of both PNG readers.

// Message endings after the path: not a PNG, then corrupt while setting up
// the read structure, the info structure, before the rows and while reading them.
struct PngReaderMessages {
    const char *notPng;
    const char *corrupt[4];
};

// Where the rows go: the first byte of the pixmap's bottom row and the
// pixmap's component count.
struct PngDestination {
    uint8_t *pixels;
    int components;
};

// Called once the header is read with the image's width, height and bytes per
// pixel; sizes the pixmap and says where its rows are.
using PngPlacement = std::function<PngDestination(int width, int height, int fileComponents)>;

// Decodes the stream (at the file's start) and stores its rows bottom first,
// converted to the destination's component count. Failures raise
// talvor_runtime_error with the path and one of the messages.
void decodePng(std::istream &in, const std::string &path, const PngReaderMessages &messages,
               const PngPlacement &place);

}}  // namespace Shared::Graphics
