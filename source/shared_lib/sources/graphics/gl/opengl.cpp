/*
 * Answers questions about the OpenGL driver: its strings, its limits and the extensions it lists.
 * Extension answers and the choice for vertex buffer objects are remembered, but only once a
 * context has supplied a list to judge by. setVBOSupported() settles that choice directly, after
 * which isVBOSupported() no longer asks the driver.
 */
#include "graphics/gl/opengl.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "graphics/gl/context_gl.h"
#include "graphics/graphics_interface.h"
#include "platform/sdl/gl_wrap.h"
#include "util/system_flags.h"

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// A static inside a function is built on first use, so the cache is ready even for a call made
// during static initialisation.
std::map<std::string, bool> &extensionCache() {
    static std::map<std::string, bool> cache;
    return cache;
}

enum VboState { vboUnknown = 0, vboSupported = 1, vboUnsupported = -1 };
int vboState = vboUnknown;

const char *glText(GLenum name) { return reinterpret_cast<const char *>(glGetString(name)); }

int glInteger(GLenum name) {
    // A failed query writes nothing, so the caller then gets 0 instead of a stray value.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

const char *getGlExtensions() { return glText(GL_EXTENSIONS); }
const char *getGlVendor() { return glText(GL_VENDOR); }
const char *getGlVersion() { return glText(GL_VERSION); }

std::string getGlPlatformExtensions() {
    const auto *context = dynamic_cast<const ContextGl *>(GraphicsInterface::getInstance().getCurrentContext());
    // The cast passes null through, so having no current context and having one of another type
    // both give an empty text.
    if (context == nullptr) {
        return "";
    }
    return Shared::Platform::getPlatformExtensionText(*context->getPlatformContextGlPtr());
}

int getGlMaxLights() { return glInteger(GL_MAX_LIGHTS); }
int getGlMaxTextureSize() { return glInteger(GL_MAX_TEXTURE_SIZE); }
int getGlMaxTextureUnits() { return glInteger(GL_MAX_TEXTURE_UNITS); }
int getGlModelviewStackDepth() { return glInteger(GL_MAX_MODELVIEW_STACK_DEPTH); }
int getGlProjectionStackDepth() { return glInteger(GL_MAX_PROJECTION_STACK_DEPTH); }

bool isExtensionInList(const char *extensionList, const std::string &name) {
    if (extensionList == nullptr || name.empty()) {
        return false;
    }
    for (const char *found = std::strstr(extensionList, name.c_str()); found != nullptr;
         found = std::strstr(found + 1, name.c_str())) {
        // A hit followed by more characters is the front of a longer name. Looking for
        // GL_EXT_texture in "GL_EXT_texture3D GL_EXT_texture", the first hit ends before a '3' and
        // is passed over; the second ends the list and counts.
        const char after = found[name.size()];
        if (after == ' ' || after == '\0') {
            return true;
        }
    }
    return false;
}

bool isGlExtension(const std::string &name) {
    auto &cache = extensionCache();
    const auto cached = cache.find(name);
    if (cached != cache.end()) {
        return cached->second;
    }
    const char *extensions = getGlExtensions();
    const bool supported = isExtensionInList(extensions, name);
    // Without a context there is no list to judge by: remembering "missing"
    // would switch the feature off for good once a context exists.
    if (extensions != nullptr) {
        cache[name] = supported;
    }
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("OpenGL Extension [%s] supported status = %d\n", name.c_str(), supported ? 1 : 0);
    }
    return supported;
}

bool isVBOSupported() {
    // Like the extension cache, the choice waits for a context to judge by.
    if (vboState == vboUnknown && getGlExtensions() != nullptr) {
        vboState = isGlExtension("GL_ARB_vertex_buffer_object") ? vboSupported : vboUnsupported;
    }
    return vboState == vboSupported;
}

void setVBOSupported(bool supported) { vboState = supported ? vboSupported : vboUnsupported; }

}}}  // namespace Shared::Graphics::Gl
