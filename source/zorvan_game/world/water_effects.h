#pragma once

#include <vector>

namespace Zorvan { namespace Game {

// One short-lived ring on the map, in game cell units.
struct WaterSplash {
    float x = 0.0f;
    float y = 0.0f;
    int size = 1;
    float anim = 0.0f;
    bool enabled = false;
};

// Rings that grow and fade over a fixed time: the splashes of land units
// wading through water and the attack-warning rings of the minimap. Ended
// entries are reused before the list grows, so once it holds as many
// entries as ever ran at one time it stops allocating.
class WaterEffects {
public:
    typedef std::vector<WaterSplash> Splashes;

    // size is the unit size, 1 or more; larger units make longer rings.
    void addWaterSplash(float x, float y, int size);
    // Advances the list-wide phase and every running entry by amount per
    // world frame (1 for splashes, less for slower rings).
    void update(float amount);

    const Splashes &getSplashes() const { return splashes; }
    // Runs through 0..1 in about two game seconds; animates the water.
    float getAnim() const { return anim; }

private:
    Splashes splashes;
    float anim = 0.0f;
};

}}  // namespace Zorvan::Game
