// Model costs: Z3M load throughput (the counter "MB", in megabytes of file per
// second), the load of a 24 MB model against a raw read of the same file (the
// median time ratio as "ratio"; the raw read takes a fresh buffer of the
// file's size each time, as a load does) and the per-frame blend of a
// 2,000-vertex animated mesh.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "platform/common/file_utils.h"

using namespace Shared::Graphics;

namespace {

class BenchModel : public Model {
public:
    void init() override {}
    void end() override {}
};

// meshCount meshes of frames × vertices, each of its own colour (so that the
// load joins nothing), with a triangle list over all vertices.
void fillModel(Model &model, uint32_t meshCount, uint32_t frames, uint32_t vertices) {
    Mesh *meshes = model.resetMeshes(meshCount);
    for (uint32_t m = 0; m < meshCount; ++m) {
        Mesh &mesh = meshes[m];
        mesh.setCounts(frames, vertices, vertices / 3 * 3);
        mesh.initMemory();
        mesh.setMaterial(Vec3f(m / 100.0f, 0.5f, 0.5f), Vec3f(), 0.0f, 1.0f);
        for (uint32_t i = 0; i < frames * vertices; ++i) {
            mesh.getVertices()[i] = Vec3f(i * 0.001f, i % 7 * 0.5f, m * 1.0f);
            mesh.getNormals()[i] = Vec3f(0.0f, 0.0f, 1.0f);
        }
        for (uint32_t i = 0; i < mesh.getIndexCount(); ++i) {
            mesh.getIndices()[i] = i;
        }
        mesh.buildInterpolationData();
    }
}

std::string benchFile() { return "/tmp/model_bench_" + std::to_string(getpid()) + ".z3m"; }

void BM_Z3mLoad(benchmark::State &state) {
    const std::string path = benchFile();
    {
        BenchModel source;
        fillModel(source, 20, static_cast<uint32_t>(state.range(0)), 2000);
        source.save(path);
    }
    const int64_t bytes = Shared::PlatformCommon::getFileSizeBytes(path);
    for (auto _ : state) {
        BenchModel model;
        model.load(path);
        benchmark::DoNotOptimize(model.getMeshCount());
    }
    state.counters["MB"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    std::remove(path.c_str());
}
BENCHMARK(BM_Z3mLoad)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The whole file read into a buffer of its size.
size_t rawRead(const std::string &path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    fstat(descriptor, &status);
    const size_t size = static_cast<size_t>(status.st_size);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(descriptor, bytes.get() + done, size - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    close(descriptor);
    benchmark::DoNotOptimize(bytes.get());
    return done;
}

void BM_Z3mLoadVsRawRead(benchmark::State &state) {
    const std::string path = benchFile();
    {
        // 20 meshes of 25 frames x 2,000 vertices: 24 MB.
        BenchModel source;
        fillModel(source, 20, 25, 2000);
        source.save(path);
    }
    ZorvanBench::RatioSamples ratios;
    for (auto _ : state) {
        const double load = ZorvanBench::threadSecondsOf([&] {
            BenchModel model;
            model.load(path);
            benchmark::DoNotOptimize(model.getMeshCount());
        });
        ratios.add(load, ZorvanBench::threadSecondsOf([&] { benchmark::DoNotOptimize(rawRead(path)); }));
    }
    state.counters["ratio"] = ratios.median();
    state.counters["file_MB"] = static_cast<double>(Shared::PlatformCommon::getFileSizeBytes(path)) / 1e6;
    std::remove(path.c_str());
}
BENCHMARK(BM_Z3mLoadVsRawRead)->Unit(benchmark::kMillisecond);

void BM_InterpolateFrame(benchmark::State &state) {
    BenchModel model;
    fillModel(model, 1, 10, 2000);
    const bool normalsToo = state.range(0) != 0;
    float t = 0.0f;
    for (auto _ : state) {
        // A new time every frame, as an animating unit asks.
        t = t >= 0.999f ? 0.0f : t + 0.001f;
        if (normalsToo) {
            model.updateInterpolationData(t, true);
        } else {
            model.updateInterpolationVertices(t, true);
        }
        benchmark::DoNotOptimize(model.getMesh(0)->getInterpolationData()->getVertices());
    }
}
BENCHMARK(BM_InterpolateFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
