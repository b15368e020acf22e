#pragma once

#include <cstdint>
#include <string>

struct FT_FaceRec_;

namespace Shared { namespace Graphics {

// Which characters a TrueType file draws with a glyph of its own: the first
// face of the file through its Unicode character map, as the FTGL fonts load
// it. A file that cannot be read covers nothing. Main thread only.
class GlyphCoverage {
public:
    GlyphCoverage() = default;
    explicit GlyphCoverage(const std::string &path);
    ~GlyphCoverage();
    GlyphCoverage(const GlyphCoverage &) = delete;
    GlyphCoverage &operator=(const GlyphCoverage &) = delete;
    GlyphCoverage(GlyphCoverage &&other) noexcept;
    GlyphCoverage &operator=(GlyphCoverage &&other) noexcept;

    bool isOpen() const { return face != nullptr; }
    bool has(uint32_t codePoint) const;

private:
    void close();

    FT_FaceRec_ *face = nullptr;
};

}}  // namespace Shared::Graphics
