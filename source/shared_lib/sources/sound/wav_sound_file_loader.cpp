/*
 * Reads 8-bit and 16-bit wav files piece by piece. open() checks the header, fills in the sound
 * info and finds where the samples start and how many bytes of them exist. read() then hands them
 * out in order, with dataRead as the position, and restart() goes back to the first sample.
 * Failures in open() leave through fail(), which throws.
 */
#include "sound/wav_sound_file_loader.h"

#include <algorithm>
#include <cstring>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Sound {

namespace {

// "data" may be any of this many 4-byte words after the format fields.
const int dataSearchWords = 10;

}  // namespace

bool WavSoundFileLoader::readBytes(char *target, std::streamsize count) {
    // A short read also sets the stream's fail state, so later reads fail too and the checks on f
    // notice it.
    f.read(target, count);
    return f.gcount() == count;
}

bool WavSoundFileLoader::readId(const char *expected) {
    char id[4];
    return readBytes(id, 4) && std::memcmp(id, expected, 4) == 0;
}

// Little-endian as RIFF stores it, whatever the host's order; 0 when the file
// is too short.
uint32_t WavSoundFileLoader::readUint32() {
    unsigned char b[4] = {0, 0, 0, 0};
    if (!readBytes(reinterpret_cast<char *>(b), 4)) {
        return 0;
    }
    // For example, the bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

uint16_t WavSoundFileLoader::readUint16() {
    unsigned char b[2] = {0, 0};
    if (!readBytes(reinterpret_cast<char *>(b), 2)) {
        return 0;
    }
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// Never returns, so the checks that call it need no return of their own.
void WavSoundFileLoader::fail(const std::string &text) const {
    throw Shared::Platform::talvor_runtime_error(text + fileName, true);
}

void WavSoundFileLoader::open(const std::string &path, SoundInfo *soundInfo) {
    fileName = path;
    dataOffset = 0;
    dataSize = 0;
    dataRead = 0;
    f.close();
    // Error flags left from an earlier file would otherwise make the reads of this one fail.
    f.clear();
    f.open(path.c_str(), std::ios_base::in | std::ios_base::binary);
    if (!f.is_open()) {
        fail("Error opening wav file: ");
    }
    if (!readId("RIFF")) {
        fail("Not a valid wav file (first four bytes are not RIFF):");
    }
    readUint32();  // RIFF size: the chunks tell the real sizes
    if (!readId("WAVE")) {
        fail("Not a valid wav file (wave data don't start by WAVE): ");
    }
    if (!readId("fmt ")) {
        fail("Not a valid wav file (first sub-chunk Id is not fmt): ");
    }
    readUint32();  // format chunk size
    readUint16();  // audio format
    const uint32_t channels = readUint16();
    const uint32_t samplesPerSecond = readUint32();
    readUint32();  // byte rate
    readUint16();  // block alignment
    const uint32_t bitsPerSample = readUint16();

    soundInfo->setChannels(channels);
    soundInfo->setSamplesPerSecond(samplesPerSecond);
    soundInfo->setBitsPerSample(bitsPerSample);
    // This comes out in bytes per second: 16 bits, 2 channels and 44100 samples give 176400.
    soundInfo->setBitRate(bitsPerSample * channels * samplesPerSecond / 8);
    if (bitsPerSample != 8 && bitsPerSample != 16) {
        fail("Bits per sample must be 8 or 16: ");
    }
    if (channels == 0) {
        fail("Not a valid wav file (no channels): ");
    }

    bool found = false;
    uint32_t declaredSize = 0;
    // Looks at one 4-byte word after another. With a "fact" chunk of 4 bytes in between, the words
    // are "fact", its size, its value and then "data", found at i = 3.
    for (int i = 0; i < dataSearchWords && f; ++i) {
        if (readId("data")) {
            char sizeBytes[4];
            // Read by hand rather than with readUint32(), whose 0 for a file that is too short
            // would look like a declared size of 0.
            if (readBytes(sizeBytes, 4)) {
                const unsigned char *b = reinterpret_cast<const unsigned char *>(sizeBytes);
                declaredSize = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
                found = true;
            }
            break;
        }
    }
    if (!f || !found) {
        fail("Error reading samples: ");
    }
    // The position just behind the size field is the first sample; the jump to the end only
    // measures the file.
    const std::streamoff offset = f.tellg();
    f.seekg(0, std::ios_base::end);
    const std::streamoff fileSize = f.tellg();
    f.seekg(offset);
    if (!f || offset < 0 || fileSize < offset) {
        fail("Error reading samples: ");
    }
    // The data that exists: a header may declare more than the file holds.
    const std::streamoff available = fileSize - offset;
    // A declared size of 0 passes as an empty sound; only promised samples that are wholly absent
    // are an error.
    if (declaredSize > 0 && available == 0) {
        fail("Error reading samples: ");
    }
    dataOffset = static_cast<uint32_t>(offset);
    // With 1000 bytes declared and 600 present, this is 600.
    dataSize = static_cast<uint32_t>(std::min<std::streamoff>(declaredSize, available));
    soundInfo->setSize(dataSize);
}

// dataRead grows only by what was really read and never passes dataSize, so the subtraction can't
// wrap below zero. At the end of the data the result is 0.
uint32_t WavSoundFileLoader::read(int8_t *samples, uint32_t size) {
    // The data chunk ends the samples: what follows it is no sound.
    const uint32_t wanted = std::min(size, dataSize - dataRead);
    if (wanted == 0 || !f.is_open()) {
        return 0;
    }
    f.read(reinterpret_cast<char *>(samples), wanted);
    const uint32_t got = static_cast<uint32_t>(f.gcount());
    dataRead += got;
    return got;
}

void WavSoundFileLoader::close() {
    f.close();
}

void WavSoundFileLoader::restart() {
    // Reading past the end of the file sets the fail flag, and seekg does nothing until it is
    // cleared.
    f.clear();
    f.seekg(dataOffset, std::ios_base::beg);
    dataRead = 0;
}

}}  // namespace Shared::Sound
