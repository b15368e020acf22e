/*
 * Sets the fixed-function texture environment for a mesh so that unit 0 blends the mesh texture
 * with the team texture on unit 1, or uses the mesh texture alone. execute asks batchKey which of
 * the two applies; applyTeamColor and applyPlain then change only what differs from the remembered
 * state. Every path that switches units ends with unit 0 active, which the next call relies on.
 */
#include "graphics/mesh_callback_team_color.h"

#include <GL/glew.h>

#include <cstddef>

#include "graphics/gl_texture_handle.h"
#include "graphics/mesh.h"

namespace Zorvan { namespace Game {

namespace {

struct EnvSetting {
    GLenum name;
    GLint value;
};

// Unit 0 mixes the mesh texture with unit 1's colour by the texture's alpha.
const EnvSetting mixByTextureAlpha[] = {
    {GL_COMBINE_RGB, GL_INTERPOLATE},   {GL_SOURCE0_RGB, GL_TEXTURE},      {GL_OPERAND0_RGB, GL_SRC_COLOR},
    {GL_SOURCE1_RGB, GL_TEXTURE1},      {GL_OPERAND1_RGB, GL_SRC_COLOR},   {GL_SOURCE2_RGB, GL_TEXTURE},
    {GL_OPERAND2_RGB, GL_SRC_ALPHA},    {GL_COMBINE_ALPHA, GL_REPLACE},    {GL_SOURCE0_ALPHA, GL_TEXTURE},
    {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
};

// Unit 1 lights the team colour like the rest of the mesh.
const EnvSetting lightTeamColor[] = {
    {GL_TEXTURE_ENV_MODE, GL_COMBINE},  {GL_COMBINE_RGB, GL_MODULATE},     {GL_SOURCE0_RGB, GL_PRIMARY_COLOR},
    {GL_OPERAND0_RGB, GL_SRC_COLOR},    {GL_SOURCE1_RGB, GL_PREVIOUS},     {GL_OPERAND1_RGB, GL_SRC_COLOR},
    {GL_COMBINE_ALPHA, GL_REPLACE},     {GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR}, {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
};

template <std::size_t count>
void applyEnv(const EnvSetting (&settings)[count]) {
    for (const EnvSetting &setting : settings) glTexEnvi(GL_TEXTURE_ENV, setting.name, setting.value);
}

void setUpCombiners() {
    // Needs unit 0 active. Unit 1's combine mode is set here once and survives plain meshes, which
    // only disable its texturing; unit 0's mode is switched at each change instead.
    applyEnv(mixByTextureAlpha);
    glActiveTexture(GL_TEXTURE1);
    applyEnv(lightTeamColor);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void MeshCallbackTeamColor::execute(const Shared::Graphics::Mesh *mesh) {
    if (batchKey(mesh) != nullptr) {
        applyTeamColor();
    } else {
        applyPlain();
    }
}

const void *MeshCallbackTeamColor::batchKey(const Shared::Graphics::Mesh *mesh) const {
    // Null means plain, so a team-colour mesh is also drawn plain while no team texture is set.
    return mesh->getCustomColor() && teamColorsEnabled ? teamTexture : nullptr;
}

void MeshCallbackTeamColor::applyTeamColor() {
    if (applied != Applied::teamColor) {
        // In combine mode a texel of alpha 0.25 gives a quarter of the texture's colour and three
        // quarters of the team colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        if (!combinersSet) setUpCombiners();
        combinersSet = true;
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        applied = Applied::teamColor;
    }
    glActiveTexture(GL_TEXTURE1);
    // A draw from arrays may leave unit 1's current coordinate undefined.
    glMultiTexCoord2f(GL_TEXTURE1, 0.0f, 0.0f);
    // Binding is skipped while the texture stays the same, even when plain meshes came in between.
    if (boundTeamTexture != teamTexture) {
        glBindTexture(GL_TEXTURE_2D, glTextureHandle(teamTexture));
        boundTeamTexture = teamTexture;
    }
    glActiveTexture(GL_TEXTURE0);
}

void MeshCallbackTeamColor::applyPlain() {
    if (applied == Applied::plain) return;
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    applied = Applied::plain;
}

}}  // namespace Zorvan::Game
