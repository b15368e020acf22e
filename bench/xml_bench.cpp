#include <malloc.h>
#include <unistd.h>

#include <algorithm>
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

// Loading a generated saved game into an XmlTree against a bare rapidxml parse
// of the same bytes: the file read into one zero-terminated buffer and
// xml_document::parse with the flags the loader's grammar follows, no tree
// beside. Argument 0 is 5.2 MB of one-attribute value nodes, argument 1
// 13.7 MB of elements with about 5.4 attributes each, argument 2 5.2 MB of
// leaf texts: the loader's cost per byte depends on the shape far more than
// on the size (a text leaf costs it more than an attribute does). Arguments 3
// and 4 are the shape of a saved game's units and their orders, 2,000 units
// (Unit elements of 13 attributes, Command elements of 6, two text leaves
// each), with 11 orders a unit (5.1 MB) and 32 (13.8 MB).
//
// Each iteration loads the file with both, in turn, timed in thread CPU time
// (bench_timing.h: on a loaded machine the wall clock mostly measures waits);
// the figures are the medians of the runs of each side and their ratio
// (time_vs_rapidxml, beside its goal goal_vs_rapidxml). The tree's peak heap bytes and their ratio to the bare
// parse's (peak_vs_rapidxml) are counted after the timed runs.
//
// Every allocation of this program is counted (counting_allocator.h), for the
// peaks; that costs each allocation alike, and the loader makes few.
namespace {

using Shared::Xml::XmlTree;
using ZorvanXmlTest::HeapCounter;

const int valueNodeElements = 176000;
const int attributeRichElements = 140000;
const int textLeafElements = 232000;
const int savedUnits = 2000;
const int fewCommandsPerUnit = 11;
const int manyCommandsPerUnit = 32;
// The tree may cost at most this many times the bare parse, at any load.
const double goalVsRapidXml = 2.0;

// Freed memory stays in the heap: otherwise each side pays for the kernel
// handing fresh pages back on every run, which depends more on the order of the
// runs and on the machine's load than on the code measured.
const bool heapKept = (mallopt(M_TRIM_THRESHOLD, 1 << 30), mallopt(M_MMAP_THRESHOLD, 64 << 20), true);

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
    static const SampleFile valueNodes(ZorvanXmlTest::makeSavedGameText(valueNodeElements));
    static const SampleFile attributeRich(ZorvanXmlTest::makeAttributeRichSavedGameText(attributeRichElements));
    static const SampleFile textLeaves(ZorvanXmlTest::makeTextLeafSavedGameText(textLeafElements));
    static const SampleFile fewCommands(ZorvanXmlTest::makeUnitCommandSavedGameText(savedUnits, fewCommandsPerUnit));
    static const SampleFile manyCommands(ZorvanXmlTest::makeUnitCommandSavedGameText(savedUnits, manyCommandsPerUnit));
    const SampleFile *const shapes[] = {&valueNodes, &attributeRich, &textLeaves, &fewCommands, &manyCommands};
    return *shapes[shape];
}

void bareParse(const std::string &path) {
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

void BM_XmlTreeLoadVsBareParse(benchmark::State &state) {
    const SampleFile &file = sample(state.range(0));
    if (file.path.empty()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    std::vector<double> treeTimes;
    std::vector<double> bareTimes;
    for (auto _ : state) {
        treeTimes.push_back(ZorvanBench::threadSecondsOf([&] { treeLoad(file.path); }));
        state.PauseTiming();
        bareTimes.push_back(ZorvanBench::threadSecondsOf([&] { bareParse(file.path); }));
        state.ResumeTiming();
    }
    const double treeMedian = ZorvanBench::median(treeTimes);
    const double bareMedian = ZorvanBench::median(bareTimes);
    const double treePeak = peakOf([&] { treeLoad(file.path); });
    const double barePeak = peakOf([&] { bareParse(file.path); });
    state.counters["file_mb"] = file.size / 1e6;
    state.counters["tree_ms"] = treeMedian * 1e3;
    state.counters["bare_ms"] = bareMedian * 1e3;
    state.counters["time_vs_rapidxml"] = bareMedian > 0 ? treeMedian / bareMedian : 0;
    state.counters["goal_vs_rapidxml"] = goalVsRapidXml;
    state.counters["peak_per_file_byte"] = treePeak / file.size;
    state.counters["peak_vs_rapidxml"] = barePeak > 0 ? treePeak / barePeak : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_XmlTreeLoadVsBareParse)->DenseRange(0, 4)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
