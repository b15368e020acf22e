#pragma once

#include <string>

#include "graphics/font_metrics.h"
#include "graphics/font_settings.h"

namespace Shared { namespace Graphics {

class Text;

// A named display font of one size. Normally a TrueType back end (Text) measures
// and draws it; when none can be made, or legacy fonts are forced, it is a
// legacy font whose OpenGL kind builds one display list per character code at
// init. The process-wide font settings are the inherited FontSettings members
// (Font::charCount, Font::scaleFontValue, ...). Not to be made in a headless
// server. Main thread only.
class Font : public FontSettings {
public:
    // Text types of the back end.
    static constexpr int textType2D = 0;
    static constexpr int textType3D = 1;

    // The data folder: the built-in fonts are looked for under its
    // "data/core/fonts/". Set by start-up; empty at first.
    static std::string dataPath;
    // The custom fonts folder ("--font-path"), looked in first when not empty.
    static std::string customPath;

    // Raises talvor_runtime_error in a headless server. A back end that cannot be
    // made is logged (debug type error) and leaves the font in legacy mode.
    explicit Font(int textType);
    virtual ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    virtual void init() = 0;
    virtual void end() = 0;

    // The back end's face size, or the legacy size.
    int getSize() const;
    void setSize(int size);
    void setWidth(int weight) { width = weight; }
    int getWidth() const { return width; }
    // With a back end: loads fontName (or fontFamilyName) at the current size and
    // takes fontName as the type; a failure is logged and the font turns legacy
    // for good. Without a back end the legacy name becomes the type.
    void setType(const std::string &legacyName, const std::string &fontName, const std::string &fontFamilyName);
    const std::string &getType() const { return type; }

    bool isInited() const { return inited; }
    FontMetrics *getMetrics() { return &metrics; }
    const FontMetrics *getMetrics() const { return &metrics; }
    // Null in legacy mode.
    Text *getTextHandler() const { return textHandler; }

    void setFontUniqueId(const std::string &id) { fontUniqueId = id; }
    const std::string &getFontUniqueId() const { return fontUniqueId; }

protected:
    void dropTextHandler();

    std::string type;
    int width = 400;
    bool inited = false;
    int size = 10;
    FontMetrics metrics;
    Text *textHandler = nullptr;
    std::string fontUniqueId;
};

// The TrueType file to load: the requested file, then the TALVOR_FONT override
// (a single file name, looked up in the custom and the data font folders), then
// the data folder's built-in font, the system's default font and a fixed list of
// well-known font files. The first readable candidate wins; empty when none is.
// Families are never resolved (there is no font catalogue); they only show in
// the verbose log.
std::string findFont(const char *requestedFile = nullptr, const char *requestedFamily = nullptr);

}}  // namespace Shared::Graphics
