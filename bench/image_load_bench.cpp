// PNG and JPEG load time of Pixmap2D::load (the reader registry, our stream
// callbacks, the row order turned bottom up) against decoding the same file
// straight with libpng's simplified API and with libjpeg from a stdio file.
// Each benchmark times both in every iteration and reports the time ratio
// (Pixmap2D::load / library) as the counter "ratio".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "graphics/pixmap2d.h"

using Shared::Graphics::Pixmap2D;

namespace {

const int kSide = 1024;

// A picture with smooth areas and edges, as textures have.
std::string makeImage(const std::string &extension, int components) {
    static char folderTemplate[] = "/tmp/zorvan_image_bench_XXXXXX";
    static const std::string folder = mkdtemp(folderTemplate);
    Pixmap2D pixmap(kSide, kSide, components);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t *pixel = pixmap.getPixels() + components * (x + y * kSide);
            for (int c = 0; c < components; ++c) {
                pixel[c] = static_cast<uint8_t>(((x / 64 + y / 64) % 2 ? 200 : 40) + (x * (c + 1) + y) % 50);
            }
        }
    }
    const std::string path = folder + "/picture." + extension;
    pixmap.save(path);
    return path;
}

double seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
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

template <typename Direct>
void compareLoads(benchmark::State &state, const std::string &path, int components, Direct direct) {
    double ours = 0.0;
    double library = 0.0;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Pixmap2D pixmap;
        pixmap.initComponents(components);
        pixmap.load(path);
        benchmark::DoNotOptimize(pixmap.getPixels());
        const auto middle = std::chrono::steady_clock::now();
        direct(path, pixels);
        benchmark::DoNotOptimize(pixels.data());
        const auto end = std::chrono::steady_clock::now();
        ours += seconds(middle - start);
        library += seconds(end - middle);
    }
    state.counters["ratio"] = library > 0.0 ? ours / library : 0.0;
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

}  // namespace
