/*
 * Decodes Ogg Vorbis files to 16-bit PCM through vorbisfile. Opening fills in the sound's format
 * and total byte size, after which reads deliver samples in sequence and a restart goes back to
 * the beginning. Ownership of the C file handle passes from the loader to the decoder once the
 * decoder accepts it, and cleanup relies on the two pointers showing who holds it.
 */
#include "sound/ogg_sound_file_loader.h"

#include <vorbis/vorbisfile.h>

#include <cinttypes>
#include <cstdint>
#include <new>

#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Sound {

using Shared::Util::SystemFlags;

// Two bytes per sample and channel. Dividing the limit avoids overflow in the test: stereo allows
// 4294967295 / 4 = 1073741823 samples, giving 4294967292 bytes, and one sample more is refused. On
// failure bytes is left unchanged.
bool oggPcmByteCount(int64_t samplesPerChannel, int channels, uint32_t &bytes) {
    if (samplesPerChannel < 0 || channels <= 0 ||
        static_cast<uint64_t>(samplesPerChannel) > UINT32_MAX / (2u * static_cast<uint64_t>(channels))) {
        return false;
    }
    bytes = static_cast<uint32_t>(static_cast<uint64_t>(samplesPerChannel) * static_cast<uint64_t>(channels) * 2u);
    return true;
}

OggSoundFileLoader::~OggSoundFileLoader() {
    close();
}

// Releases everything before throwing, and never returns, so open() can use its pointers after
// each check without an else branch. The message ends with fileName, which open() sets before its
// first check.
void OggSoundFileLoader::fail(const std::string &text) {
    close();
    throw Shared::Platform::talvor_runtime_error(text + fileName, true);
}

void OggSoundFileLoader::open(const std::string &path, SoundInfo *soundInfo) {
    close();
    fileName = path;
    // Paths are UTF-8, which the POSIX file functions take as they are.
    f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        fail("Can't open ogg file: ");
    }
    vf = new (std::nothrow) OggVorbis_File();
    if (vf == nullptr) {
        fail("Can't create ogg object for file: ");
    }
    if (ov_open(f, vf, nullptr, 0) != 0) {
        // The decoder did not take the file: it is still ours to close.
        delete vf;
        // With vf null, close() skips ov_clear and closes f itself.
        vf = nullptr;
        fail("Can't read ogg header info for file: ");
    }
    f = nullptr;  // ov_clear closes it from now on
    const vorbis_info *vi = ov_info(vf, -1);
    if (vi == nullptr) {
        fail("Can't read ogg header info for file: ");
    }
    // The index -1 asks for the whole file, over all its logical streams; vorbisfile returns a
    // negative value when the source cannot be seeked.
    const ogg_int64_t samples = ov_pcm_total(vf, -1);
    if (samples < 0) {
        fail("Can't read the length of ogg file: ");
    }
    uint32_t bytes = 0;
    if (!oggPcmByteCount(samples, vi->channels, bytes)) {
        fail("Ogg file too long or without channels: ");
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSound,
                                 "In [%s::%s Line: %d] file [%s] version %d channels %d rate %ld bitrate upper %ld "
                                 "nominal %ld lower %ld window %ld samples %" PRId64 "\n",
                                 __FILE_NAME__, __func__, __LINE__, path.c_str(), vi->version, vi->channels,
                                 vi->rate, vi->bitrate_upper, vi->bitrate_nominal, vi->bitrate_lower,
                                 vi->bitrate_window, static_cast<int64_t>(samples));
    }
    soundInfo->setChannels(static_cast<uint32_t>(vi->channels));
    soundInfo->setSamplesPerSecond(static_cast<uint32_t>(vi->rate));
    // Must agree with the word size of 2 bytes that read() asks of ov_read and with the factor 2
    // in oggPcmByteCount().
    soundInfo->setBitsPerSample(16);
    soundInfo->setSize(bytes);
    soundInfo->setBitRate(static_cast<uint32_t>(vi->bitrate_nominal));
}

uint32_t OggSoundFileLoader::read(int8_t *samples, uint32_t size) {
    if (size == 0 || vf == nullptr) {
        return 0;
    }
    OggVorbis_File *decoder = vf;
    return readDecodedBytes(samples, size, [decoder](char *target, int length) {
        int section = 0;
        // The arguments 0, 2, 1 select little-endian, 16-bit, signed output. One call may deliver
        // less than length; 0 marks the end and a negative value an error.
        return ov_read(decoder, target, length, 0, 2, 1, &section);
    });
}

// Can be called repeatedly, since each pointer is nulled after release. After a successful open f
// is already null, so the file is not closed twice.
void OggSoundFileLoader::close() {
    if (vf != nullptr) {
        ov_clear(vf);
        delete vf;
        vf = nullptr;
    }
    if (f != nullptr) {
        std::fclose(f);
        f = nullptr;
    }
}

void OggSoundFileLoader::restart() {
    if (vf != nullptr) {
        // Seeks to byte 0 of the file, keeping the decoder open.
        ov_raw_seek(vf, 0);
    }
}

}}  // namespace Shared::Sound
