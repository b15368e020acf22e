#pragma once

#include <string>

#include "graphics/particle_system_type.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// The ambient sounds of a tileset: streamed loops for day, night, rain and
// snow, and the short sounds at the start of day and of night.
class AmbientSoundSet {
public:
    // Reads the "ambient-sounds" element; sound paths are below dir (names
    // that leave it are refused). parentLoader is recorded as the file that
    // named each sound.
    void load(const std::string &dir, const Shared::Xml::XmlNode *node, LoadedFileList &loadedFileList,
              const std::string &parentLoader);

    bool isEnabledDay() const { return enabledDay; }
    bool isEnabledNight() const { return enabledNight; }
    bool isEnabledRain() const { return enabledRain; }
    bool isEnabledSnow() const { return enabledSnow; }
    bool isEnabledDayStart() const { return enabledDayStart; }
    bool isEnabledNightStart() const { return enabledNightStart; }
    bool getAlwaysPlayDay() const { return alwaysPlayDay; }
    bool getAlwaysPlayNight() const { return alwaysPlayNight; }
    const Shared::Sound::StrSound *getDay() const { return &day; }
    const Shared::Sound::StrSound *getNight() const { return &night; }
    const Shared::Sound::StrSound *getRain() const { return &rain; }
    const Shared::Sound::StrSound *getSnow() const { return &snow; }
    const Shared::Sound::StaticSound *getDayStart() const { return &dayStart; }
    const Shared::Sound::StaticSound *getNightStart() const { return &nightStart; }
    // Playing changes a sound's stream state and volume.
    Shared::Sound::StrSound *getDay() { return &day; }
    Shared::Sound::StrSound *getNight() { return &night; }
    Shared::Sound::StrSound *getRain() { return &rain; }
    Shared::Sound::StrSound *getSnow() { return &snow; }
    Shared::Sound::StaticSound *getDayStart() { return &dayStart; }
    Shared::Sound::StaticSound *getNightStart() { return &nightStart; }

private:
    bool enabledDay = false;
    bool enabledNight = false;
    bool enabledRain = false;
    bool enabledSnow = false;
    bool enabledDayStart = false;
    bool enabledNightStart = false;
    bool alwaysPlayDay = false;
    bool alwaysPlayNight = false;
    Shared::Sound::StrSound day;
    Shared::Sound::StrSound night;
    Shared::Sound::StrSound rain;
    Shared::Sound::StrSound snow;
    Shared::Sound::StaticSound dayStart;
    Shared::Sound::StaticSound nightStart;
};

}}  // namespace Zorvan::Game
