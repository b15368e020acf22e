#pragma once

#include <memory>
#include <string>

#include "sound/sound_file_loader.h"
#include "sound/sound_info.h"

namespace Shared { namespace Sound {

// One sound file known by its path, with the format its loader reported and
// the volume it is to be played at. Users create and own their sounds; the
// player only borrows them, so users stop a sound before deleting it.
class Sound {
public:
    Sound() = default;
    virtual ~Sound();
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    const SoundInfo *getInfo() const { return &info; }
    // The path last given to load or open, as given.
    std::string getFileName() const { return fileName; }
    // Gain 0.0 to 1.0; the sound renderer sets it before each play.
    float getVolume() const { return volume; }
    void setVolume(float value) { volume = value; }

protected:
    // Closes and drops the loader still held, if any.
    void dropLoader();
    // Makes the loader the path's extension names and opens the file with it;
    // the loader is dropped again when the file cannot be opened.
    void openLoader(const std::string &path);

    std::unique_ptr<SoundFileLoader> soundFileLoader;
    SoundInfo info;
    float volume = 0.0f;
    std::string fileName;
};

}}  // namespace Shared::Sound
