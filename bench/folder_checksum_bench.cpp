// Folder checksum throughput against zlib's crc32 over the same bytes.
//
// Each folder sum reads every file anew (file sums reset, cache bypassed), so
// it is compared with zlib reading the same files and summing name + content;
// BM_FolderChecksumVsZlib reports the time ratio (folder sum / zlib) as the
// counter "ratio" and its inverse, the speed against zlib, as "speed_vs_zlib",
// both the median of the iterations, each of which times the two in turn.
// Kind 0 is a tree of 200 binary files of 1 MiB, kind 1 of as many XML files,
// which are summed without their layout bytes and comments.
// BM_ChecksumVsZlibCrc32 compares Checksum::addBytes with zlib's crc32 over
// one 1 MiB buffer the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "platform/common/crc_cache.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"

using namespace Shared::PlatformCommon;

namespace {

const int kFolders = 10;
const int kFilesPerFolder = 20;
const size_t kFileBytes = 1024 * 1024;

std::string binaryContent(int seed) {
    std::string bytes(kFileBytes, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Indented XML with comments, as content files are written.
std::string xmlContent(int seed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<unit>\n";
    int line = 0;
    while (text.size() < kFileBytes) {
        text += "\t<!-- part " + std::to_string(line) + " -->\n\t<skill name=\"attack_" + std::to_string(seed) +
                "_" + std::to_string(line) + "\" speed=\"" + std::to_string(line * 7 % 300) + "\"/>\n";
        ++line;
    }
    return text + "</unit>\n";
}

// A tree per kind below a fresh temporary folder, removed at exit.
class BenchTree {
public:
    BenchTree() {
        char pattern[] = "/tmp/zorvan_folder_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        base = std::string(pattern) + "/";
        std::filesystem::create_directories(base + "cache");
        setCrcCacheFolder(base + "cache/");
        setCrcCacheVersionText("bench");
        setCrcCacheBuildText("bench");
        for (int kind = 0; kind < 2; ++kind) {
            for (int folder = 0; folder < kFolders; ++folder) {
                const std::string dir = root(kind) + "part" + std::to_string(folder) + "/";
                std::filesystem::create_directories(dir);
                for (int file = 0; file < kFilesPerFolder; ++file) {
                    const int seed = folder * kFilesPerFolder + file;
                    const std::string path = dir + "file" + std::to_string(file) + (kind == 0 ? ".bin" : ".xml");
                    std::ofstream(path, std::ios::binary) << (kind == 0 ? binaryContent(seed) : xmlContent(seed));
                    files[kind].push_back(path);
                }
            }
        }
    }
    ~BenchTree() {
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    std::string root(int kind) const { return base + (kind == 0 ? "binary/" : "xml/"); }

    std::string base;
    std::vector<std::string> files[2];
};

BenchTree &tree() {
    static BenchTree instance;
    return instance;
}

int64_t treeBytes(int kind) {
    int64_t total = 0;
    for (const std::string &path : tree().files[kind]) {
        total += static_cast<int64_t>(std::filesystem::file_size(path));
    }
    return total;
}

uint32_t folderSum(int kind) {
    Shared::Util::resetFolderCrcCaches();
    return getFolderTreeContentsCheckSumRecursively(tree().root(kind) + "*", "", nullptr, true);
}

// zlib over what a folder sum reads: each file's name, then its bytes.
uint32_t zlibSumOfFiles(int kind, std::vector<unsigned char> &buffer) {
    uint32_t total = 0;
    for (const std::string &path : tree().files[kind]) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        buffer.resize(kFileBytes * 2);
        const ssize_t got = read(descriptor, buffer.data(), buffer.size());
        close(descriptor);
        const std::string name = path.substr(path.rfind('/') + 1);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(name.data()), static_cast<uInt>(name.size()));
        crc = crc32(crc, buffer.data(), static_cast<uInt>(got > 0 ? got : 0));
        total += static_cast<uint32_t>(crc);
    }
    return total;
}

void BM_FolderChecksum(benchmark::State &state) {
    const int kind = static_cast<int>(state.range(0));
    tree();  // written before the clock runs
    for (auto _ : state) {
        benchmark::DoNotOptimize(folderSum(kind));
    }
    state.SetBytesProcessed(state.iterations() * treeBytes(kind));
}
BENCHMARK(BM_FolderChecksum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32OfFiles(benchmark::State &state) {
    const int kind = static_cast<int>(state.range(0));
    tree();
    std::vector<unsigned char> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zlibSumOfFiles(kind, buffer));
    }
    state.SetBytesProcessed(state.iterations() * treeBytes(kind));
}
BENCHMARK(BM_ZlibCrc32OfFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FolderChecksumVsZlib(benchmark::State &state) {
    const int kind = static_cast<int>(state.range(0));
    tree();
    std::vector<unsigned char> buffer;
    ZorvanBench::RatioSamples ratios;
    double folderSeconds = 0;
    double zlibSeconds = 0;
    // Binary files are summed as they are, so both sides must agree.
    if (kind == 0 && folderSum(kind) != zlibSumOfFiles(kind, buffer)) {
        state.SkipWithError("folder sum differs from zlib's");
        return;
    }
    for (auto _ : state) {
        const double folder = ZorvanBench::threadSecondsOf([&] { benchmark::DoNotOptimize(folderSum(kind)); });
        const double zlib =
            ZorvanBench::threadSecondsOf([&] { benchmark::DoNotOptimize(zlibSumOfFiles(kind, buffer)); });
        folderSeconds += folder;
        zlibSeconds += zlib;
        ratios.add(folder, zlib);
    }
    const double ratio = ratios.median();
    state.counters["ratio"] = ratio;
    state.counters["speed_vs_zlib"] = ratio > 0 ? 1 / ratio : 0;
    state.counters["folder_MBps"] = folderSeconds > 0 ? state.iterations() * treeBytes(kind) / folderSeconds / 1e6 : 0;
    state.counters["zlib_MBps"] = zlibSeconds > 0 ? state.iterations() * treeBytes(kind) / zlibSeconds / 1e6 : 0;
}
BENCHMARK(BM_FolderChecksumVsZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChecksumVsZlibCrc32(benchmark::State &state) {
    const std::string bytes = binaryContent(7);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    Shared::Util::Checksum probe;
    probe.addBytes(data, bytes.size());
    if (probe.getSum() != crc32(0L, data, static_cast<uInt>(bytes.size()))) {
        state.SkipWithError("sum differs from zlib's");
        return;
    }
    ZorvanBench::RatioSamples ratios;
    for (auto _ : state) {
        const double ours = ZorvanBench::threadSecondsOf([&] {
            for (int repeat = 0; repeat < 8; ++repeat) {
                Shared::Util::Checksum sum;
                sum.addBytes(data, bytes.size());
                benchmark::DoNotOptimize(sum.getSum());
            }
        });
        const double zlib = ZorvanBench::threadSecondsOf([&] {
            for (int repeat = 0; repeat < 8; ++repeat) {
                benchmark::DoNotOptimize(crc32(0L, data, static_cast<uInt>(bytes.size())));
            }
        });
        ratios.add(ours, zlib);
    }
    const double ratio = ratios.median();
    state.counters["ratio"] = ratio;
    state.counters["speed_vs_zlib"] = ratio > 0 ? 1 / ratio : 0;
    state.SetBytesProcessed(state.iterations() * 8 * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ChecksumVsZlibCrc32)->Unit(benchmark::kMicrosecond);

}  // namespace
