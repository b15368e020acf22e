/*
 * Keeps a pool of timed rings: adding fills a disabled slot first, and updating advances running
 * rings until their phase passes 1, freeing the slot.
 */
#include "world/water_effects.h"

#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

void WaterEffects::addWaterSplash(float x, float y, int size) {
    WaterSplash splash;
    splash.x = x;
    splash.y = y;
    // Halves the size, rounding up: 3 and 4 both give 2.
    splash.size = (size - 1) / 2 + 1;
    splash.enabled = true;
    for (WaterSplash &entry : splashes) {
        if (!entry.enabled) {
            // Overwriting the whole entry also restarts its anim at 0.
            entry = splash;
            return;
        }
    }
    splashes.push_back(splash);
}

void WaterEffects::update(float amount) {
    const float fps = static_cast<float>(GameConstants::updateFps);
    anim += 0.5f / fps;
    if (anim > 1.0f) {
        anim = 0.0f;
    }
    for (WaterSplash &entry : splashes) {
        if (!entry.enabled) {
            continue;
        }
        // A stored size of 2 halves the step, so that ring lasts twice as long.
        entry.anim += amount / fps / static_cast<float>(entry.size);
        if (entry.anim > 1.0f) {
            entry.enabled = false;
        }
    }
}

}}  // namespace Zorvan::Game
