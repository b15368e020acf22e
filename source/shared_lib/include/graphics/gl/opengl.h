#pragma once

#include <string>

namespace Shared { namespace Graphics { namespace Gl {

// What the current OpenGL context offers. The renderer's capability checks,
// the model code and the textures ask through these; every one needs a current
// context and runs on the thread that owns it (nothing here is locked).

// The driver's own texts (null without a context), valid while the context lives.
const char *getGlExtensions();
const char *getGlVendor();
const char *getGlVersion();
// The extension text of the platform's context (empty when there is none).
std::string getGlPlatformExtensions();

// The first value glGetIntegerv writes for each limit.
int getGlMaxLights();
int getGlMaxTextureSize();
int getGlMaxTextureUnits();
int getGlModelviewStackDepth();
int getGlProjectionStackDepth();

// Whether the name appears in the extension list followed by a blank or the
// end of the text. The character before it is not looked at, so the tail of a
// longer listed name counts as well. A null list lists nothing.
bool isExtensionInList(const char *extensionList, const std::string &name);

// Whether the driver lists the extension. The first answer under a context is
// kept for the rest of the process; an answer given while there is no context
// (no extension text at all) is not kept, so a later query with a context
// learns the truth.
bool isGlExtension(const std::string &name);

// Whether vertex buffer objects are to be used: decided once, by the
// GL_ARB_vertex_buffer_object extension of the first context asked (false,
// and not yet decided, while there is none) unless setVBOSupported came first.
bool isVBOSupported();
void setVBOSupported(bool supported);

}}}  // namespace Shared::Graphics::Gl
