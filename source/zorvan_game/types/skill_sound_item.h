#pragma once

#include "sound/random_sound_set.h"

namespace Zorvan { namespace Game {

// The sounds of one "sound" element of a skill and when in the skill cycle
// they start. The item owns the sounds its set points at.
class SkillSoundItem {
public:
    SkillSoundItem() = default;
    SkillSoundItem(const SkillSoundItem &) = delete;
    SkillSoundItem &operator=(const SkillSoundItem &) = delete;
    ~SkillSoundItem();

    RandomSoundSet &getSoundSet() { return soundSet; }
    const RandomSoundSet &getSoundSet() const { return soundSet; }
    float getStartTime() const { return startTime; }
    void setStartTime(float value) { startTime = value; }

private:
    RandomSoundSet soundSet;
    float startTime = 0.0f;
};

}}  // namespace Zorvan::Game
