#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <string>
#include <type_traits>

// Measures text straight with FreeType, as a check on the text back end: the
// sum of the unhinted glyph advances, and the vertical extent of the outlines.
// No kerning: the back end's library computes its kerning table before the
// face has a size, so pairs of common glyphs are never kerned. Texts are
// Latin-1 here, one byte per character.
namespace ZorvanTest {

class FreeTypeReference {
public:
    FreeTypeReference(const std::string &path, int pixelSize) {
        ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
             FT_Set_Char_Size(face, 0, pixelSize * 64, 72, 72) == 0;
    }
    ~FreeTypeReference() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
    FreeTypeReference(const FreeTypeReference &) = delete;
    FreeTypeReference &operator=(const FreeTypeReference &) = delete;

    bool isOk() const { return ok; }

    // Bytes as Latin-1 codes; the wide form takes code points.
    float advance(const std::string &text) const { return advanceOf(text); }
    float advance(const std::u32string &text) const { return advanceOf(text); }

    // From the left edge of the first outline to the right edge of the last,
    // with the glyphs placed at their advances.
    float inkWidth(const std::string &text) const {
        float pen = 0.0f, left = 1e9f, right = -1e9f;
        for (unsigned char c : text) {
            FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            left = std::min(left, pen + box.xMin / 64.0f);
            right = std::max(right, pen + box.xMax / 64.0f);
            pen += face->glyph->advance.x / 64.0f;
        }
        return right - left;
    }

    // Top of the highest outline less the bottom of the lowest.
    float height(const std::string &text) const {
        float low = 1e9f, high = -1e9f;
        for (unsigned char c : text) {
            FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            low = std::min(low, box.yMin / 64.0f);
            high = std::max(high, box.yMax / 64.0f);
        }
        return high - low;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    template <typename Codes>
    float advanceOf(const Codes &text) const {
        float total = 0.0f;
        for (auto c : text) {
            FT_Load_Char(face, static_cast<FT_ULong>(static_cast<std::make_unsigned_t<decltype(c)>>(c)),
                         FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            total += face->glyph->advance.x / 64.0f;
        }
        return total;
    }

    bool ok = false;
};

}  // namespace ZorvanTest
