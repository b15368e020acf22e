/*
 * Builds two plain-text reports about the current OpenGL context: a short one with version, names
 * and limits, and a long one with the extension lists. Labels come from the language texts and
 * values are asked for on each call, so a context must be current. In headless mode both reports
 * are empty strings, returned before any query is made.
 */
#include <GL/glew.h>

#include "global/lang.h"
#include "graphics/gl/opengl.h"
#include "graphics/renderer.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

const size_t extensionLineLength = 120;

std::string glText(GLenum name) {
    // glGetString gives null when it fails, and a std::string must not be built from null.
    const GLubyte *text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char *>(text) : "?";
}

std::string valueLine(const char *labelKey, const std::string &value) {
    return "   " + Lang::getInstance().getString(labelKey) + ": " + value + "\n";
}

}  // namespace

std::string Renderer::getGlInfo() const {
    if (Shared::Util::headlessMode) return "";
    namespace Gl = Shared::Graphics::Gl;
    std::string info = Lang::getInstance().getString("OpenGlInfo") + ":\n";
    info += valueLine("OpenGlVersion", glText(GL_VERSION));
    info += valueLine("OpenGlRenderer", glText(GL_RENDERER));
    info += valueLine("OpenGlVendor", glText(GL_VENDOR));
    info += valueLine("OpenGlMaxLights", std::to_string(Gl::getGlMaxLights()));
    info += valueLine("OpenGlMaxTextureSize", std::to_string(Gl::getGlMaxTextureSize()));
    info += valueLine("OpenGlMaxTextureUnits", std::to_string(Gl::getGlMaxTextureUnits()));
    info += valueLine("OpenGlModelviewStack", std::to_string(Gl::getGlModelviewStackDepth()));
    info += valueLine("OpenGlProjectionStack", std::to_string(Gl::getGlProjectionStackDepth()));
    return info;
}

std::string Renderer::getGlMoreInfo() const {
    if (Shared::Util::headlessMode) return "";
    const char *extensions = Shared::Graphics::Gl::getGlExtensions();
    Lang &lang = Lang::getInstance();
    std::string info = lang.getString("OpenGlExtensions") + ":\n   ";
    info += wrapExtensionText(extensions != nullptr ? extensions : "");
    info += "\n\n";
    info += lang.getString("OpenGlPlatformExtensions") + ":\n   ";
    info += wrapExtensionText(Shared::Graphics::Gl::getGlPlatformExtensions());
    return info;
}

std::string Renderer::wrapExtensionText(const std::string &text) {
    std::string wrapped;
    // A break adds four characters and comes after more than 120 others, so this room is enough:
    // 1200 characters reserve 1240.
    wrapped.reserve(text.size() + text.size() / extensionLineLength * 4);
    size_t sinceBreak = 0;
    for (char character : text) {
        wrapped += character;
        // Breaking only after a space keeps extension names whole, so a line can run past the
        // limit. The first line may break from its 122nd character, later ones from their 121st,
        // because the counter restarts at 1.
        if (sinceBreak > extensionLineLength && character == ' ') {
            wrapped += "\n   ";
            sinceBreak = 0;
        }
        ++sinceBreak;
    }
    return wrapped;
}

}}  // namespace Zorvan::Game
