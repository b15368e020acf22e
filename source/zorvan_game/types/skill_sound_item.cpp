#include "types/skill_sound_item.h"

namespace Zorvan { namespace Game {

SkillSoundItem::~SkillSoundItem() {
    for (Shared::Sound::StaticSound *sound : soundSet.getSounds()) {
        delete sound;
    }
    soundSet.clear();
}

}}  // namespace Zorvan::Game
