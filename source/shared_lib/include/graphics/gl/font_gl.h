#pragma once

namespace Shared { namespace Graphics { namespace Gl {

// The OpenGL side of a font: the display lists of a legacy font.
class FontGl {
public:
    // The first display list of the legacy font; 0 when none are made.
    unsigned int getHandle() const { return handle; }
    // How many lists were reserved from the handle on.
    int getListCount() const { return listCount; }

protected:
    ~FontGl() = default;

    // Reserves the lists and remembers how many, so that they are released
    // whole even when Font::charCount changes in between.
    void reserveLists(int count);
    void releaseLists();

    unsigned int handle = 0;
    int listCount = 0;
};

}}}  // namespace Shared::Graphics::Gl
