// libFuzzer target of the model file readers (scripts/fuzz-z3m-reader builds
// and runs it): every input is loaded as a Z3M model by the game's reader and
// turned into XML by the converter's. The game's reader may refuse it with
// talvor_runtime_error and the converter with its failure result; anything
// else (a crash, a sanitizer report, a leak, an allocation beyond the limit)
// is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "graphics/model.h"
#include "model_xml_writer.h"
#include "util/talvor_runtime_error.h"

namespace {

class FuzzModel : public Shared::Graphics::Model {
public:
    void init() override {}
    void end() override {}
};

const std::string &inputPath() {
    static const std::string path = "/tmp/z3m_reader_fuzz_" + std::to_string(getpid()) + ".z3m";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Walking the stack for every refused input would dominate the run.
    Shared::Platform::disableBacktrace = true;
    FILE *file = std::fopen(inputPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        FuzzModel model;
        model.load(inputPath());
        if (model.getMeshCount() > 0) {
            model.updateInterpolationData(0.5f, true);
        }
    } catch (const Shared::Platform::talvor_runtime_error &) {
    }

    FILE *input = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    FILE *output = std::fopen("/dev/null", "w");
    if (input != nullptr && output != nullptr) {
        Shared::Graphics::modelXmlWriter(input, output);
    }
    if (input != nullptr) {
        std::fclose(input);
    }
    if (output != nullptr) {
        std::fclose(output);
    }
    return 0;
}
