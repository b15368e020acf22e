/*
 * Picks a random sound from the list and remembers its index, so that the next pick can avoid it.
 */
#include "sound/random_sound_set.h"

namespace Zorvan { namespace Game {

Shared::Sound::StaticSound *RandomSoundSet::getRandomSound() {
    const int count = static_cast<int>(sounds.size());
    if (count == 0) {
        return nullptr;
    }
    if (count == 1) {
        return sounds[0];
    }
    int index = randomGen.randRange(0, count - 1);
    if (index == lastIndex) {
        // With three sounds and 2 drawn twice running, the second pick wraps round to 0.
        index = (lastIndex + 1) % count;
    }
    lastIndex = index;
    return sounds[index];
}

}}  // namespace Zorvan::Game
