#pragma once

#include "graphics/model_renderer.h"

namespace Shared { namespace Graphics {
class Texture;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// Paints the faction's colour into the team-colour meshes of a unit: the
// mesh texture's alpha chooses between the texture (alpha 1) and the colour
// of pixel (0, 0) of the faction's texture on unit 1 (alpha 0).
//
// It remembers what it left on the texture units and sets only what the next
// mesh changes, since a pass switches between team-coloured and plain meshes
// on every unit. The state is the caller's again once the model renderer's
// begin/end bracket ends, so an object serves one bracket.
class MeshCallbackTeamColor : public Shared::Graphics::MeshCallback {
public:
    void setTeamTexture(const Shared::Graphics::Texture *texture) { teamTexture = texture; }
    // With team colours switched off every mesh keeps its own texture.
    void setTeamColorsEnabled(bool value) { teamColorsEnabled = value; }
    void execute(const Shared::Graphics::Mesh *mesh) override;
    // A team-colour mesh depends on the faction's texture, a plain one on
    // nothing of the callback's.
    const void *batchKey(const Shared::Graphics::Mesh *mesh) const override;
    void restoreForDraw(const void *key) override { teamTexture = static_cast<const Shared::Graphics::Texture *>(key); }
    // For an object kept from one bracket to the next: what it left on the
    // texture units is no longer there.
    void forgetAppliedState() {
        applied = Applied::nothing;
        combinersSet = false;
        boundTeamTexture = nullptr;
    }

private:
    enum class Applied { nothing, teamColor, plain };

    void applyTeamColor();
    void applyPlain();

    const Shared::Graphics::Texture *teamTexture = nullptr;
    bool teamColorsEnabled = true;
    Applied applied = Applied::nothing;
    // The combiners' sources and operands, which plain meshes leave alone.
    bool combinersSet = false;
    const Shared::Graphics::Texture *boundTeamTexture = nullptr;
};

}}  // namespace Zorvan::Game
