#pragma once

#include <string>

namespace Shared { namespace Graphics {

// The TrueType text back end of a font, as the font and the text renderers see
// it: sizing, drawing at the current raster position or model-view origin, and
// measuring. Texts are zero-terminated bytes (UTF-8 in multibyte languages) or
// wide texts; a length of -1 means the whole text. Sizes and advances are in
// pixels at the face resolution. This base does nothing and measures 0, so a
// stand-in back end need only override what it serves.
class Text {
public:
    // 0: two-dimensional (drawn at the raster position), 1: three-dimensional.
    explicit Text(int type) : type(type) {}
    virtual ~Text() = default;
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;

    // Loads the font file found for the name or family, at the face size.
    virtual void init(const std::string & /*fontName*/, const std::string & /*fontFamilyName*/, int /*faceSize*/) {}
    virtual void SetFaceSize(int /*size*/) {}
    virtual int GetFaceSize() { return 0; }

    virtual void Render(const wchar_t * /*text*/, int /*length*/ = -1) {}
    virtual void Render(const char * /*text*/, int /*length*/ = -1) {}
    virtual float Advance(const wchar_t * /*text*/, int /*length*/ = -1) { return 0.0f; }
    virtual float Advance(const char * /*text*/, int /*length*/ = -1) { return 0.0f; }
    virtual float LineHeight(const wchar_t * /*text*/, int /*length*/ = -1) { return 0.0f; }
    virtual float LineHeight(const char * /*text*/, int /*length*/ = -1) { return 0.0f; }

    int getType() const { return type; }

protected:
    int type;
};

}}  // namespace Shared::Graphics
