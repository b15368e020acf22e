/*
 * Moves graphics options between the configuration and the renderer, and stops with an error where
 * OpenGL lacks what they need. autoConfig writes choices suited to the card into the configuration
 * only, so they take effect in the renderer's fields at the next loadConfig. checkGlOptionalCaps
 * judges the shadow mode that loadConfig stored, so it has to run after it. Without a display the
 * card is never queried: autoConfig and the checks return at once, while loadConfig still fills
 * its fields but leaves window and textures alone.
 */
#include <GL/glew.h>

#include "global/config.h"
#include "graphics/gl/opengl.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture;
using Shared::Platform::talvor_runtime_error;

namespace {
// The modes that need shadow settings and three texture units; loadConfig and checkGlOptionalCaps
// share this test.
bool shadowsOn(ShadowMode mode) { return mode == shadowsProjected || mode == shadowsShadowMapping; }
}  // namespace

void Renderer::loadConfig() {
    const Config &config = Config::getInstance();
    maxLights = config.getInt("MaxLights");
    photoMode = config.getBool("PhotoMode");
    focusArrows = config.getBool("FocusArrows");
    textures3D = config.getBool("Textures3D");
    // Read here rather than by the HUD's every frame.
    debugGameSynchUI = config.getBool("DebugGameSynchUI", "false");
    twoLineTeamResources = config.getBool("TwoLineTeamResourceRendering", "false");
    const float gamma = config.getFloat("GammaValue", "0.0");
    // Zero means that the window's gamma is left as it is, not that it is set to zero.
    if (!Shared::Util::headlessMode && gamma != 0.0f && gammaWindow != nullptr) gammaWindow->setGamma(gamma);

    // An unknown shadow name quietly becomes disabled, unlike an unknown filter name, which throws
    // further down.
    shadows = strToShadows(config.getString("Shadows"));
    // With shadows off these three fields keep their previous values, so they mean something only
    // while a shadow mode is active.
    if (shadowsOn(shadows)) {
        shadowTextureSize = config.getInt("ShadowTextureSize");
        shadowFrameSkip = config.getInt("ShadowFrameSkip");
        shadowIntensity = config.getFloat("ShadowIntensity", "1.0");
    }
    // Both are read before any manager changes, so a bad filter name leaves
    // the managers as they were.
    const Texture::FilterType filter = strToTextureFilter(config.getString("Filter"));
    const int anisotropy = config.getInt("FilterMaxAnisotropy");
    // Placed after the parsing, so a bad filter name is reported even without a display.
    if (Shared::Util::headlessMode) return;
    applyTextureFilter(filter, anisotropy);
}

// Sets both values on each texture manager in turn. The entries are used without a null test, so
// the managers must exist before loadConfig runs with a display.
void Renderer::applyTextureFilter(Texture::FilterType filter, int anisotropy) {
    for (Shared::Graphics::TextureManager *manager : textureManager) {
        manager->setFilter(filter);
        manager->setMaxAnisotropy(anisotropy);
    }
}

void Renderer::autoConfig() {
    if (Shared::Util::headlessMode) return;
    Config &config = Config::getInstance();
    const char *vendorText = Shared::Graphics::Gl::getGlVendor();
    // A null vendor string must not reach std::string; as empty text it matches no vendor, and the
    // general defaults apply.
    const std::string vendor = Shared::Util::toLowerCase(vendorText != nullptr ? vendorText : "");
    // Plain substring tests: "nvidia corporation" holds "ati" as well.
    const bool nvidiaFound = vendor.find("nvidia") != std::string::npos;
    const bool atiFound = vendor.find("ati") != std::string::npos;
    const bool arbShadow = Shared::Graphics::Gl::isGlExtension("GL_ARB_shadow");

    config.setBool("Textures3D", Shared::Graphics::Gl::isGlExtension("GL_EXT_texture3D"));
    ShadowMode shadowMode = shadowsProjected;
    // Two texture units give no shadows; three or more give shadow mapping on an nvidia card with
    // GL_ARB_shadow and projected shadows otherwise. The limit is the one checkGlOptionalCaps
    // enforces, so a mode chosen here passes that check on the same card.
    if (Shared::Graphics::Gl::getGlMaxTextureUnits() < 3) {
        shadowMode = shadowsDisabled;
    } else if (nvidiaFound && arbShadow) {
        shadowMode = shadowsShadowMapping;
    }
    config.setString("Shadows", shadowsToStr(shadowMode));
    config.setInt("MaxLights", atiFound ? 1 : 4);
    config.setString("Filter", "Bilinear");
}

void Renderer::checkGlCaps() const {
    if (Shared::Util::headlessMode) return;
    const char *versionText = Shared::Graphics::Gl::getGlVersion();
    const std::string version = versionText != nullptr ? versionText : "";
    // GLEW exposes this as a function pointer that stays null until glewInit has found it, so the
    // check belongs after GLEW's start-up and before the first texture unit switch.
    if (glActiveTexture == nullptr) {
        throw talvor_runtime_error("Your system supports OpenGL version [" + version + "]\n" +
                                       "Talvor needs a version that supports\n" +
                                       "glActiveTexture (OpenGL 1.3) or the ARB_multitexture extension.",
                                   true);
    }
    if (!glewIsSupported("GL_VERSION_2_1")) {
        throw talvor_runtime_error("Your system supports OpenGL version [" + version + "]\n" +
                                       "Talvor needs at least version 2.1 to work\n" +
                                       "You may solve this problem by installing your latest video card drivers",
                                   true);
    }
}

void Renderer::checkGlOptionalCaps() const {
    if (Shared::Util::headlessMode) return;
    // An unsupported mode from the configuration raises an error here; it is not lowered to a
    // simpler one.
    if (shadowsOn(shadows) && Shared::Graphics::Gl::getGlMaxTextureUnits() < 3) {
        throw talvor_runtime_error("Your system doesn't support 3 texture units, required for shadows");
    }
    if (shadows == shadowsShadowMapping) checkExtension("GL_ARB_shadow", "Shadow Mapping");
}

// Returns silently when the extension is present or there is no display; otherwise the error names
// both the extension and the feature that wanted it.
void Renderer::checkExtension(const std::string &extension, const std::string &feature) {
    if (Shared::Util::headlessMode || Shared::Graphics::Gl::isGlExtension(extension)) return;
    throw talvor_runtime_error("OpenGL extension not supported: " + extension + ", required for " + feature);
}

std::string Renderer::shadowsToStr(ShadowMode shadowMode) {
    switch (shadowMode) {
    case shadowsDisabled: return "Disabled2";
    case shadowsProjected: return "Projected";
    case shadowsShadowMapping: return "ShadowMapping";
    }
    // Reached only by a value outside the three modes; strToShadows would read the empty text back
    // as disabled.
    return "";
}

ShadowMode Renderer::strToShadows(const std::string &text) {
    if (text == "Projected") return shadowsProjected;
    if (text == "ShadowMapping") return shadowsShadowMapping;
    // "Disabled2", as written by shadowsToStr, has no test of its own and ends here with every
    // unknown name, so the round trip still holds.
    return shadowsDisabled;
}

Texture::FilterType Renderer::strToTextureFilter(const std::string &text) {
    if (text == "Bilinear") return Texture::bilinear;
    if (text == "Trilinear") return Texture::trilinear;
    throw talvor_runtime_error("Error converting from string to FilterType, found: " + text);
}

}}  // namespace Zorvan::Game
