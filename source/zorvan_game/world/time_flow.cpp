/*
 * Keeps the match's hour and derives from it the light colour and the ambient sounds. init or
 * loadGame sets the clock; each update then moves time, compares it with lastTime to find a
 * crossing of 6 h or 18 h, passes both hours and the colour to the particles, switches the sounds
 * and copies time to lastTime last. A save holds the four clock values but not the tileset, so
 * init has to supply that pointer before a loaded clock gives light or sound.
 */
#include "world/time_flow.h"

#include <cmath>

#include "facilities/game_constants.h"
#include "global/config.h"
#include "graphics/particle_time_flow.h"
#include "platform/common/file_utils.h"
#include "sound/sound_renderer.h"
#include "util/checksum.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/ambient_sound_set.h"
#include "world/tileset.h"
#include "xml/xml_node.h"

using Shared::Graphics::ParticleTimeFlow;
using Shared::Graphics::Vec3f;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const nodeName = "TimeFlow";
// Dusk and dawn begin two hours before night and day.
const float duskStartHour = 16.0f;
const float dawnStartHour = 4.0f;
// Dusk and dawn last two hours each, so half per hour carries a blend exactly from 0 to 1: at 17
// h, one hour into dusk, the light is halfway between sun and moon.
const float twilightBlendPerHour = 0.5f;

Vec3f blend(const Vec3f &from, const Vec3f &to, float hours) {
    return from + (to - from) * hours * twilightBlendPerHour;
}

// The upper bound has to admit 24 itself: update wraps the clock above 24, not at it, so a saved
// hour can be exactly 24.
float savedHour(const XmlNode *node, const char *name) {
    return node->getAttribute(name)->getFloatValueInRange(0.0f, TimeFlow::hoursPerDay);
}

}  // namespace

float TimeFlow::computeTimeInc(float dayTime) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused together with zero and negative values.
    if (!(dayTime > 0.0f)) {
        throw talvor_runtime_error("The setting DayTime must be above 0 seconds, it is " +
                                   Shared::Util::formatFloat(dayTime, 6));
    }
    // A dayTime of 1000 gives 0.001 days or 0.024 hours per second, shared out over updateFps
    // frames. As update doubles the step at night, the full 24 hours then pass in about 750
    // seconds: 500 for the day and 250 for the night.
    const float daysPerSecond = 1.0f / dayTime;
    return (daysPerSecond * hoursPerDay) / static_cast<float>(GameConstants::updateFps);
}

void TimeFlow::init(Tileset *matchTileset) {
    // The step is checked before anything changes, so a refused match leaves
    // the clock as it was.
    const float step = computeTimeInc(Config::getInstance().getFloat("DayTime"));
    // The clock starts past 6 h, so no crossing would start the day sound; this flag makes the
    // first update do it.
    firstTime = true;
    tileset = matchTileset;
    time = startHour;
    lastTime = startHour;
    timeInc = step;
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] timeInc = %f\n",
                                 Shared::PlatformCommon::extractFileNameFromPath(__FILE__).c_str(),
                                 "Zorvan::Game::TimeFlow::init", __LINE__, timeInc);
    }
}

Shared::Util::Checksum TimeFlow::startChecksum(const Shared::Util::Checksum &content) {
    Shared::Util::Checksum start;
    start.addInt(content.getSum());
    start.addInt(Config::getInstance().getFloat("DayTime"));
    return start;
}

void TimeFlow::update() {
    // 6 h and 18 h themselves count as night, so the step doubles there.
    time += isDay() ? timeInc : 2.0f * timeInc;
    if (time > hoursPerDay) {
        // Subtracting keeps the overshoot, so 24.01 becomes 0.01 and no time is lost at midnight.
        time -= hoursPerDay;
    }
    // A crossing needs the old hour below the bound and the new one at or past it, so 5.99 to 6.01
    // starts the day once. The wrap from 23.99 to 0.01 triggers neither test, since 23.99 is below
    // neither bound.
    const bool dayStarts = lastTime < dayStartHour && time >= dayStartHour;
    const bool nightStarts = lastTime < nightStartHour && time >= nightStartHour;
    ParticleTimeFlow::update(lastTime, time, computeLightColor());
    switchAmbientSounds(dayStarts, nightStarts);
    lastTime = time;
}

void TimeFlow::switchAmbientSounds(bool dayStarts, bool nightStarts) {
    AmbientSoundSet *sounds = tileset != nullptr ? tileset->getAmbientSounds() : nullptr;
    // The sound renderer is not even made without a tileset.
    SoundRenderer *soundRenderer = sounds != nullptr ? &SoundRenderer::getInstance() : nullptr;
    // A non-null sounds implies a tileset, so the test guards the call. In other weather the day
    // and night loops play only if their always-play setting is on.
    const bool sunny = sounds != nullptr && tileset->getWeather() == wSunny;
    if (dayStarts && sounds != nullptr) {
        soundRenderer->stopAmbient(sounds->getNight());
    }
    if (dayStarts || firstTime) {
        if (sounds != nullptr) {
            // The first update of a match starts the day quietly.
            if (sounds->isEnabledDayStart() && !firstTime) {
                soundRenderer->playFx(sounds->getDayStart());
            }
            if (sounds->isEnabledDay() && (sounds->getAlwaysPlayDay() || sunny)) {
                soundRenderer->playAmbient(sounds->getDay());
            }
        }
        // Cleared even without ambient sounds, so isFirstTime answers false after one update on
        // every tileset.
        firstTime = false;
    }
    if (nightStarts && sounds != nullptr) {
        soundRenderer->stopAmbient(sounds->getDay());
        if (sounds->isEnabledNightStart()) {
            soundRenderer->playFx(sounds->getNightStart());
        }
        if (sounds->isEnabledNight() && (sounds->getAlwaysPlayNight() || sunny)) {
            soundRenderer->playAmbient(sounds->getNight());
        }
    }
}

Vec3f TimeFlow::computeLightColor() const {
    if (tileset == nullptr) {
        return Vec3f(0.0f, 0.0f, 0.0f);
    }
    return lightColorAt(time, tileset->getSunLightColor(), tileset->getMoonLightColor());
}

Vec3f TimeFlow::lightColorAt(float t, const Vec3f &sunLight, const Vec3f &moonLight) {
    // The strict comparisons leave 4, 6, 16 and 18 h themselves to the blends, which give the pure
    // moon or sun colour there, so the light has no jump at a bound.
    if (t > dayStartHour && t < duskStartHour) {
        return sunLight;
    }
    if (t > nightStartHour || t < dawnStartHour) {
        return moonLight;
    }
    if (t >= duskStartHour && t <= nightStartHour) {
        return blend(sunLight, moonLight, t - duskStartHour);
    }
    // What remains is 4 h to 6 h. At 4.5 h the light has gone a quarter of the way from moon to
    // sun.
    return blend(moonLight, sunLight, t - dawnStartHour);
}

void TimeFlow::saveGame(XmlNode *rootNode) const {
    XmlNode *node = rootNode->addChild(nodeName);
    node->addAttribute("firstTime", firstTime ? "1" : "0");
    // Exact texts: six decimals would shift a resumed clock, and with it the
    // frame on which day or night begins.
    node->addAttribute("time", Shared::Util::formatFloatExact(time));
    node->addAttribute("lastTime", Shared::Util::formatFloatExact(lastTime));
    node->addAttribute("timeInc", Shared::Util::formatFloatExact(timeInc));
}

void TimeFlow::loadGame(const XmlNode *rootNode) {
    const XmlNode *node = rootNode->getChild(nodeName);
    const bool savedFirstTime = node->getAttribute("firstTime")->getFloatValue() != 0.0f;
    const float savedTime = savedHour(node, "time");
    const float savedLastTime = savedHour(node, "lastTime");
    const float savedTimeInc = node->getAttribute("timeInc")->getFloatValue();
    // The negated form also refuses a NaN. All four values are still in locals here, so a throw
    // leaves the running clock untouched.
    if (!(savedTimeInc > 0.0f && savedTimeInc <= hoursPerDay)) {
        throw talvor_runtime_error("Saved TimeFlow has a damaged timeInc of " +
                                   Shared::Util::formatFloat(savedTimeInc, 6) + " hours");
    }
    firstTime = savedFirstTime;
    time = savedTime;
    lastTime = savedLastTime;
    timeInc = savedTimeInc;
}

}}  // namespace Zorvan::Game
