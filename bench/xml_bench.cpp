#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include "../tests/shared_lib/xml/counting_allocator.h"
#include "bench_timing.h"
#include "../tests/shared_lib/xml/saved_game_sample.h"
#include "xml/xml_tree.h"

// Loading a saved game of 50,000 elements into an XmlTree against a bare
// rapidxml parse of the same file (read and parse, no tree): time per load and
// the heap bytes each takes at its peak. Every allocation of this program is
// counted (counting_allocator.h), which costs both sides alike. Two files:
// argument 0 holds one attribute an element (1.4 MB), argument 1 about 5.4
// (4.9 MB, 270,000 attributes).
//
// Counters: peak_bytes and peak_per_file_byte for each; the tree load also
// reports time_vs_rapidxml and peak_vs_rapidxml, its own figures divided by
// those of the bare parse measured in the same run. The time ratio is the
// median of per-iteration ratios, the tree load and the bare parse running in
// turn in every iteration (thread CPU time, bench_timing.h), so that a busy
// machine slows both sides of a sample alike.
namespace {

using Shared::Xml::XmlTree;
using ZorvanXmlTest::HeapCounter;

const int elementCount = 50000;

// Freed memory stays in the heap: otherwise each side pays for the kernel
// handing fresh pages back on every run, which depends more on the order of the
// runs and on the machine's load than on the code measured.
const bool heapKept = (mallopt(M_TRIM_THRESHOLD, 512 << 20), mallopt(M_MMAP_THRESHOLD, 64 << 20), true);

class SampleFile {
public:
    explicit SampleFile(const std::string &text) {
        const char *base = std::getenv("TMPDIR");
        path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xml_bench_XXXXXX";
        const int descriptor = mkstemp(path.data());
        if (descriptor < 0) {
            path.clear();
            return;
        }
        close(descriptor);
        std::ofstream(path, std::ios::binary) << text;
        size = static_cast<double>(text.size());
    }
    ~SampleFile() {
        if (!path.empty()) {
            std::remove(path.c_str());
        }
    }

    std::string path;
    double size = 0;
};

const SampleFile &sample(int64_t shape) {
    static const SampleFile valueNodes(ZorvanXmlTest::makeSavedGameText(elementCount));
    static const SampleFile attributeRich(ZorvanXmlTest::makeAttributeRichSavedGameText(elementCount));
    return shape == 0 ? valueNodes : attributeRich;
}

void bareParse(const std::string &path) {
    // One read into one zero-terminated buffer, as the loader reads.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    file.seekg(0);
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    file.read(buffer.data(), size);
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    document->parse<rapidxml::parse_no_data_nodes | rapidxml::parse_validate_closing_tags>(buffer.data());
    benchmark::DoNotOptimize(document->first_node());
}

void treeLoad(const std::string &path) {
    XmlTree tree;
    tree.load(path);
    benchmark::DoNotOptimize(tree.getRootNode());
}

// Heap bytes the call takes at its peak.
template <typename Call>
double peakOf(Call call) {
    const int64_t before = HeapCounter::liveBytes();
    HeapCounter::resetPeak();
    call();
    return static_cast<double>(HeapCounter::peakBytes() - before);
}

void reportPeak(benchmark::State &state, double peak) {
    const SampleFile &file = sample(state.range(0));
    state.counters["peak_bytes"] = peak;
    state.counters["peak_per_file_byte"] = peak / file.size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}

void BM_RapidXmlBareParse(benchmark::State &state) {
    const std::string &path = sample(state.range(0)).path;
    if (path.empty()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    for (auto _ : state) {
        bareParse(path);
    }
    reportPeak(state, peakOf([&] { bareParse(path); }));
}
BENCHMARK(BM_RapidXmlBareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_XmlTreeLoad(benchmark::State &state) {
    const std::string &path = sample(state.range(0)).path;
    if (path.empty()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    ZorvanBench::RatioSamples ratios;
    for (auto _ : state) {
        const double tree = ZorvanBench::threadSecondsOf([&] { treeLoad(path); });
        state.PauseTiming();
        const double bare = ZorvanBench::threadSecondsOf([&] { bareParse(path); });
        state.ResumeTiming();
        ratios.add(tree, bare);
    }
    const double treePeak = peakOf([&] { treeLoad(path); });
    reportPeak(state, treePeak);
    state.counters["time_vs_rapidxml"] = ratios.median();
    state.counters["peak_vs_rapidxml"] = treePeak / peakOf([&] { bareParse(path); });
}
BENCHMARK(BM_XmlTreeLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
