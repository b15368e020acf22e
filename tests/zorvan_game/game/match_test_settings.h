#pragma once

#include "global/config.h"

namespace ZorvanTest {

// The settings a headless match of computer players reads and the test
// configuration does not hold: a short day, audible volumes, no AI logs, the
// computer players on their own threads and three steps at fast speed.
inline void useMatchTestSettings() {
    Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance();
    config.setString("DayTime", "1000", true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        config.setString(key, "80", true);
    }
    config.setInt("AiLog", 0, true);
    config.setBool("AiRedir", false, true);
    config.setBool("EnableAIWorkerThreads", true, true);
    config.setString("FastSpeedLoops", "3", true);
}

}  // namespace ZorvanTest
