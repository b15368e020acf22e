// PNG and JPEG load time of Pixmap2D::load (the reader registry, our stream
// callbacks, the row order turned bottom up) against decoding the same file
// straight with libpng's simplified API and with libjpeg from a stdio file;
// TGA (2048 x 2048, 32 bits) against one read of the file and a BGRA to RGBA
// loop, BMP (2048 x 2048, 24 bits) against reading it row by row with a BGR to
// RGB loop.
// Each benchmark times both in every iteration and reports the median time
// ratio (Pixmap2D::load / library) as the counter "ratio".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_timing.h"
#include "graphics/pixmap2d.h"

using Shared::Graphics::Pixmap2D;

namespace {

const int kSide = 1024;
const int kLargeSide = 2048;

// A picture with smooth areas and edges, as textures have.
std::string makeImage(const std::string &extension, int components, int side = kSide) {
    static char folderTemplate[] = "/tmp/zorvan_image_bench_XXXXXX";
    static const std::string folder = mkdtemp(folderTemplate);
    Pixmap2D pixmap(side, side, components);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t *pixel = pixmap.getPixels() + static_cast<size_t>(components) * (x + y * side);
            for (int c = 0; c < components; ++c) {
                pixel[c] = static_cast<uint8_t>(((x / 64 + y / 64) % 2 ? 200 : 40) + (x * (c + 1) + y) % 50);
            }
        }
    }
    const std::string path = folder + "/picture" + std::to_string(side) + "." + extension;
    pixmap.save(path);
    return path;
}

void decodeWithLibpng(const std::string &path, std::vector<uint8_t> &pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        std::abort();
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::abort();
    }
}

void decodeWithLibjpeg(const std::string &path, std::vector<uint8_t> &pixels) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    const size_t rowBytes = static_cast<size_t>(codec.output_width) * codec.output_components;
    pixels.resize(rowBytes * codec.output_height);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = pixels.data() + codec.output_scanline * rowBytes;
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
}

// The whole TGA file in one read, then blue and red exchanged in every pixel.
void readTgaStraight(const std::string &path, std::vector<uint8_t> &pixels) {
    const int descriptor = open(path.c_str(), O_RDONLY);
    const off_t size = lseek(descriptor, 0, SEEK_END);
    pixels.resize(static_cast<size_t>(size));
    if (pread(descriptor, pixels.data(), pixels.size(), 0) != size) {
        std::abort();
    }
    close(descriptor);
    for (size_t i = 18; i + 4 <= pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

// The BMP header, then every row read on its own and turned from BGR to RGB.
void readBmpRows(const std::string &path, std::vector<uint8_t> &pixels) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    uint8_t header[54];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        std::abort();
    }
    const size_t width = kLargeSide;
    const size_t rowBytes = (3 * width + 3) / 4 * 4;
    std::vector<uint8_t> row(rowBytes);
    pixels.resize(3 * width * kLargeSide);
    for (int y = 0; y < kLargeSide; ++y) {
        if (std::fread(row.data(), 1, rowBytes, file) != rowBytes) {
            std::abort();
        }
        uint8_t *out = pixels.data() + 3 * width * y;
        for (size_t x = 0; x < width; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    std::fclose(file);
}

template <typename Direct>
void compareLoads(benchmark::State &state, const std::string &path, int components, Direct direct) {
    ZorvanBench::RatioSamples ratios;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        const double ours = ZorvanBench::threadSecondsOf([&] {
            Pixmap2D pixmap;
            pixmap.initComponents(components);
            pixmap.load(path);
            benchmark::DoNotOptimize(pixmap.getPixels());
        });
        const double library = ZorvanBench::threadSecondsOf([&] {
            direct(path, pixels);
            benchmark::DoNotOptimize(pixels.data());
        });
        ratios.add(ours, library);
    }
    state.counters["ratio"] = ratios.median();
}

void BM_PngLoadVsLibpng(benchmark::State &state) {
    static const std::string path = makeImage("png", 4);
    compareLoads(state, path, 4, decodeWithLibpng);
}
BENCHMARK(BM_PngLoadVsLibpng)->Unit(benchmark::kMillisecond);

void BM_JpegLoadVsLibjpeg(benchmark::State &state) {
    static const std::string path = makeImage("jpg", 3);
    compareLoads(state, path, 3, decodeWithLibjpeg);
}
BENCHMARK(BM_JpegLoadVsLibjpeg)->Unit(benchmark::kMillisecond);

void BM_TgaLoadVsStraightRead(benchmark::State &state) {
    static const std::string path = makeImage("tga", 4, kLargeSide);
    compareLoads(state, path, 4, readTgaStraight);
}
BENCHMARK(BM_TgaLoadVsStraightRead)->Unit(benchmark::kMillisecond);

void BM_BmpLoadVsRowReads(benchmark::State &state) {
    static const std::string path = makeImage("bmp", 3, kLargeSide);
    compareLoads(state, path, 3, readBmpRows);
}
BENCHMARK(BM_BmpLoadVsRowReads)->Unit(benchmark::kMillisecond);

}  // namespace
