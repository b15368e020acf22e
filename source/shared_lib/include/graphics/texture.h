#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace Graphics {

// The CPU side of a texture: the image that is to become a GPU texture (held
// by the kinds as a pixmap), how it is to be uploaded, and whether the GPU copy
// exists. The back end's kinds implement init and end. Not to be made in a
// headless server (the constructor refuses).
class Texture {
public:
    // The numbers are stored in saved state and mapped by the back end.
    enum WrapMode { repeat = 0, clamp = 1, clampToEdge = 2 };
    enum FilterType { bilinear = 0, trilinear = 1 };
    // automatic: chosen from the pixmap's component count.
    enum Format { automatic = 0, alpha = 1, luminance = 2, rgb = 3, rgba = 4 };

    // Whether the back end may upload into compressed formats; set once at
    // start-up from the settings.
    static bool useTextureCompression;

    Texture();
    virtual ~Texture() = default;
    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;

    // Builds the GPU texture unless it exists.
    virtual void init(FilterType filter = bilinear, int maxAnisotropy = 1) = 0;
    // Releases the GPU texture, and the pixels when asked; nothing when there
    // is no GPU texture.
    virtual void end(bool deletePixelBuffer = true) = 0;

    // The pixmap's path when it has one, otherwise the path given to the last load.
    virtual std::string getPath() const = 0;
    // Frees the CPU pixels; the GPU copy stays.
    virtual void deletePixels() = 0;
    virtual uint64_t getPixelByteCount() const = 0;
    // Forgets the GPU texture without touching it (its context is gone), so the
    // next init builds a new one.
    virtual void markUninitialised() { initialised = false; }
    virtual void setCompressionDisabled(bool disabled) { compressionDisabled = disabled; }
    virtual bool isCompressionDisabled() const { return compressionDisabled; }
    // The sum of the pixmap's checksum.
    virtual uint32_t getCRC() const = 0;

    bool getMipmap() const { return mipmap; }
    WrapMode getWrapMode() const { return static_cast<WrapMode>(wrap); }
    bool getUploadPixels() const { return uploadPixels; }
    Format getFormat() const { return static_cast<Format>(format); }
    bool getInitialised() const { return initialised; }
    int getTextureSystemId() const { return textureSystemId; }

    void setMipmap(bool value) { mipmap = value; }
    void setWrapMode(WrapMode value) { wrap = value; }
    // false: the GPU storage is made without data (render targets).
    void setUploadPixels(bool value) { uploadPixels = value; }
    void setFormat(Format value) { format = value; }
    // The path getPath falls back on while the pixmap has none.
    void setPath(const std::string &value) { path = value; }
    void setTextureSystemId(int value) { textureSystemId = value; }

protected:
    std::string path;
    bool mipmap = true;
    int wrap = repeat;
    bool uploadPixels = true;
    int format = automatic;
    bool initialised = false;
    bool compressionDisabled = false;
    // The shared core data's number for one of its own textures, 0 otherwise.
    int textureSystemId = 0;
};

}}  // namespace Shared::Graphics
