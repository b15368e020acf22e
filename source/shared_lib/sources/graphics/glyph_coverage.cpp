#include "graphics/glyph_coverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <utility>

namespace Shared { namespace Graphics {

namespace {

// One FreeType library for every coverage, made on first use and kept to the
// end of the process (faces outlive no library: they are closed before exit
// by their owners or with the process).
FT_Library freeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

}  // namespace

GlyphCoverage::GlyphCoverage(const std::string &path) {
    FT_Library library = freeTypeLibrary();
    if (library == nullptr || path.empty()) return;
    FT_Face opened = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &opened) != 0) return;
    if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(opened);
        return;
    }
    face = opened;
}

GlyphCoverage::~GlyphCoverage() { close(); }

GlyphCoverage::GlyphCoverage(GlyphCoverage &&other) noexcept : face(std::exchange(other.face, nullptr)) {}

GlyphCoverage &GlyphCoverage::operator=(GlyphCoverage &&other) noexcept {
    if (this != &other) {
        close();
        face = std::exchange(other.face, nullptr);
    }
    return *this;
}

void GlyphCoverage::close() {
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
}

bool GlyphCoverage::has(uint32_t codePoint) const {
    return face != nullptr && FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint)) != 0;
}

}}  // namespace Shared::Graphics
