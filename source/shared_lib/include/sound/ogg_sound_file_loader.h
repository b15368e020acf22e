#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sound/sound_file_loader.h"

typedef struct OggVorbis_File OggVorbis_File;

namespace Shared { namespace Sound {

// How many decoder errors in a row end a read: a damaged stream yields a hole
// now and then and decodes on after it, while one that only ever fails would
// otherwise keep the reader looping for ever.
constexpr int maxOggDecodeErrorsInARow = 16;

// The read loop of a decoder that hands out bytes piece by piece: decode
// (target, length) returns the bytes it wrote, 0 at the end of the stream or a
// negative error that writes nothing. Errors are never counted as bytes; after
// maxOggDecodeErrorsInARow of them in a row the read ends with what it got.
template <typename Decode>
uint32_t readDecodedBytes(int8_t *target, uint32_t size, Decode decode) {
    uint32_t total = 0;
    int errorsInARow = 0;
    while (total < size) {
        const uint32_t remaining = size - total;
        const int request = remaining > 0x7fffffffu ? 0x7fffffff : static_cast<int>(remaining);
        const long got = decode(reinterpret_cast<char *>(target + total), request);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (++errorsInARow >= maxOggDecodeErrorsInARow) {
                break;
            }
            continue;
        }
        errorsInARow = 0;
        total += static_cast<uint32_t>(got) > remaining ? remaining : static_cast<uint32_t>(got);
    }
    return total;
}

// The bytes of 16-bit samples of a stream of this length: false for a length
// or channel count that is negative, zero channels, or more than 32 bits hold.
bool oggPcmByteCount(int64_t samplesPerChannel, int channels, uint32_t &bytes);

// Reader of Ogg Vorbis files through vorbisfile; hands out signed 16-bit
// little-endian samples.
class OggSoundFileLoader : public SoundFileLoader {
public:
    OggSoundFileLoader() = default;
    ~OggSoundFileLoader() override;

    void open(const std::string &path, SoundInfo *soundInfo) override;
    uint32_t read(int8_t *samples, uint32_t size) override;
    void close() override;
    void restart() override;
    std::string getFileName() override { return fileName; }

private:
    [[noreturn]] void fail(const std::string &text);

    // Owned; null while closed.
    OggVorbis_File *vf = nullptr;
    // The file the decoder reads; the decoder closes it once it took it.
    std::FILE *f = nullptr;
    std::string fileName;
};

}}  // namespace Shared::Sound
