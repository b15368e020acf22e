#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "sound/sound_file_loader.h"

namespace Shared { namespace Sound {

// Reader of uncompressed RIFF WAV files of 8 or 16 bits per sample. The
// header is read in fixed steps: the "data" chunk must start at a multiple of
// 4 bytes within the 40 bytes after the format fields. The sample data is
// limited to what the data chunk declares and the file really holds, so a
// header's size never makes a caller allocate more than exists, and the chunks
// after the data (LIST, cue ...) are never played as samples.
class WavSoundFileLoader : public SoundFileLoader {
public:
    void open(const std::string &path, SoundInfo *soundInfo) override;
    uint32_t read(int8_t *samples, uint32_t size) override;
    void close() override;
    void restart() override;
    std::string getFileName() override { return fileName; }

private:
    bool readBytes(char *target, std::streamsize count);
    bool readId(const char *expected);
    uint32_t readUint32();
    uint16_t readUint16();
    [[noreturn]] void fail(const std::string &text) const;

    std::string fileName;
    // File position of the first sample byte.
    uint32_t dataOffset = 0;
    // Bytes of sample data that exist: the declared size, cut at the file's end.
    uint32_t dataSize = 0;
    // Sample bytes handed out since the open or the last restart.
    uint32_t dataRead = 0;
    std::ifstream f;
};

}}  // namespace Shared::Sound
