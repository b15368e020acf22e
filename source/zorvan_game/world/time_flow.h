#pragma once

#include "graphics/vec.h"

namespace Shared {
namespace Util {
class Checksum;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class Tileset;

// The day and night clock of a match: the hour of the day (0 to 24), advanced
// once per world frame, nights twice as fast as days. It switches the
// tileset's day and night ambient sounds, plays the day-start and night-start
// sounds, and hands the light colour of the hour and the night flag to the
// unit particle systems. Day is 6 < time < 18. Main thread only.
class TimeFlow {
public:
    static constexpr float dayStartHour = 6.0f;
    static constexpr float nightStartHour = 18.0f;
    static constexpr float hoursPerDay = 24.0f;
    // The hour at which every match starts.
    static constexpr float startHour = 7.5f;

    TimeFlow() = default;

    // Starts the clock at 7.5 h for the match; the step comes from the
    // setting "DayTime" (the real seconds a day would last at the day rate).
    // A missing setting raises the settings' error; one that is not above 0
    // (an endless or backward clock) raises talvor_runtime_error.
    void init(Tileset *tileset);
    // One world frame.
    void update();

    // The tileset's sun light by day, its moon light by night, blended over
    // dusk (16 h to 18 h) and dawn (4 h to 6 h); black without a tileset.
    Shared::Graphics::Vec3f computeLightColor() const;
    // The blend of computeLightColor for an hour.
    static Shared::Graphics::Vec3f lightColorAt(float time, const Shared::Graphics::Vec3f &sunLight,
                                                const Shared::Graphics::Vec3f &moonLight);
    // The per-frame step in hours for a day of dayTime seconds; a dayTime
    // that is not above 0 raises talvor_runtime_error.
    static float computeTimeInc(float dayTime);
    // The checksum the start of a network match compares: the sum of the
    // match's content with this peer's "DayTime" setting folded in. Every
    // peer reads the setting from its own settings and no message carries
    // it, so peers that differ are told apart at the start instead of
    // drifting apart. The content's checksum is left as it is: once it holds
    // files, its sum is theirs alone, and a value added to it would not count.
    static Shared::Util::Checksum startChecksum(const Shared::Util::Checksum &content);

    bool isDay() const { return time > dayStartHour && time < nightStartHour; }
    bool isNight() const { return !isDay(); }
    float getTime() const { return time; }
    float getTimeInc() const { return timeInc; }
    bool isFirstTime() const { return firstTime; }

    // Adds a "TimeFlow" child to rootNode.
    void saveGame(Shared::Xml::XmlNode *rootNode) const;
    // Reads rootNode's "TimeFlow" child; the tileset stays as init set it.
    // Hours outside 0..24 or a step that is not a positive number raise
    // talvor_runtime_error: a damaged save must not stop or reverse the clock.
    void loadGame(const Shared::Xml::XmlNode *rootNode);

private:
    // The ambient sounds and the particles' night flag at the crossings of
    // 6 h and 18 h, and the day sound on the first update.
    void switchAmbientSounds(bool dayStarts, bool nightStarts);

    bool firstTime = false;
    Tileset *tileset = nullptr;
    float time = 0.0f;
    float lastTime = 0.0f;
    float timeInc = 0.0f;
};

}}  // namespace Zorvan::Game
