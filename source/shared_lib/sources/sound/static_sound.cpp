#include "sound/static_sound.h"

#include <algorithm>
#include <cstdint>

#include "util/headless_mode.h"

namespace Shared { namespace Sound {

namespace {

// A declared size is only a hint: room beyond this is made as samples arrive.
const uint32_t maxInitialReserve = 16u << 20;
const uint32_t readPiece = 1u << 20;

}  // namespace

void StaticSound::load(const std::string &path) {
    std::vector<unsigned char>().swap(samples);
    dropLoader();
    fileName = path;
    if (Shared::Util::headlessMode) {
        return;
    }
    openLoader(path);

    // Read in pieces up to the declared size, so that the buffer holds what the
    // file really yields, however large a header says it is.
    const uint32_t declared = info.getSize();
    samples.reserve(std::min(declared, maxInitialReserve));
    uint32_t total = 0;
    while (total < declared) {
        const uint32_t want = std::min(readPiece, declared - total);
        samples.resize(total + want);
        const uint32_t got = soundFileLoader->read(reinterpret_cast<int8_t *>(samples.data() + total), want);
        total += std::min(got, want);
        if (got < want) {
            break;
        }
    }
    // OpenAL takes whole sample frames only.
    const uint32_t frameSize = info.getFrameSize();
    if (frameSize > 0) {
        total -= total % frameSize;
    }
    samples.resize(total);
    samples.shrink_to_fit();
    info.setSize(total);
    dropLoader();
}

}}  // namespace Shared::Sound
