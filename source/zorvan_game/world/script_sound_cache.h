#pragma once

#include <map>
#include <memory>
#include <string>

namespace Shared { namespace Sound {
class StaticSound;
class StrSound;
}}  // namespace Shared::Sound

namespace Zorvan { namespace Game {

// The sounds that scripts of a match played, each file loaded once and kept
// until the match ends, keyed by the path the script named (placeholders
// expanded). The sound player only borrows them, so they are stopped before
// they go.
class ScriptSoundCache {
public:
    ScriptSoundCache();
    ~ScriptSoundCache();
    ScriptSoundCache(const ScriptSoundCache &) = delete;
    ScriptSoundCache &operator=(const ScriptSoundCache &) = delete;

    // The static sound of the key, loaded from file the first time; a file
    // that cannot be loaded raises and is not kept, so a later call tries again.
    Shared::Sound::StaticSound *getStaticSound(const std::string &key, const std::string &file);
    // The same for a stream, which repeats itself until stopped.
    Shared::Sound::StrSound *getStreamSound(const std::string &key, const std::string &file);
    // Null when no stream was played under the key.
    Shared::Sound::StrSound *findStreamSound(const std::string &key) const;

    int getStaticSoundCount() const { return static_cast<int>(staticSounds.size()); }
    int getStreamSoundCount() const { return static_cast<int>(streamSounds.size()); }

    // Stops and frees every sound.
    void clear();

private:
    std::map<std::string, std::unique_ptr<Shared::Sound::StaticSound>> staticSounds;
    std::map<std::string, std::unique_ptr<Shared::Sound::StrSound>> streamSounds;
};

}}  // namespace Zorvan::Game
