/*
 * Times the parsing of a generated settings file by Properties. The sample is written to a
 * temporary file once, before the timed loop, and each iteration loads it into a fresh Properties
 * object, so no entries carry over. The data path is set before the first load, and the file is
 * removed after the last.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "util/properties.h"

using Shared::Util::Properties;

namespace {

const int lineCount = 3000;

// A settings-like file: mostly plain values, some comments and blank lines, and
// every tenth value a path with a placeholder, as in the shipped ini files.
std::string writeSampleFile() {
    const char *base = std::getenv("TMPDIR");
    std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/properties_bench_XXXXXX";
    // mkstemp fills in the X's inside path itself, so the same string then names the file to
    // reopen.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        return std::string();
    }
    close(descriptor);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lineCount; ++i) {
        // Tested before the tens, since multiples of 50 are also multiples of 10: 60 comments, 240
        // paths and 2,700 plain values.
        if (i % 50 == 0) {
            out << "; section " << i << "\n\n";
        } else if (i % 10 == 0) {
            out << "Folder" << i << "=$APPLICATIONDATAPATH//data/folder" << i << "/\n";
        } else {
            out << "Setting" << i << "=" << (i * 7) << "\n";
        }
    }
    return path;
}

void BM_PropertiesLoad(benchmark::State &state) {
    const std::string path = writeSampleFile();
    if (path.empty()) {
        state.SkipWithError("cannot create the sample file");
        return;
    }
    Properties::setApplicationDataPath("/usr/share/zorvan/");
    for (auto _ : state) {
        Properties properties;
        properties.load(path, true);
        benchmark::DoNotOptimize(properties.getEntryCount());
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
    std::remove(path.c_str());
}
BENCHMARK(BM_PropertiesLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
