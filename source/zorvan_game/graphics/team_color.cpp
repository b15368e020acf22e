/*
 * Tests each link in turn, faction, texture and then pixel memory, before reading the pixel at (0,
 * 0), so a gap in the chain gives white.
 */
#include "graphics/team_color.h"

#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "type_instances/faction.h"

namespace Zorvan { namespace Game {

Shared::Graphics::Vec3f teamColorOf(const Faction *faction) {
    const Shared::Graphics::Texture2D *texture = faction != nullptr ? faction->getTexture() : nullptr;
    if (texture == nullptr || texture->getPixmap()->getPixels() == nullptr) {
        return Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f);
    }
    return texture->getPixmap()->getPixel3f(0, 0);
}

}}  // namespace Zorvan::Game
