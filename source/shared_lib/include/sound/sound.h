#pragma once

#include <string>

namespace Shared { namespace Sound {

// One sound file known by its path, with the volume it is to be played at.
// Users create and own their sounds; the player only borrows them.
class Sound {
public:
    Sound() = default;
    virtual ~Sound() = default;
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    // The path last given to load or open, as given.
    std::string getFileName() const { return fileName; }
    float getVolume() const { return volume; }
    void setVolume(float value) { volume = value; }

protected:
    // Raises talvor_runtime_error "soundFileLoader == NULL" unless the path's
    // extension names a file type a loader exists for (WAV or Ogg Vorbis), and
    // the loader's error when the file cannot be opened for reading.
    static void checkLoadable(const std::string &path);

    float volume = 0.0f;
    std::string fileName;
};

}}  // namespace Shared::Sound
