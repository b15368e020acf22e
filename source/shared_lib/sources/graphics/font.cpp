/*
 * Chooses a font file and manages the FTGL handler that works with it. findFont offers candidates
 * to a FontSearch in order of priority: the requested file, the environment override, the built-in
 * font, then the system's fonts. A Font either owns a handler or, when legacy fonts are forced or
 * FTGL fails, falls back to its plain size and type members. Its metrics object is given the same
 * handler pointer, so the two must be changed together.
 */
#include "graphics/font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "graphics/gl/font_text_ftgl.h"
#include "graphics/graphics_error.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/trace.h"
#include "util/path_component.h"
#include "util/system_flags.h"

using Shared::PlatformCommon::isFileReadable;
using Shared::Platform::traceFileName;
using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics {

// Shared by all fonts. dataPath is put straight before "data/core/fonts/", so unless it is empty
// it must end with a separator; customPath gets its '/' when it is joined.
std::string Font::dataPath;
std::string Font::customPath;

namespace {

// Environment values longer than this are cut, as every other fixed text buffer
// of the program is.
const size_t maxEnvironmentText = 8095;

const char *const builtInFontFile = "LinBiolinum_RB.ttf";
const char *const builtInFontFamily = "Linux Biolinum O:style=Bold";
const char *const dataFontFolder = "data/core/fonts/";

// Only the path decides whether a candidate is taken; the family serves the verbose log.
struct FontCandidate {
    const char *path;
    const char *family;
};

// The system's own default font (fonts-dejavu-core), then well-known font files
// of other installations.
const FontCandidate systemFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans:style=Bold"},
    {"/usr/share/fonts/truetype/uralic/gothub__.ttf", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/truetype/uralic/gothub__.ttf", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/truetype/uralic/gothu___.ttf", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/TTF/uralic/GOTHUB__.TTF", "Gothic Uralic:style=Bold"},
    {"/usr/share/fonts/TTF/uralic/GOTHU___.TTF", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/truetype/uralic/gothub__.ttf", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/truetype/uralic/gothu___.ttf", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/TTF/uralic/GOTHUB__.TTF", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/TTF/uralic/GOTHU___.TTF", "Gothic Uralic:style=Regular"},
    {"/usr/share/fonts/truetype/linux-libertine/LinLibertine_Re.ttf", "Linux Libertine O:style=Regular"},
    {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", "FreeSerif"},
    {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", "FreeSans"},
    {"/usr/share/fonts/truetype/freefont/FreeMono.ttf", "FreeMono"},
    {"/usr/share/fonts/truetype/LinBiolinum_RB.otf", "Bold"},
    {"/usr/share/fonts/truetype/FreeSerif.ttf", "FreeSerif"},
    {"/usr/share/fonts/truetype/FreeSans.ttf", "FreeSans"},
    {"/usr/share/fonts/truetype/FreeMono.ttf", "FreeMono"},
    {"/usr/share/fonts/freefont-ttf/FreeSerif.ttf", "FreeSerif"},
    {"/usr/share/fonts/freefont-ttf/FreeSans.ttf", "FreeSans"},
    {"/usr/share/fonts/freefont-ttf/FreeMono.ttf", "FreeMono"},
#ifdef _WIN32
    {"c:\\windows\\fonts\\verdana.ttf", ""},
    {"c:\\windows\\fonts\\tahoma.ttf", ""},
    {"c:\\windows\\fonts\\arial.ttf", ""},
    {"\\windows\\fonts\\arial.ttf", ""},
#endif
};

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

void logError(const char *function, int line, const char *message) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", traceFileName(__FILE__),
                                 function, line, message);
    }
}

// An unset variable and an empty one give the same result, so callers need only test for empty
// text.
std::string environmentText(const char *name) {
    const char *value = std::getenv(name);
    if (value == nullptr) return std::string();
    std::string text(value);
    if (text.size() > maxEnvironmentText) text.resize(maxEnvironmentText);
    return text;
}

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The search state: the first readable candidate is kept, every candidate is
// logged in verbose mode.
class FontSearch {
public:
    // The order of the calls is the order of priority, since a later candidate cannot replace a
    // chosen one. An empty path is never chosen, so a family without a file only adds lines to the
    // log.
    void consider(const std::string &path, const std::string &family) {
        if (chosen.empty() && !path.empty() && isFileReadable(path)) {
            chosen = path;
            if (verbose()) std::printf("#1 candidate font file exists [%s]\n", path.c_str());
        }
        if (verbose()) std::printf("#1 Searching for font file [%s] result [%s]\n", path.c_str(), chosenText());
        if (chosen.empty() && !family.empty() && verbose()) {
            std::printf("#2 Searching for font [%s] family [%s]\n", "null", family.c_str());
            std::printf("******************* NO FONT CONFIG ENABLED!\n");
            std::printf("#2 Searching for font family [%s] result [%s]\n", family.c_str(), chosenText());
        }
    }
    const std::string &result() const { return chosen; }
    // The pointer belongs to the chosen string and is valid only until that string changes; "null"
    // keeps printf from getting a null pointer.
    const char *chosenText() const { return chosen.empty() ? "null" : chosen.c_str(); }

private:
    std::string chosen;
};

// TALVOR_FONT comes from the environment or a language file, so it may name a
// single file only: it is looked for in the custom and the data font folders,
// and anything with a folder part or ".." is passed over.
void considerFontOverride(FontSearch &search) {
    const std::string fontName = environmentText("TALVOR_FONT");
    const std::string family = environmentText("TALVOR_FONT_FAMILY");
    if (fontName.empty() && family.empty()) return;
    // The test comes before the name is joined to any folder. A refused name is replaced by an
    // empty path, so the family is still logged but no file can be chosen from it.
    if (!fontName.empty() && !Shared::Util::isSafePathComponent(fontName)) {
        if (verbose()) std::printf("Font override [%s] is not a single file name: passed over\n", fontName.c_str());
        search.consider(std::string(), family);
        return;
    }
    // The custom folder is offered first, so its file wins over one of the same name in the data
    // folder.
    if (!fontName.empty() && !Font::customPath.empty()) {
        search.consider(forwardSlashes(Font::customPath + "/" + fontName), family);
    }
    // When only the family is set, the path must stay empty: joining an empty name would offer the
    // font folder itself as a candidate.
    search.consider(fontName.empty() ? std::string() : forwardSlashes(Font::dataPath + dataFontFolder + fontName),
                    family);
}

}  // namespace

// Both arguments may be null, which counts as empty. The result is empty when no candidate is
// readable, so callers must test for that.
std::string findFont(const char *requestedFile, const char *requestedFamily) {
    FontSearch search;
    const std::string file = requestedFile != nullptr ? requestedFile : "";
    const std::string family = requestedFamily != nullptr ? requestedFamily : "";
    if (!file.empty() || !family.empty()) {
        search.consider(forwardSlashes(file), family);
    }
    considerFontOverride(search);
    // With a custom path set, the built-in font is looked for only there; if it is missing, the
    // search goes on to the system fonts and not to the data folder.
    const std::string builtIn = Font::customPath.empty() ? Font::dataPath + dataFontFolder + builtInFontFile
                                                         : Font::customPath + "/" + builtInFontFile;
    search.consider(forwardSlashes(builtIn), builtInFontFamily);
    for (const FontCandidate &candidate : systemFonts) {
        search.consider(candidate.path, candidate.family);
    }
    if (verbose()) std::printf("Final selection of font file is [%s]\n", search.chosenText());
    return search.result();
}

Font::Font(int textType) {
    refuseInHeadlessMode();
    type = fontTypeName;
    // Without a handler the font is a legacy one, and the size and type methods work on the plain
    // members.
    if (forceLegacyFonts) return;
    try {
        // The handler class takes these settings from statics, so they are set before the
        // constructor runs.
        Gl::TextFTGL::faceResolution = faceResolution;
        Gl::TextFTGL::langHeightText = langHeightText;
        textHandler = new Gl::TextFTGL(textType);
        metrics.setTextHandler(textHandler);
    } catch (const std::exception &e) {
        // The failure is logged and not passed on, so the caller still gets a Font, one that works
        // as a legacy font.
        logError("Shared::Graphics::Font::Font", __LINE__, e.what());
    }
}

Font::~Font() { dropTextHandler(); }

// The metrics object must be told as well, or it would keep a pointer to the deleted handler.
// Deleting null does nothing, so the destructor may call this after setType already has.
void Font::dropTextHandler() {
    delete textHandler;
    textHandler = nullptr;
    metrics.setTextHandler(nullptr);
}

// The size lives in one place at a time, the handler if there is one and the member if not;
// setSize makes the same choice.
int Font::getSize() const { return textHandler != nullptr ? textHandler->GetFaceSize() : size; }

void Font::setSize(int newSize) {
    if (textHandler != nullptr) {
        textHandler->SetFaceSize(newSize);
    } else {
        size = newSize;
    }
}

void Font::setType(const std::string &legacyName, const std::string &fontName, const std::string &fontFamilyName) {
    if (textHandler != nullptr) {
        try {
            type = fontName;
            // The current face size is passed in again, so a change of font keeps the size.
            textHandler->init(fontName, fontFamilyName, textHandler->GetFaceSize());
            metrics.setTextHandler(textHandler);
            return;
        } catch (const std::exception &e) {
            logError("Shared::Graphics::Font::setType", __LINE__, e.what());
            // There is no return here: control runs on to the last assignment, which replaces the
            // fontName stored before init failed. From then on the font stays a legacy one, as
            // setType makes no new handler.
            dropTextHandler();
        }
    }
    // A legacy font, from the start or since its back end failed: the system
    // font name is its type.
    type = legacyName;
}

}}  // namespace Shared::Graphics
