#pragma once

#include "graphics/model_renderer.h"

namespace Shared { namespace Graphics {
class Texture;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// Paints the faction's colour into the team-colour meshes of a unit: the
// mesh texture's alpha chooses between the texture (alpha 1) and the colour
// of pixel (0, 0) of the faction's texture on unit 1 (alpha 0).
class MeshCallbackTeamColor : public Shared::Graphics::MeshCallback {
public:
    void setTeamTexture(const Shared::Graphics::Texture *texture) { teamTexture = texture; }
    // With team colours switched off every mesh keeps its own texture.
    void setTeamColorsEnabled(bool value) { teamColorsEnabled = value; }
    void execute(const Shared::Graphics::Mesh *mesh) override;

private:
    const Shared::Graphics::Texture *teamTexture = nullptr;
    bool teamColorsEnabled = true;
};

}}  // namespace Zorvan::Game
