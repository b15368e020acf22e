/*
 * Keeps the sounds a match's scripts play in two maps, one for static sounds and one for streams,
 * and hands out raw pointers that stay valid until clear runs. Both getters look the key up first
 * and touch the file only on a miss, so for a known key the file argument is ignored. The
 * destructor goes through clear, which silences the renderer before the maps free what it may
 * still be playing.
 */
#include "world/script_sound_cache.h"

#include "sound/sound_renderer.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"

namespace Zorvan { namespace Game {

using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;

ScriptSoundCache::ScriptSoundCache() = default;

ScriptSoundCache::~ScriptSoundCache() { clear(); }

StaticSound *ScriptSoundCache::getStaticSound(const std::string &key, const std::string &file) {
    const auto found = staticSounds.find(key);
    if (found != staticSounds.end()) {
        return found->second.get();
    }
    // The map changes only after load returns; if load throws, the unique_ptr frees the new sound
    // and no entry remains.
    std::unique_ptr<StaticSound> sound(new StaticSound());
    sound->load(file);
    return staticSounds.emplace(key, std::move(sound)).first->second.get();
}

StrSound *ScriptSoundCache::getStreamSound(const std::string &key, const std::string &file) {
    if (StrSound *known = findStreamSound(key)) {
        return known;
    }
    std::unique_ptr<StrSound> sound(new StrSound());
    sound->open(file);
    // Naming itself as its successor makes the stream loop. The pointer survives the move into the
    // map, since only ownership moves and the sound stays where it is on the heap.
    sound->setNext(sound.get());
    return streamSounds.emplace(key, std::move(sound)).first->second.get();
}

StrSound *ScriptSoundCache::findStreamSound(const std::string &key) const {
    const auto found = streamSounds.find(key);
    return found != streamSounds.end() ? found->second.get() : nullptr;
}

void ScriptSoundCache::clear() {
    // An empty cache never reaches the sound renderer.
    if (staticSounds.empty() && streamSounds.empty()) {
        return;
    }
    // Static sounds cannot be stopped one by one; the match is over when the
    // cache goes, so nothing else needs to go on playing.
    SoundRenderer &renderer = SoundRenderer::getInstance();
    if (!staticSounds.empty()) {
        renderer.stopAllSounds(0);
    }
    for (auto &entry : streamSounds) {
        renderer.stopMusic(entry.second.get());
    }
    staticSounds.clear();
    streamSounds.clear();
}

}}  // namespace Zorvan::Game
