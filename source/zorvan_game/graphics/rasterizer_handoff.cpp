#include "graphics/rasterizer_handoff.h"

#include <GL/glew.h>

#include <cstring>

namespace Zorvan { namespace Game {

bool RasterizerHandoff::isTiledSoftwareRasterizer(const char *rendererName) {
    // softpipe and the old swrast draw each triangle as it comes: a flush
    // gains them nothing.
    return rendererName != nullptr && std::strstr(rendererName, "llvmpipe") != nullptr;
}

void RasterizerHandoff::detectDriver() {
    enabled = isTiledSoftwareRasterizer(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
}

void RasterizerHandoff::handOver() const {
    if (enabled) glFlush();
}

}}  // namespace Zorvan::Game
