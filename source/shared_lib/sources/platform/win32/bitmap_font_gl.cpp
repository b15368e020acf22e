#include "platform/win32/bitmap_font_gl.h"

#include <GL/glew.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/sdl/gl_wrap.h"
#include "platform/sdl/trace.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Platform {

namespace {

// The width of a code whose glyph cannot be read.
constexpr float unknownGlyphWidth = 6.0f;
// The em height used when the caller leaves the size to the font (0).
constexpr int defaultEmPixels = 12;
// The weight that stands for "any weight".
constexpr int anyWeight = 0;

std::vector<std::string> systemFontList;

// Fontconfig keeps its configuration until FcFini. The font layer is its only
// user in the program, so it starts fontconfig on first use and releases it at
// exit, which leaves nothing behind for leak checkers.
class FontconfigSession {
public:
    static void ensureStarted() { static FontconfigSession session; }

private:
    FontconfigSession() { started = FcInit() == FcTrue; }
    ~FontconfigSession() {
        if (started) FcFini();
    }
    bool started = false;
};

// The language a font must cover for a character set of the font settings, so
// that the family list holds only fonts that can show that set. The values are
// the character set numbers the settings use; any other value lists every family.
const char *languageForCharSet(int charSet) {
    struct CharSetLanguage {
        int charSet;
        const char *language;
    };
    static const CharSetLanguage table[] = {
        {0, "en"},      {128, "ja"}, {129, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"},
        {162, "tr"},    {163, "vi"}, {177, "he"}, {178, "ar"},    {186, "lt"},    {204, "ru"},
        {222, "th"},    {238, "pl"},
    };
    for (const CharSetLanguage &entry : table) {
        if (entry.charSet == charSet) return entry.language;
    }
    return nullptr;
}

struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

void fillSystemFontList() {
    FontconfigSession::ensureStarted();
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return;
    if (const char *language = languageForCharSet(PlatformContextGl::charSet)) {
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8 *>(language));
    }
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr));
    FcFontSet *fonts = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    if (fonts == nullptr) return;

    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            systemFontList.emplace_back(reinterpret_cast<const char *>(family));
        }
    }
    FcFontSetDestroy(fonts);
    std::sort(systemFontList.begin(), systemFontList.end());
    systemFontList.erase(std::unique(systemFontList.begin(), systemFontList.end()), systemFontList.end());

    if (systemTraceEnabled()) {
        for (const std::string &family : systemFontList) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] found system font [%s]\n",
                                     traceFileName(__FILE__), __FUNCTION__, __LINE__, family.c_str());
        }
    }
}

// The installed spelling of a family name given in any letter case; the name
// itself when no family has it.
std::string installedFamilyName(const std::string &name) {
    const std::string wanted = Shared::Util::toLowerCase(name);
    for (const std::string &family : systemFontList) {
        if (Shared::Util::toLowerCase(family) == wanted) {
            if (systemTraceEnabled()) {
                SystemFlags::handleDebug(SystemFlags::debugSystem,
                                         "In [%s::%s Line: %d] switch font name from [%s] to [%s]\n",
                                         traceFileName(__FILE__), __FUNCTION__, __LINE__, name.c_str(), family.c_str());
            }
            return family;
        }
    }
    return name;
}

struct FontFile {
    std::string path;
    int index = 0;
};

// The scalable font file that best matches the family and weight.
bool matchFontFile(const std::string &family, int weight, FontFile &found) {
    FontconfigSession::ensureStarted();
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (weight != anyWeight) {
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    }
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return false;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return false;
    found.path = reinterpret_cast<const char *>(file);
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
    return true;
}

class FreeTypeFace {
public:
    FreeTypeFace(const FontFile &file, int size) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
            face = nullptr;
            return;
        }
        // A positive size is the cell height (ascent plus descent), a negative one
        // the em height, as the callers' font sizes have always meant.
        FT_Size_RequestRec request = {};
        request.type = size > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = static_cast<FT_Long>(size != 0 ? std::abs(size) : defaultEmPixels) * 64;
        if (FT_Request_Size(face, &request) != 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    ~FreeTypeFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
    FreeTypeFace(const FreeTypeFace &) = delete;
    FreeTypeFace &operator=(const FreeTypeFace &) = delete;

    bool isOpen() const { return face != nullptr; }

    // Renders the glyph of a code as a one-bit bitmap; false when it cannot be read.
    bool renderMono(uint32_t code) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        return FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
               face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    }
    FT_GlyphSlot slot() const { return face->glyph; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// glBitmap reads rows bottom-up; FreeType writes them top-down, with a pitch
// that may be negative.
void flipBitmapRows(const FT_Bitmap &bitmap, std::vector<GLubyte> &rows) {
    const size_t bytesPerRow = (bitmap.width + 7) / 8;
    rows.assign(bytesPerRow * bitmap.rows, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char *source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        if (bitmap.pitch < 0) {
            source = bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - row) * (-bitmap.pitch);
        }
        std::copy(source, source + bytesPerRow, rows.begin() + static_cast<std::ptrdiff_t>((bitmap.rows - 1 - row) * bytesPerRow));
    }
}

float advancePixels(FT_GlyphSlot slot) { return static_cast<float>((slot->advance.x + 32) >> 6); }

// Compiles one list per code; returns the advances.
void compileGlyphLists(FreeTypeFace &face, uint32_t listBase, int charCount, BitmapFontMeasures &measures) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);

    std::vector<GLubyte> rows;
    for (int code = 0; code < charCount; ++code) {
        glNewList(listBase + static_cast<uint32_t>(code), GL_COMPILE);
        if (face.renderMono(static_cast<uint32_t>(code))) {
            const FT_GlyphSlot slot = face.slot();
            const FT_Bitmap &bitmap = slot->bitmap;
            flipBitmapRows(bitmap, rows);
            const float advance = advancePixels(slot);
            glBitmap(static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows),
                     static_cast<GLfloat>(-slot->bitmap_left),
                     static_cast<GLfloat>(static_cast<int>(bitmap.rows) - slot->bitmap_top), advance, 0.0f,
                     rows.empty() ? nullptr : rows.data());
            measures.widths[static_cast<size_t>(code)] = advance;
        }
        glEndList();
    }
    glPopClientAttrib();
}

}  // namespace

const std::vector<std::string> &getSystemFontList() { return systemFontList; }

BitmapFontMeasures buildGlFontBitmaps(uint32_t listBase, const std::string &type, int size, int width,
                                      int charCount) {
    BitmapFontMeasures measures;
    measures.widths.assign(static_cast<size_t>(std::max(charCount, 0)), unknownGlyphWidth);

    std::string useRealFontName = type;
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] trying to load useRealFontName [%s], size = %d, width = %d\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, useRealFontName.c_str(), size, width);
    }
    if (systemFontList.empty()) {
        fillSystemFontList();
    } else {
        useRealFontName = installedFamilyName(useRealFontName);
    }

    FontFile file;
    if (!matchFontFile(useRealFontName, width, file)) return measures;
    FreeTypeFace face(file, size);
    if (!face.isOpen()) return measures;

    compileGlyphLists(face, listBase, charCount, measures);
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] built bitmap lists from [%s], charCount = %d, base = %d\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, file.path.c_str(), charCount,
                                 static_cast<int>(listBase));
    }

    const bool letterRead = face.renderMono('a');
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] glyph 'a' read = %d\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, letterRead);
    }
    if (letterRead) {
        measures.hasHeight = true;
        measures.height = static_cast<float>(face.slot()->bitmap.rows);
    }
    return measures;
}

void reportGlFontOutlinesMissing() { printf("%s not implemented.\n", "Shared::Platform::createGlFontOutlines"); }

}}  // namespace Shared::Platform
