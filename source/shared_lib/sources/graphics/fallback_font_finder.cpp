/*
 * Finds a font file that can draw a given character and returns its index among the fonts adopted
 * so far, or -1. fontFor asks its cache first, then the adopted fonts, and only then lets
 * fontconfig sort the system's fonts, whose candidates go through adopt. The lists paths and
 * coverages grow together and are only appended to here, so one index serves both and stays valid.
 */
#include "graphics/fallback_font_finder.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "graphics/font_settings.h"

namespace Shared { namespace Graphics {

namespace {

// These deleters let unique_ptr release fontconfig objects on each early return.
struct PatternFree {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetFree {
    void operator()(FcCharSet *charSet) const { FcCharSetDestroy(charSet); }
};
struct FontSetFree {
    void operator()(FcFontSet *fontSet) const { FcFontSetDestroy(fontSet); }
};

// What fontconfig should sort by: the configured families, the character, and
// outline fonts (FTGL draws no bitmap strikes).
std::unique_ptr<FcPattern, PatternFree> searchPattern(const std::vector<std::string> &families,
                                                      uint32_t codePoint) {
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    if (!pattern) return pattern;
    for (const std::string &family : families) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    }
    // The pattern keeps its own reference to the set, so the local one may be released when the
    // function ends.
    std::unique_ptr<FcCharSet, CharSetFree> charSet(FcCharSetCreate());
    if (charSet && FcCharSetAddChar(charSet.get(), codePoint)) FcPatternAddCharSet(pattern.get(), FC_CHARSET, charSet.get());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions come after the families and the character are in: the configuration's
    // rules work on what was asked for, and the defaults fill in what is still unset. FcFontSort
    // expects a pattern prepared this way.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

// A missing character set rules a font out, but a missing scalable or colour property does not:
// only an explicit answer counts there.
bool fontHasCharacter(FcPattern *font, uint32_t codePoint) {
    FcCharSet *charSet = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charSet) != FcResultMatch) return false;
    if (!FcCharSetHasChar(charSet, codePoint)) return false;
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return false;
    // Colour glyphs (emoji strikes) do not draw as FTGL glyphs.
    FcBool color = FcFalse;
    return !(FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color);
}

std::string fontFile(FcPattern *font) {
    FcChar8 *file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::string();
    return reinterpret_cast<const char *>(file);
}

// A font may carry several family names, so they are read by index until fontconfig has no more.
bool isOneOf(FcPattern *font, const std::vector<std::string> &families) {
    FcChar8 *family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        for (const std::string &wanted : families) {
            if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8 *>(wanted.c_str()), family) == 0) return true;
        }
    }
    return false;
}

}  // namespace

// Blanks and tabs round a name are trimmed and empty entries dropped: " A B, ,C" gives "A B" and
// "C".
std::vector<std::string> splitFamilyList(const std::string &list) {
    std::vector<std::string> families;
    size_t start = 0;
    while (start <= list.size()) {
        // Without a further comma, find returns npos and min turns it into the list's size; start
        // then passes the size and the loop ends.
        const size_t end = std::min(list.find(',', start), list.size());
        const size_t first = list.find_first_not_of(" \t", start);
        if (first != std::string::npos && first < end) {
            const size_t last = list.find_last_not_of(" \t", end - 1);
            families.push_back(list.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return families;
}

FallbackFontFinder &FallbackFontFinder::shared() {
    static FallbackFontFinder finder;
    return finder;
}

int FallbackFontFinder::fontFor(uint32_t codePoint) {
    const auto known = chosen.find(codePoint);
    if (known != chosen.end()) return known->second;
    int index = knownFontWith(codePoint);
    // The limit stops new searches, while fonts already adopted still serve new characters.
    if (index < 0 && paths.size() < maxFonts) index = searchSystemFonts(codePoint);
    // A failure is stored as well, so a character that no font has costs one search, not one per
    // use.
    chosen.emplace(codePoint, index);
    return index;
}

int FallbackFontFinder::knownFontWith(uint32_t codePoint) const {
    for (size_t i = 0; i < coverages.size(); ++i) {
        if (coverages[i].has(codePoint)) return static_cast<int>(i);
    }
    return -1;
}

// A configured family that has the character wins over any other font that
// has it, whatever fontconfig's order of the two.
int FallbackFontFinder::searchSystemFonts(uint32_t codePoint) {
    const std::vector<std::string> families = splitFamilyList(FontSettings::fallbackFamilies);
    const auto pattern = searchPattern(families, codePoint);
    if (!pattern) return -1;
    FcResult result = FcResultNoMatch;
    // The list is not trimmed: trimming would drop fonts whose characters earlier ones cover, and
    // a configured family could be among them.
    std::unique_ptr<FcFontSet, FontSetFree> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) return -1;
    for (const bool configuredOnly : {true, false}) {
        if (configuredOnly && families.empty()) continue;
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern *font = sorted->fonts[i];
            if (!fontHasCharacter(font, codePoint) || (configuredOnly && !isOneOf(font, families))) continue;
            const int index = adopt(fontFile(font), codePoint);
            if (index >= 0) return index;
        }
    }
    return -1;
}

// Taken only when the file's first face, the one FTGL loads, has the glyph.
int FallbackFontFinder::adopt(const std::string &path, uint32_t codePoint) {
    if (path.empty()) return -1;
    const auto existing = std::find(paths.begin(), paths.end(), path);
    // A file already adopted is judged by its stored coverage and is not loaded again.
    if (existing != paths.end()) {
        const size_t index = static_cast<size_t>(existing - paths.begin());
        return coverages[index].has(codePoint) ? static_cast<int>(index) : -1;
    }
    GlyphCoverage coverage(path);
    if (!coverage.has(codePoint)) return -1;
    // Nothing is stored before the glyph test has passed, so a rejected file leaves both lists in
    // step.
    paths.push_back(path);
    coverages.push_back(std::move(coverage));
    return static_cast<int>(paths.size() - 1);
}

}}  // namespace Shared::Graphics
