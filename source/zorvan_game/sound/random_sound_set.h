#pragma once

#include <cstddef>
#include <vector>

#include "sound/static_sound.h"
#include "util/random_gen.h"

namespace Zorvan { namespace Game {

// Several variants of one sound, of which each play takes one at random but
// never the same one twice in a row. The holder fills the list and deletes the
// sounds; the set only points at them. The generator is never seeded, so a set
// draws the same sequence in every run.
class RandomSoundSet {
public:
    typedef std::vector<Shared::Sound::StaticSound *> Sounds;

    // Null for an empty list, the only entry for a list of one (which does not
    // count as a choice), otherwise a random entry other than the last chosen.
    Shared::Sound::StaticSound *getRandomSound();

    void resize(std::size_t count) { sounds.resize(count); }
    void setSound(std::size_t index, Shared::Sound::StaticSound *sound) { sounds[index] = sound; }
    const Sounds &getSounds() const { return sounds; }
    void clear() { sounds.clear(); }

private:
    Sounds sounds;
    Shared::Util::RandomGen randomGen;
    int lastIndex = -1;
};

}}  // namespace Zorvan::Game
