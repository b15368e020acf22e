/*
 * Reads the declared data rate of a WAV or Ogg Vorbis file from its header bytes.
 * SoundBitRate::read picks the format by extension and passes the open stream to the matching
 * reader, which moves forward through it until the rate fields are reached. A failed check or
 * short read on the way gives a default SoundBitRate, whose known flag is false.
 */
#include "types/sound_bit_rate.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "util/string_utils.h"

namespace Zorvan { namespace Game {

namespace {

// Joins the bytes lowest first, so the result does not depend on the machine's byte order: 44 AC
// 00 00 in hex gives 44100. Each byte is widened before its shift, because shifting a promoted int
// by 24 could reach the sign bit.
uint32_t readLe32(const unsigned char *bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t readLe16(const unsigned char *bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool readBytes(std::ifstream &file, unsigned char *target, std::size_t count) {
    file.read(reinterpret_cast<char *>(target), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(file.gcount()) == count;
}

// Caps the value at the largest unsigned int instead of letting the narrowing cast wrap it to a
// small rate.
SoundBitRate knownRate(uint64_t value, const char *unit) {
    SoundBitRate rate;
    rate.known = true;
    rate.value = value > std::numeric_limits<unsigned int>::max() ? std::numeric_limits<unsigned int>::max()
                                                                  : static_cast<unsigned int>(value);
    rate.unit = unit;
    return rate;
}

// RIFF header, then chunks of (id, 32-bit size, body padded to even size)
// until the "fmt " chunk.
SoundBitRate readWavRate(std::ifstream &file) {
    unsigned char header[12];
    if (!readBytes(file, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        return SoundBitRate();
    }
    // Each round reads an 8-byte chunk head, so the loop moves on even over empty chunks and ends
    // at the file's end at the latest.
    for (;;) {
        unsigned char chunk[8];
        if (!readBytes(file, chunk, sizeof chunk)) {
            return SoundBitRate();
        }
        const uint32_t size = readLe32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (size < sizeof format || !readBytes(file, format, sizeof format)) {
                return SoundBitRate();
            }
            // Held in 64 bits because the product can pass 32 bits before the division. For 16
            // bits, 2 channels and 44100 samples the result is 16 x 2 x 44100 / 8 = 176400.
            const uint64_t channels = readLe16(format + 2);
            const uint64_t sampleRate = readLe32(format + 4);
            const uint64_t bitsPerSample = readLe16(format + 14);
            return knownRate(bitsPerSample * channels * sampleRate / 8, "bytes per second");
        }
        // An odd body has one padding byte: size 5 moves 6 bytes on, size 6 moves 6.
        file.seekg(static_cast<std::streamoff>(size) + (size & 1u), std::ios::cur);
        if (!file) {
            return SoundBitRate();
        }
    }
}

// The first Ogg page holds the Vorbis identification packet: type 1,
// "vorbis", a 32-bit version, one byte of channels, a 32-bit rate, then the
// maximum, nominal and minimum bit rates as signed 32-bit values (the nominal
// one at byte 20); a nominal rate of 0 or below is not given.
SoundBitRate readOggRate(std::ifstream &file) {
    unsigned char page[27];
    if (!readBytes(file, page, sizeof page) || std::memcmp(page, "OggS", 4) != 0) {
        return SoundBitRate();
    }
    // The last header byte counts the segment table's entries; the table is read only to bring the
    // stream to the packet behind it.
    std::vector<unsigned char> segments(page[26]);
    if (!segments.empty() && !readBytes(file, segments.data(), segments.size())) {
        return SoundBitRate();
    }
    // 24 bytes reach just past the nominal rate, which takes bytes 20 to 23.
    unsigned char packet[24];
    if (!readBytes(file, packet, sizeof packet) || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
        return SoundBitRate();
    }
    const int32_t nominal = static_cast<int32_t>(readLe32(packet + 20));
    if (nominal <= 0) {
        return SoundBitRate();
    }
    return knownRate(static_cast<uint64_t>(nominal), "bits per second");
}

// Only the path is lowered, so extension must be given in lower case.
bool hasExtension(const std::string &path, const char *extension) {
    const std::size_t length = std::strlen(extension);
    return path.size() >= length &&
           Shared::Util::toLowerCase(path.substr(path.size() - length)) == extension;
}

}  // namespace

SoundBitRate SoundBitRate::read(const std::string &path) {
    const bool wav = hasExtension(path, ".wav");
    if (!wav && !hasExtension(path, ".ogg")) {
        return SoundBitRate();
    }
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) {
        return SoundBitRate();
    }
    return wav ? readWavRate(file) : readOggRate(file);
}

}}  // namespace Zorvan::Game
