/*
 * Holds one mesh of a model: reads it from three file versions, derives data from it, and writes
 * it back in the version-4 layout. Each loader decodes a header, fixes counts and texture flags,
 * then hands over to a shared array reader that checks sizes before allocating. Texture flags
 * decide which names and coordinates follow in the file, for reading and saving alike. Ownership
 * flags per slot decide which textures are released at the end. Uploading to GL buffers drops the
 * arrays in memory, so saving has to come before it.
 */
#include "graphics/mesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <type_traits>

#include "graphics/content_path.h"
#include "graphics/gl/opengl.h"
#include "graphics/graphics_error.h"
#include "graphics/texture2d.h"
#include "graphics/texture_conversions.h"
#include "graphics/texture_manager.h"
#include "graphics/z3m_byte_cursor.h"
#include "graphics/z3m_file_writer.h"
#include "graphics/z3m_format.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/trace.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::traceFileName;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::getFileExtension;
using Shared::PlatformCommon::getFileSizeBytes;
using Shared::PlatformCommon::isFileReadable;
using Shared::Util::SystemFlags;
using Shared::Util::toLowerCase;

namespace Shared { namespace Graphics {

// Indexed by texture slot. A count of -1 leaves the pixmap's component count alone; any other
// value is set on the pixmap before the file is loaded.
const int Mesh::slotChannelCounts[Mesh::textureSlotCount] = {-1, 1, 3, 1, 1};
// Tried in this order; the first readable file wins.
const std::vector<std::string> Mesh::alternateTextureExtensions = {"png", "jpg", "tga", "bmp"};

namespace {

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

// Sums the sizes of a mesh's arrays in file order against the bytes left, so
// that nothing is allocated for data the file does not hold.
class ArrayBudget {
public:
    explicit ArrayBudget(uint64_t bytesLeft) : left(bytesLeft) {}

    bool take(uint64_t count, uint64_t elementSize) {
        // Dividing avoids the overflow that count * elementSize could cause. With 100 bytes left
        // and 12-byte elements, 100 / 12 is 8: a count of 8 passes and leaves 4 bytes, a count of
        // 9 is refused and leaves the budget as it was.
        if (count != 0 && count > left / elementSize) {
            return false;
        }
        left -= count * elementSize;
        return true;
    }

private:
    uint64_t left;
};

// The reasons a mesh is cut short, in words for the person who made the file:
// what ends early, and for arrays the counts that ask for more than is left.
[[noreturn]] void throwEndsInside(const char *part, uint32_t meshIndex) {
    throwGraphicsError(true, "The file ends inside the %s of mesh %u.", part, meshIndex);
}

[[noreturn]] void throwPastTheEnd(uint32_t meshIndex, const std::string &declared, uint64_t bytesLeft) {
    throwGraphicsError(true, "Mesh %u declares %s, more than the %llu bytes left in the file hold.", meshIndex,
                       declared.c_str(), static_cast<unsigned long long>(bytesLeft));
}

// The frame counts a version-2 or version-3 mesh must agree on.
template <typename Header>
void checkOldFrameCounts(int version, const Header &header, uint32_t meshIndex, const std::string &modelFile) {
    if (header.normalFrameCount != header.vertexFrameCount) {
        throwGraphicsError(false,
                           "Old v%d model: vertex frame count different from normal frame count [v = %u, n = %u] "
                           "meshIndex = %u modelFile [%s]",
                           version, header.vertexFrameCount, header.normalFrameCount, meshIndex, modelFile.c_str());
    }
    // loadV2 reads exactly one set of texture coordinates, so another count would shift everything
    // that follows in the file.
    if (version == 2 && header.texCoordFrameCount != 1) {
        throwGraphicsError(false,
                           "Old v2 model: texture coord frame count is not 1 [t = %u] meshIndex = %u modelFile [%s]",
                           header.texCoordFrameCount, meshIndex, modelFile.c_str());
    }
    // The old loaders set no material from the header. The first colour frame is where diffuse
    // colour and opacity come from, so at least one must exist.
    if (header.colorFrameCount == 0) {
        throwGraphicsError(false, "Old v%d model: no colour frame meshIndex = %u modelFile [%s]", version, meshIndex,
                           modelFile.c_str());
    }
}

// The vector arrays as the flat float arrays the file stores.
template <typename Vector>
float *asFloats(Vector *vectors) {
    // Callers count in floats, not vectors: three per position or normal, two per texture
    // coordinate.
    static_assert(sizeof(Vector) % sizeof(float) == 0, "vectors are packed floats");
    return reinterpret_cast<float *>(vectors);
}
template <typename Vector>
const float *asFloats(const Vector *vectors) {
    return reinterpret_cast<const float *>(vectors);
}

// Storage for count values, left unset. Every user fills it right away, and a
// pass of constructors first would cost a sweep over megabytes per model.
template <typename T>
MeshArray<T> meshArray(uint64_t count) {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "mesh arrays hold plain values");
    // Keeps the byte count below from wrapping, which would give a block far too small. Throwing
    // bad_alloc lets callers treat it like any failed allocation.
    if (count > std::numeric_limits<size_t>::max() / sizeof(T)) {
        throw std::bad_alloc();
    }
    // A count of 0 still gives a non-null pointer, so null keeps its own meaning: never allocated,
    // or released.
    return MeshArray<T>(static_cast<T *>(::operator new[](static_cast<size_t>(count) * sizeof(T))));
}

// count values of T, each made by its default constructor.
template <typename T>
MeshArray<T> defaultedMeshArray(uint64_t count) {
    MeshArray<T> array = meshArray<T>(count);
    std::fill(array.get(), array.get() + count, T());
    return array;
}

template <typename T>
MeshArray<T> copiedArray(const MeshArray<T> &source, uint64_t count) {
    // Null stays null, as for tangents of a mesh without a normal map or arrays already moved to
    // GL buffers.
    if (source == nullptr) {
        return nullptr;
    }
    MeshArray<T> copy = meshArray<T>(count);
    std::copy(source.get(), source.get() + count, copy.get());
    return copy;
}

// The frames of two meshes side by side: frame f of the result holds frame f of
// first, then frame f of second.
MeshArray<Vec3f> interleavedFrames(const Vec3f *first, uint32_t firstCount, const Vec3f *second,
                                        uint32_t secondCount, uint32_t frames) {
    // Summed in 64 bits, since two 32-bit counts can exceed 32 bits together.
    const uint64_t total = static_cast<uint64_t>(firstCount) + secondCount;
    MeshArray<Vec3f> joined = meshArray<Vec3f>(total * frames);
    // Without vertices the frame count is not backed by any data: no loop.
    if (total == 0) {
        return joined;
    }
    Vec3f *out = joined.get();
    // With 2 and 3 vertices over 2 frames, the result has 10 entries: 0-1 from first and 2-4 from
    // second for frame 0, then 5-6 and 7-9 for frame 1. The out pointer carries on from one copy
    // to the next.
    for (uint32_t f = 0; f < frames; ++f) {
        out = std::copy(first + static_cast<uint64_t>(f) * firstCount,
                        first + static_cast<uint64_t>(f + 1) * firstCount, out);
        out = std::copy(second + static_cast<uint64_t>(f) * secondCount,
                        second + static_cast<uint64_t>(f + 1) * secondCount, out);
    }
    return joined;
}

std::string twoDecimals(float value) { return Shared::Util::formatDouble(value, 2); }

// The folder of a file as an absolute, normalised text ending in '/'; empty
// when the system cannot tell.
std::string absoluteFolderOf(const std::string &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // weakly_canonical accepts a path whose last parts do not exist yet, so a model file about to
    // be written has a folder too. The error_code forms report failure without throwing.
    std::string folder = error ? "" : std::filesystem::weakly_canonical(absolute, error).parent_path().string();
    if (error || folder.empty()) {
        return "";
    }
    // A root folder already ends in a slash, so it must not get a second one.
    if (folder.back() != '/') {
        folder += "/";
    }
    return folder;
}

// Whether the file lies directly in the folder (as absoluteFolderOf gives it).
bool isInFolder(const std::string &file, const std::string &folder) {
    // An unknown folder matches nothing. Subfolders do not count either: a file in models/skins/
    // is not in models/.
    return !folder.empty() && absoluteFolderOf(file) == folder;
}

// Whether the image file reads back as exactly the picture.
bool holdsPicture(const std::string &file, const Pixmap2D &picture) {
    // Without pixels in memory nothing can be compared, and the existing file counts as a
    // different picture.
    if (picture.getPixels() == nullptr) {
        return false;
    }
    Pixmap2D found;
    // Asking for the picture's own component count makes the comparison like with like; otherwise
    // the file's count could differ although the image was written from this picture.
    found.initComponents(picture.getComponents());
    try {
        found.load(file);
    } catch (const std::exception &) {
        // An unreadable or damaged image is simply not this picture, and must not abort the save.
        return false;
    }
    return found.getW() == picture.getW() && found.getH() == picture.getH() &&
           found.getComponents() == picture.getComponents() && found.getPixels() != nullptr &&
           std::equal(picture.getPixels(), picture.getPixels() + picture.getPixelByteCount(), found.getPixels());
}

// The path with its last extension replaced (added when it has none).
std::string withExtension(const std::string &path, const std::string &extension) {
    const std::string current = getFileExtension(path);
    // The extra 1 removes the dot. For a/skin.tga and png, 10 - 3 - 1 keeps the 6 characters
    // a/skin, giving a/skin.png.
    const std::string stem = current.empty() ? path : path.substr(0, path.size() - current.size() - 1);
    return stem + "." + extension;
}

void savePixmapAs(const Pixmap2D &pixmap, const std::string &format, const std::string &file) {
    // Formats are matched exactly, so they must be in lower case and without a dot.
    if (format == "tga") {
        pixmap.saveTga(file);
    } else if (format == "bmp") {
        pixmap.saveBmp(file);
    } else if (format == "jpg") {
        pixmap.saveJpg(file);
    } else if (format == "png") {
        pixmap.savePng(file);
    } else {
        throwGraphicsError(true, "Unsupported texture format: [%s]", format.c_str());
    }
}

// The file the texture takes in the save's format, written beside it when
// there is none, and recorded in the run; the texture's own path when it keeps
// its file.
std::string convertedTextureFile(const Texture2D &texture, MeshSaveState &state) {
    const std::string path = texture.getPath();
    const std::string newFile = withExtension(path, state.textureFormat);
    if (Shared::PlatformCommon::fileExists(newFile)) {
        // A file of that name holding another picture is someone's data. One
        // holding this picture is an earlier run's conversion, kept beside its
        // original for a model that run left: this model takes it, and the
        // original goes once no model names it.
        if (state.keepSmallest || !holdsPicture(newFile, *texture.getPixmap())) {
            std::printf("Texture [%s] is not converted: [%s] exists\n", path.c_str(), newFile.c_str());
            return path;
        }
    } else {
        const int64_t originalSize = getFileSizeBytes(path);
        if (verbose()) {
            std::printf("Save, Convert from [%s] to [%s]\n", path.c_str(), newFile.c_str());
        }
        savePixmapAs(*texture.getPixmap(), state.textureFormat, newFile);
        const int64_t newSize = getFileSizeBytes(newFile);
        if (verbose()) {
            std::printf("Save, load new texture [%s] originalSize [%lld] newSize [%lld]\n", newFile.c_str(),
                        static_cast<long long>(originalSize), static_cast<long long>(newSize));
        }
        // The sizes can be compared only after the new file is written. If 40000 bytes became
        // 55000, the new file is marked for deletion and the original stays; equal sizes still
        // count as a conversion.
        if (state.keepSmallest && originalSize < newSize) {
            std::printf("Texture will not be converted, keeping smallest texture [%s]\n", path.c_str());
            state.filesToDelete[newFile] += 1;
            // Mapping the path to itself records the decision, so a later mesh with the same
            // texture neither writes nor compares again. convertTexture takes an unchanged path as
            // no conversion.
            state.conversions->recordConversion(path, path);
            return path;
        }
    }
    state.conversions->recordConversion(path, newFile);
    return newFile;
}

}  // namespace

Mesh::Mesh()
    : frameCount(0),
      vertexCount(0),
      indexCount(0),
      texCoordFrameCount(0),
      specularPower(0.0f),
      opacity(0.0f),
      twoSided(false),
      customColor(false),
      noSelect(false),
      glow(false),
      textureFlags(0),
      textureManager(nullptr),
      hasBuiltVBOs(false),
      vboVertices(0),
      vboTexCoords(0),
      vboNormals(0),
      vboIndexes(0) {
    // Empty, unowned slots let end() run on a mesh that was never loaded.
    for (int i = 0; i < textureSlotCount; ++i) {
        textures[i] = nullptr;
        texturesOwned[i] = false;
    }
}

Mesh::~Mesh() { end(); }

// For meshes filled in by code rather than from a file: allocateArrays leaves its storage unset,
// so every element gets a defined value here. The counts must be set beforehand.
void Mesh::initMemory() {
    allocateArrays();
    const uint64_t frameVertices = static_cast<uint64_t>(frameCount) * vertexCount;
    std::fill(vertices.get(), vertices.get() + frameVertices, Vec3f());
    std::fill(normals.get(), normals.get() + frameVertices, Vec3f());
    std::fill(texCoords.get(), texCoords.get() + vertexCount, Vec2f());
    std::fill(indices.get(), indices.get() + indexCount, 0u);
}

// Sizes come from the current counts, so setCounts goes first. The contents are left unset and the
// caller must fill them. Tangents are not made here but in computeTangents. An allocation failure
// leaves as a graphics error rather than bad_alloc.
void Mesh::allocateArrays() {
    try {
        const uint64_t frameVertices = static_cast<uint64_t>(frameCount) * vertexCount;
        vertices = meshArray<Vec3f>(frameVertices);
        normals = meshArray<Vec3f>(frameVertices);
        texCoords = meshArray<Vec2f>(vertexCount);
        indices = meshArray<uint32_t>(indexCount);
    } catch (const std::bad_alloc &error) {
        throwGraphicsError(true, "Error on line: %d size: %d msg: %s\n", __LINE__, static_cast<int>(vertexCount),
                           error.what());
    }
}

// Changes the numbers alone. Until the arrays are allocated again they do not match the counts,
// and loops over them would run wrong.
void Mesh::setCounts(uint32_t frames, uint32_t vertexTotal, uint32_t indexTotal) {
    frameCount = frames;
    vertexCount = vertexTotal;
    indexCount = indexTotal;
}

void Mesh::setMaterial(const Vec3f &diffuse, const Vec3f &specular, float power, float alpha) {
    diffuseColor = diffuse;
    specularColor = specular;
    specularPower = power;
    opacity = alpha;
}

void Mesh::setFlags(bool isTwoSided, bool isCustomColor, bool isNoSelect, bool isGlow) {
    twoSided = isTwoSided;
    customColor = isCustomColor;
    noSelect = isNoSelect;
    glow = isGlow;
}

// ---- Reading ----

void Mesh::loadV4(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings) {
    // Kept for the mesh's lifetime, as releaseOwnedTextures gives owned textures back through it.
    textureManager = settings.textureManager;
    const uint8_t *bytes = in.take(z3mMeshHeaderV4Size);
    if (bytes == nullptr) {
        throwEndsInside("header", meshIndex);
    }
    const Z3mMeshHeaderV4 header = decodeZ3mMeshHeaderV4(bytes);
    name = z3mFieldText(header.name, z3mNameSize);
    setCounts(header.frameCount, header.vertexCount, header.indexCount);
    // Not the number of sets in the file: version 4 has no such count, and the reader below
    // derives it from the texture flags.
    texCoordFrameCount = 0;
    setFlags((header.properties & z3mPropertyTwoSided) != 0, (header.properties & z3mPropertyCustomColor) != 0,
             (header.properties & z3mPropertyNoSelect) != 0, (header.properties & z3mPropertyGlow) != 0);
    setMaterial(Vec3f(header.diffuseColor[0], header.diffuseColor[1], header.diffuseColor[2]),
                Vec3f(header.specularColor[0], header.specularColor[1], header.specularColor[2]),
                header.specularPower, header.opacity);
    // The replacement lasts beyond drawing: a later save writes 1 to the header as well.
    if (opacity == 0.0f) {
        // Such meshes were exported by mistake; drawn at opacity 0 they vanish.
        opacity = 1.0f;
        if (verbose()) {
            std::printf("found a mesh with opacity=0 in header, using opacity=1 to see it now \n");
            std::printf("file: %s\n", settings.modelFile.c_str());
        }
    }
    // Bit i stands for texture slot i. It has to be set before the two readers below, which use it
    // to tell what the file contains.
    textureFlags = header.textures;
    if (verbose()) {
        std::printf("Load v4, this = %p Found meshHeader.textures = %u meshIndex = %u\n", static_cast<void *>(this),
                    header.textures, meshIndex);
    }
    // The names lie between header and arrays, so they must be consumed first for the cursor to
    // stand at the vertices.
    loadV4Textures(meshIndex, in, settings);
    // Any texture at all means one set of coordinates, shared by the slots. No colour frames are
    // read, since the version-4 header carries the material.
    readArrays(meshIndex, in, textureFlags != 0 ? 1 : 0, 0);
    // Tangents need the arrays just read, and are made only when the slot 2 texture really loaded,
    // not when it is merely named.
    if (textures[2] != nullptr) {
        computeTangents();
    }
}

void Mesh::loadV4Textures(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings) {
    for (int i = 0; i < textureSlotCount; ++i) {
        const uint32_t flag = 1u << i;
        // One name field is stored per set bit, with no gaps. Flags of 5 mean two fields, the
        // first for slot 0 and the second for slot 2.
        if ((textureFlags & flag) == 0) {
            continue;
        }
        // Taken even when no texture will be loaded, because skipping a field would make the
        // arrays start at the wrong byte.
        const uint8_t *bytes = in.take(z3mNameSize);
        if (bytes == nullptr) {
            throwEndsInside("texture names", meshIndex);
        }
        const std::string mapPath = z3mFieldText(reinterpret_cast<const char *>(bytes), z3mNameSize);
        if (verbose()) {
            std::printf("mapPath [%s] meshHeader.textures = %u flag = %u (meshHeader.textures & flag) = %u "
                        "meshIndex = %u i = %d\n",
                        mapPath.c_str(), textureFlags, flag, textureFlags & flag, meshIndex, i);
        }
        // Kept even when the file cannot be loaded, so that a save writes the
        // name back.
        texturePaths[i] = mapPath;
        // Without a manager the mesh still gets its names and geometry, just no texture objects.
        if (textureManager == nullptr) {
            continue;
        }
        std::string file = resolveTextureName(settings, mapPath);
        // The name is tried as written first, then in lower case: Skin.TGA, then skin.tga. If that
        // is not readable either, the lower-case path goes on to the loader, which tries other
        // extensions.
        if (!file.empty() && !isFileReadable(file)) {
            file = resolveTextureName(settings, toLowerCase(mapPath));
        }
        // An empty name also resolves to an empty path. Testing it first reports it as missing
        // rather than as lying outside the folder.
        if (mapPath.empty()) {
            logMissingTexture(meshIndex, i, mapPath, settings.modelFile);
            continue;
        }
        if (file.empty()) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] Error v4 model names a texture outside its folder [%s] "
                                     "meshIndex = %u textureIndex = %d modelFile [%s]\n",
                                     traceFileName(__FILE__), __FUNCTION__, __LINE__, mapPath.c_str(), meshIndex, i,
                                     settings.modelFile.c_str());
            continue;
        }
        textures[i] = loadMeshTexture(meshIndex, i, textureManager, file,
                                      slotChannelCounts[i], settings.deletePixMapAfterLoad, settings.loadedFileList,
                                      settings.sourceLoader, settings.modelFile);
    }
}

void Mesh::loadV3(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings) {
    textureManager = settings.textureManager;
    const uint8_t *bytes = in.take(z3mMeshHeaderV3Size);
    if (bytes == nullptr) {
        throwEndsInside("header", meshIndex);
    }
    const Z3mMeshHeaderV3 header = decodeZ3mMeshHeaderV3(bytes);
    // Comes before the counts are used: after it, one frame count serves both positions and
    // normals.
    checkOldFrameCounts(3, header, meshIndex, settings.modelFile);
    setCounts(header.vertexFrameCount, header.pointCount, header.indexCount);
    texCoordFrameCount = header.texCoordFrameCount;
    // Version 3 sets neither the no-select nor the glow flag.
    setFlags((header.properties & z3mV3PropertyTwoSided) != 0, (header.properties & z3mV3PropertyCustomColor) != 0,
             false, false);
    // The property bit is negative: set means no texture.
    const bool textured = (header.properties & z3mV3PropertyNoTexture) == 0;
    // Old meshes have at most a diffuse texture, so bit 0 is the only one used, and a later save
    // as version 4 writes a single name.
    textureFlags = textured ? 1 : 0;
    // Lower case from here on, also in what a save writes back if the texture does not load.
    const std::string texName = toLowerCase(z3mFieldText(header.texName, z3mNameSize));
    if (verbose()) {
        std::printf("Load v3, this = %p Found meshHeader.properties = %u, textureFlags = %u, texName [%s] "
                    "mtDiffuse = %d meshIndex = %u modelFile [%s]\n",
                    static_cast<void *>(this), header.properties, textureFlags, texName.c_str(), 0, meshIndex,
                    settings.modelFile.c_str());
    }
    readOldTexturedArrays(meshIndex, in, settings, 3, header.properties, texName, header.texCoordFrameCount,
                          header.colorFrameCount);
}

void Mesh::loadV2(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings) {
    textureManager = settings.textureManager;
    const uint8_t *bytes = in.take(z3mMeshHeaderV2Size);
    if (bytes == nullptr) {
        throwEndsInside("header", meshIndex);
    }
    const Z3mMeshHeaderV2 header = decodeZ3mMeshHeaderV2(bytes);
    checkOldFrameCounts(2, header, meshIndex, settings.modelFile);
    setCounts(header.vertexFrameCount, header.pointCount, header.indexCount);
    // Fixed at one, as checkOldFrameCounts has just refused any other value.
    texCoordFrameCount = 1;
    setFlags(false, false, false, false);
    const bool textured = header.hasTexture != 0;
    textureFlags = textured ? 1 : 0;
    const std::string texName = toLowerCase(z3mFieldText(header.texName, z3mNameSize));
    if (verbose()) {
        std::printf("Load v2, this = %p Found meshHeader.hasTexture = %d, texName [%s] mtDiffuse = %d meshIndex = %u "
                    "modelFile [%s]\n",
                    static_cast<void *>(this), header.hasTexture, texName.c_str(), 0, meshIndex,
                    settings.modelFile.c_str());
    }
    // Version 2 has no properties word, hence the 0; it would appear only in the version-3
    // message.
    readOldTexturedArrays(meshIndex, in, settings, 2, 0, texName, 1, header.colorFrameCount);
}

void Mesh::readOldTexturedArrays(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings, int version,
                                 uint32_t properties, const std::string &texName, uint32_t texCoordSets,
                                 uint32_t colorFrameCount) {
    const bool textured = textureFlags != 0;
    if (textured) {
        // Stored before loading, since loadOldDiffuseTexture takes the name from this slot. It
        // also keeps the name for a save when loading fails.
        texturePaths[0] = texName;
        loadOldDiffuseTexture(meshIndex, version, properties, settings);
    }
    // An untextured mesh has no coordinates in the file, whatever count its header gives, so zero
    // sets are asked for.
    readArrays(meshIndex, in, textured ? texCoordSets : 0, colorFrameCount);
}

void Mesh::loadOldDiffuseTexture(uint32_t meshIndex, int version, uint32_t properties,
                                 const MeshLoadSettings &settings) {
    if (textureManager == nullptr) {
        return;
    }
    const std::string file = resolveTextureName(settings, texturePaths[0]);
    if (verbose()) {
        std::printf("In [%s::%s Line: %d] v%d model texture [%s] meshIndex = %u modelFile [%s]\n",
                    traceFileName(__FILE__), __FUNCTION__, __LINE__, version, file.c_str(), meshIndex,
                    settings.modelFile.c_str());
    }
    if (!file.empty()) {
        // Goes to findOrLoadTexture directly rather than through loadMeshTexture, whose message
        // speaks of version 4. The -1 lets the file decide the component count.
        textures[0] = findOrLoadTexture(0, textureManager, file, -1, settings.deletePixMapAfterLoad,
                                        settings.loadedFileList, settings.sourceLoader, settings.modelFile);
    }
    if (textures[0] != nullptr) {
        return;
    }
    if (version == 3) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] Error v3 model is missing texture [%s] "
                                 "meshHeader.properties = %u meshIndex = %u modelFile [%s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, texturePaths[0].c_str(), properties,
                                 meshIndex, settings.modelFile.c_str());
    } else {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] Error v2 model is missing texture [%s] meshIndex = %u "
                                 "modelFile [%s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, texturePaths[0].c_str(), meshIndex,
                                 settings.modelFile.c_str());
    }
}

// Reads in file order: positions, normals, texture coordinates, colour frames, indices. All sizes
// are checked against the remaining bytes before anything is allocated, so a header with huge
// counts fails with a message instead of claiming memory.
void Mesh::readArrays(uint32_t meshIndex, Z3mByteCursor &in, uint32_t texCoordSets, uint32_t colorFrameCount) {
    // Widened before multiplying: 70000 frames of 70000 vertices is 4.9 billion, beyond 32 bits.
    const uint64_t frameVertices = static_cast<uint64_t>(frameCount) * vertexCount;
    const uint64_t texCoordValues = static_cast<uint64_t>(texCoordSets) * vertexCount;
    // Vertices without a frame have no positions; the writer would save a file
    // that no reader accepts.
    if (frameCount == 0 && vertexCount > 0) {
        throwGraphicsError(true, "Mesh %u holds %u vertices but no frame", meshIndex, vertexCount);
    }
    ArrayBudget budget(in.remaining());
    // The texture coordinates are allocated for every vertex even when the file
    // holds none, so the vertex count alone must be backed by the file too.
    if (!in.has(vertexCount, z3mVec2Size) || !budget.take(frameVertices, z3mVec3Size) ||
        !budget.take(frameVertices, z3mVec3Size) || !budget.take(texCoordValues, z3mVec2Size)) {
        throwPastTheEnd(meshIndex,
                        Shared::Util::countedNoun(frameCount, "frame", "frames") + " of " +
                            Shared::Util::countedNoun(vertexCount, "vertex", "vertices"),
                        in.remaining());
    }
    if (!budget.take(colorFrameCount, z3mColorFrameSize)) {
        throwEndsInside("colour", meshIndex);
    }
    if (!budget.take(indexCount, z3mIndexSize)) {
        throwPastTheEnd(meshIndex, Shared::Util::countedNoun(indexCount, "index", "indices"), in.remaining());
    }
    if (indexCount % 3 != 0) {
        throwGraphicsError(true, "Mesh %u holds %u indices, which is not a whole number of triangles", meshIndex,
                           indexCount);
    }
    allocateArrays();
    in.takeFloats(asFloats(vertices.get()), frameVertices * 3);
    in.takeFloats(asFloats(normals.get()), frameVertices * 3);
    // Older files may hold several sets; each is read over the one before, so the
    // last one stays.
    for (uint32_t set = 0; set < texCoordSets && vertexCount > 0; ++set) {
        in.takeFloats(asFloats(texCoords.get()), static_cast<uint64_t>(vertexCount) * 2);
    }
    // A file without texture coordinates gives zeros, as it always has.
    if (texCoordSets == 0) {
        std::fill(texCoords.get(), texCoords.get() + vertexCount, Vec2f());
    }
    // Just the first colour frame is used, and it replaces diffuse colour and opacity. The others
    // are skipped to bring the cursor to the indices: of 3 frames, 1 is read and 2 are passed
    // over. Inside this branch the subtraction cannot wrap.
    if (colorFrameCount > 0) {
        float colour[4];
        in.takeFloats(colour, 4);
        diffuseColor = Vec3f(colour[0], colour[1], colour[2]);
        opacity = colour[3];
        in.skip(static_cast<uint64_t>(colorFrameCount - 1) * z3mColorFrameSize);
    }
    in.takeU32s(indices.get(), indexCount);
    // Has to follow the read at once: computeTangents uses the indices to address the arrays
    // without a check of its own.
    checkIndices(meshIndex);
}

// Valid indices run from 0 to vertexCount - 1. A mesh with indices but no vertices therefore fails
// at position 0.
void Mesh::checkIndices(uint32_t meshIndex) const {
    for (uint32_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            throwGraphicsError(true, "Mesh %u index %u at position %u is not below its vertex count %u", meshIndex,
                               indices[i], i, vertexCount);
        }
    }
}

// ---- Textures ----

std::string Mesh::resolveTextureName(const MeshLoadSettings &settings, const std::string &textureName) {
    // An empty result means no usable path, whether the name was empty or resolveContentPath
    // refused it. Callers must test for it; other exception types pass through.
    if (textureName.empty()) {
        return "";
    }
    try {
        return resolveContentPath(settings.folder, textureName, settings.dataRoots);
    } catch (const Shared::Platform::talvor_runtime_error &) {
        return "";
    }
}

std::string Mesh::findAlternateTextureFile(const std::vector<std::string> &extensions,
                                           const std::string &textureFile) {
    const std::string current = getFileExtension(textureFile);
    for (const std::string &extension : extensions) {
        // The extension already tried is left out: for skin.tga the candidates are skin.png,
        // skin.jpg and skin.bmp.
        if (extension == current) {
            continue;
        }
        const std::string candidate = withExtension(textureFile, extension);
        if (isFileReadable(candidate)) {
            return candidate;
        }
    }
    // With no alternative found the original name comes back, so the caller has to check again
    // that the file is readable.
    return textureFile;
}

// Returns a texture the manager already has, or loads one, or gives null when no readable file is
// found. It also sets the slot's ownership flag, but leaves storing the pointer in the slot to the
// caller.
Texture2D *Mesh::findOrLoadTexture(int textureIndex, TextureManager *manager, const std::string &textureFile,
                                   int channelCount, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                                   const std::string &sourceLoader, const std::string &modelFile) {
    if (verbose()) {
        std::printf("In [%s] #1 load texture [%s] modelFile [%s]\n", __FUNCTION__, textureFile.c_str(),
                    modelFile.c_str());
    }
    if (Texture2D *shared = dynamic_cast<Texture2D *>(manager->getTexture(textureFile))) {
        // Another mesh made it: that mesh releases it.
        texturesOwned[textureIndex] = false;
        return shared;
    }
    std::string file = textureFile;
    if (!isFileReadable(file)) {
        file = findAlternateTextureFile(alternateTextureExtensions, file);
        if (verbose()) {
            std::printf("In [%s] #2 load texture [%s]\n", __FUNCTION__, file.c_str());
        }
    }
    if (!isFileReadable(file)) {
        return nullptr;
    }
    if (verbose()) {
        std::printf("In [%s] #3 load texture [%s] modelFile [%s]\n", __FUNCTION__, file.c_str(), modelFile.c_str());
    }
    Texture2D *texture = manager->newTexture2D();
    if (texture == nullptr) {
        return nullptr;
    }
    // Must precede load, so that the image is read into the wanted number of components.
    if (channelCount != -1) {
        texture->getPixmap()->initComponents(channelCount);
    }
    texture->load(file);
    if (loadedFileList != nullptr) {
        (*loadedFileList)[file].push_back(std::make_pair(sourceLoader, sourceLoader));
    }
    // This mesh made the texture, so its end() hands it back to the manager.
    texturesOwned[textureIndex] = true;
    manager->initTexture(texture);
    // Only after initTexture, so that the pixels are still present while the texture is
    // initialised. A texture treated this way has no picture left to convert in a save.
    if (deletePixMapAfterLoad) {
        texture->deletePixels();
    }
    return texture;
}

Texture2D *Mesh::loadMeshTexture(uint32_t meshIndex, int textureIndex, TextureManager *manager,
                                 const std::string &textureFile, int channelCount, bool deletePixMapAfterLoad,
                                 LoadedFileList *loadedFileList, const std::string &sourceLoader,
                                 const std::string &modelFile) {
    // The lookup sets the ownership flag; this wrapper adds the log entry for a texture that was
    // not found. It serves the version-4 loader and the conversion during a save.
    Texture2D *texture = findOrLoadTexture(textureIndex, manager, textureFile, channelCount, deletePixMapAfterLoad,
                                           loadedFileList, sourceLoader, modelFile);
    if (texture != nullptr) {
        return texture;
    }
    logMissingTexture(meshIndex, textureIndex, textureFile, modelFile);
    return nullptr;
}

void Mesh::logMissingTexture(uint32_t meshIndex, int textureIndex, const std::string &textureFile,
                             const std::string &modelFile) const {
    if (verbose()) {
        std::printf("In [%s] #3 cannot load texture [%s] modelFile [%s]\n", __FUNCTION__, textureFile.c_str(),
                    modelFile.c_str());
    }
    // Reported even when verbose output is off, unlike the line above. A missing texture does not
    // stop the load.
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d] Error v4 model is missing texture [%s] textureFlags = %u "
                             "meshIndex = %u textureIndex = %d modelFile [%s]\n",
                             traceFileName(__FILE__), __FUNCTION__, __LINE__, textureFile.c_str(), textureFlags,
                             meshIndex, textureIndex, modelFile.c_str());
}

// ---- Derived data ----

void Mesh::buildInterpolationData() {
    if (interpolationData != nullptr) {
        std::printf("**WARNING possible memory leak [Mesh::buildInterpolationData()]\n");
    }
    // Built from the mesh's current arrays, so they must be complete and still in memory. An
    // earlier object is replaced.
    interpolationData.reset(new InterpolationData(this));
}

void Mesh::computeTangents() {
    try {
        // Starts from zero because the loop below adds up the contributions of all triangles that
        // share a vertex.
        tangents = defaultedMeshArray<Vec3f>(vertexCount);
    } catch (const std::bad_alloc &error) {
        throwGraphicsError(true, "Error on line: %d size: %d msg: %s\n", __LINE__, static_cast<int>(vertexCount),
                           error.what());
    }
    // The bound stops before an incomplete triple, and also holds for an empty mesh, where 0 + 2 <
    // 0 is false.
    for (uint32_t triangle = 0; triangle + 2 < indexCount; triangle += 3) {
        for (uint32_t corner = 0; corner < 3; ++corner) {
            // Each corner in turn is the origin, with the other two following cyclically. For
            // corner 1, c is the triangle's second index, a its third and b its first.
            const uint32_t c = indices[triangle + corner];
            const uint32_t a = indices[triangle + (corner + 1) % 3];
            const uint32_t b = indices[triangle + (corner + 2) % 3];
            const float duA = texCoords[a].x - texCoords[c].x;
            const float dvA = texCoords[a].y - texCoords[c].y;
            const float duB = texCoords[b].x - texCoords[c].x;
            const float dvB = texCoords[b].y - texCoords[c].y;
            // With texture coordinates c (0,0), a (1,0) and b (0,1), the differences are duA 1,
            // dvA 0, duB 0, dvB 1 and the denominator is -1. The sum below then adds the edge from
            // c to a, the direction in which u grows.
            const float denominator = duB * dvA - duA * dvB;
            // A triangle whose texture coordinates have no area gives no direction.
            if (denominator == 0.0f || !std::isfinite(denominator)) {
                continue;
            }
            // The indices are below vertexCount, so these are positions of the first frame;
            // tangents are not kept per frame.
            tangents[c] += ((vertices[b] - vertices[c]) * dvA - (vertices[a] - vertices[c]) * dvB) / denominator;
        }
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        Vec3f &tangent = tangents[i];
        const float length =
            Shared::Util::streflopSqrtf(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z);
        const Vec3f unit = length > 0.0f ? tangent / length : Vec3f();
        const bool usable = length > 0.0f && std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z);
        // A vertex in no triangle, or whose contributions cancel out, has no length to divide by.
        // It gets the x axis, so that no zero or non-finite tangent remains. A sum of (3,0,4) has
        // length 5 and becomes (0.6,0,0.8).
        tangent = usable ? unit : Vec3f(1.0f, 0.0f, 0.0f);
    }
}

void Mesh::copyInto(Mesh &destination, bool ignoreInterpolationData, bool destinationOwnsTextures) {
    for (int i = 0; i < textureSlotCount; ++i) {
        destination.textures[i] = textures[i];
        destination.texturesOwned[i] = texturesOwned[i];
        // Moves the duty to release the textures: this mesh keeps its pointers but no longer hands
        // them back in end(). That is why the method cannot be const.
        if (destinationOwnsTextures) {
            texturesOwned[i] = false;
        }
    }
    if (&destination == this) {
        return;
    }
    for (int i = 0; i < textureSlotCount; ++i) {
        destination.texturePaths[i] = texturePaths[i];
    }
    destination.name = name;
    destination.setCounts(frameCount, vertexCount, indexCount);
    destination.texCoordFrameCount = texCoordFrameCount;
    destination.setMaterial(diffuseColor, specularColor, specularPower, opacity);
    destination.setFlags(twoSided, customColor, noSelect, glow);
    destination.textureFlags = textureFlags;
    destination.textureManager = textureManager;
    destination.hasBuiltVBOs = hasBuiltVBOs;
    destination.vboVertices = vboVertices;
    destination.vboTexCoords = vboTexCoords;
    destination.vboNormals = vboNormals;
    destination.vboIndexes = vboIndexes;
    const uint64_t frameVertices = static_cast<uint64_t>(frameCount) * vertexCount;
    // The arrays are duplicated, so later changes to one mesh do not show in the other. The frame
    // counts were copied above, but the sizes here come from the source.
    destination.vertices = copiedArray(vertices, frameVertices);
    destination.normals = copiedArray(normals, frameVertices);
    destination.texCoords = copiedArray(texCoords, vertexCount);
    destination.tangents = copiedArray(tangents, vertexCount);
    destination.indices = copiedArray(indices, indexCount);
    // Interpolation data is built for a particular mesh, so it is rebuilt for the destination
    // rather than copied. This comes after the arrays, from which it is made.
    destination.interpolationData.reset();
    if (!ignoreInterpolationData && interpolationData != nullptr) {
        destination.buildInterpolationData();
    }
}

// Adds the other mesh's geometry and keeps this mesh's name, material and textures. Both must have
// the same number of frames, since this mesh's count is applied to both; equal join keys ensure
// it. Both also need their arrays in memory.
void Mesh::appendMesh(const Mesh &other) {
    vertices = interleavedFrames(vertices.get(), vertexCount, other.vertices.get(), other.vertexCount, frameCount);
    normals = interleavedFrames(normals.get(), vertexCount, other.normals.get(), other.vertexCount, frameCount);
    // Every read mesh carries a texture-coordinate array, textured or not, so
    // the joined array always matches the joined vertex count.
    MeshArray<Vec2f> joinedTexCoords = meshArray<Vec2f>(static_cast<uint64_t>(vertexCount) + other.vertexCount);
    std::copy(other.texCoords.get(), other.texCoords.get() + other.vertexCount,
              std::copy(texCoords.get(), texCoords.get() + vertexCount, joinedTexCoords.get()));
    texCoords = std::move(joinedTexCoords);
    MeshArray<uint32_t> joinedIndices = meshArray<uint32_t>(static_cast<uint64_t>(indexCount) + other.indexCount);
    std::copy(indices.get(), indices.get() + indexCount, joinedIndices.get());
    for (uint32_t i = 0; i < other.indexCount; ++i) {
        // The other mesh's vertices now follow this mesh's own. If this one has 4 vertices, the
        // other's index 2 becomes 6.
        joinedIndices[indexCount + i] = other.indices[i] + vertexCount;
    }
    indices = std::move(joinedIndices);
    // The counts change last, because all the joins above rely on the old values as sizes and
    // offsets.
    vertexCount += other.vertexCount;
    indexCount += other.indexCount;
    // Tangents follow the joined geometry; they exist only for a normal map.
    tangents.reset();
    if (textures[2] != nullptr) {
        computeTangents();
    }
}

// Meshes with equal keys can be merged by appendMesh. The key covers textures, flags, frame count
// and material, but not the name or the vertex and index counts, which may differ between meshes
// that are joined.
std::string Mesh::joinKey() const {
    std::string key;
    for (int i = 0; i < textureSlotCount; ++i) {
        std::string slot = "none";
        // A loaded texture is identified by its path, one that did not load by its stored name, so
        // two meshes missing different textures do not look alike.
        if ((textureFlags & (1u << i)) != 0 && textures[i] != nullptr) {
            slot = textures[i]->getPath();
        } else if (!texturePaths[i].empty()) {
            slot = texturePaths[i];
        }
        key += slot + "_";
    }
    key += std::to_string(textureFlags) + "_" + std::to_string(frameCount) + "_" + std::to_string(twoSided) + "_" +
           std::to_string(customColor) + "_" + std::to_string(noSelect) + "_" + twoDecimals(opacity) + "_" +
           twoDecimals(glow ? 1.0f : 0.0f) + "_" + diffuseColor.getString() + "_" + specularColor.getString() + "_" +
           twoDecimals(specularPower);
    return key;
}

// ---- GL buffers and release ----

void Mesh::buildVertexBuffers() {
    if (hasBuiltVBOs || !Gl::isVBOSupported()) {
        return;
    }
    // Twelve bytes are three 4-byte floats; 2 frames of 100 vertices give 2400. All frames go into
    // one buffer. Below, a texture coordinate takes 8 bytes and an index 4.
    const GLsizeiptr frameBytes = static_cast<GLsizeiptr>(static_cast<uint64_t>(frameCount) * vertexCount * 12);
    auto upload = [](GLenum target, GLsizeiptr size, const void *data) {
        GLuint buffer = 0;
        glGenBuffersARB(1, &buffer);
        glBindBufferARB(target, buffer);
        glBufferDataARB(target, size, data, GL_STATIC_DRAW_ARB);
        // Unbinding matters: while a buffer stays bound, GL takes array pointers as offsets into
        // it.
        glBindBufferARB(target, 0);
        return static_cast<uint32_t>(buffer);
    };
    vboVertices = upload(GL_ARRAY_BUFFER_ARB, frameBytes, vertices.get());
    vboTexCoords = upload(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptr>(vertexCount) * 8, texCoords.get());
    vboNormals = upload(GL_ARRAY_BUFFER_ARB, frameBytes, normals.get());
    vboIndexes = upload(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptr>(indexCount) * 4, indices.get());
    // glBufferDataARB has copied the data, so the memory can go. The counts stay, and save uses
    // that mismatch to refuse such a mesh. Tangents are not uploaded and remain.
    vertices.reset();
    texCoords.reset();
    normals.reset();
    indices.reset();
    interpolationData.reset();
    hasBuiltVBOs = true;
}

// Brings the mesh back to holding no data. A repeated call, such as the destructor's after an
// explicit one, finds the pointers null and the buffer flag cleared.
void Mesh::end() {
    if (hasBuiltVBOs && Gl::isVBOSupported()) {
        const GLuint buffers[4] = {vboVertices, vboTexCoords, vboNormals, vboIndexes};
        glDeleteBuffersARB(4, buffers);
        hasBuiltVBOs = false;
    }
    vertices.reset();
    normals.reset();
    texCoords.reset();
    tangents.reset();
    indices.reset();
    interpolationData.reset();
    // Must come before the manager pointer is cleared, or the owned textures would never be handed
    // back.
    releaseOwnedTextures();
    textureManager = nullptr;
}

void Mesh::releaseOwnedTextures() {
    if (textureManager == nullptr) {
        return;
    }
    for (int i = 0; i < textureSlotCount; ++i) {
        // Textures made by another mesh are left alone, pointer included. Clearing the slot and
        // its flag keeps an owned one from being released twice.
        if (texturesOwned[i] && textures[i] != nullptr) {
            textureManager->endTexture(textures[i], false);
            textures[i] = nullptr;
            texturesOwned[i] = false;
        }
    }
}

// ---- Writing ----

void MeshSaveState::setModelFile(const std::string &path) {
    modelFile = path;
    // Worked out once per model, as convertTexture compares each texture's folder with it. If it
    // cannot be determined it is empty, and then no texture is converted.
    modelFolder = absoluteFolderOf(path);
}

// Writes header, texture names and arrays in the order loadV4 reads them, whichever version the
// mesh came from. It is not const, because converting a texture replaces the pointer in its slot.
void Mesh::save(uint32_t meshIndex, Z3mFileWriter &out, MeshSaveState &state) {
    // A mesh without any vertices may have no array and can still be saved.
    if (vertices == nullptr && static_cast<uint64_t>(frameCount) * vertexCount > 0) {
        throwGraphicsError(true, "Mesh %u cannot be saved: its data was moved to the graphics card", meshIndex);
    }
    Z3mMeshHeaderV4 header;
    // Bytes that no assignment below covers are then zero instead of leftover memory.
    std::memset(&header, 0, sizeof(header));
    // One character fewer than the field leaves room for a closing zero.
    setZ3mFieldText(header.name, z3mNameSize, name, z3mNameSize - 1);
    header.frameCount = frameCount;
    header.vertexCount = vertexCount;
    header.indexCount = indexCount;
    const float colours[6] = {diffuseColor.x, diffuseColor.y, diffuseColor.z,
                              specularColor.x, specularColor.y, specularColor.z};
    std::copy(colours, colours + 3, header.diffuseColor);
    std::copy(colours + 3, colours + 6, header.specularColor);
    header.specularPower = specularPower;
    header.opacity = opacity;
    header.properties = (customColor ? z3mPropertyCustomColor : 0) | (twoSided ? z3mPropertyTwoSided : 0) |
                        (noSelect ? z3mPropertyNoSelect : 0) | (glow ? z3mPropertyGlow : 0);
    // The flags go out unchanged, even for textures that failed to load. The loop below writes one
    // name per set bit, so the reader finds as many fields as the header announces.
    header.textures = textureFlags;
    uint8_t bytes[z3mMeshHeaderV4Size];
    encodeZ3mMeshHeaderV4(header, bytes);
    out.write(bytes, sizeof(bytes));
    if (verbose()) {
        std::printf("Save, this = %p, Found meshTextureCount = %d, meshHeader.textures = %u meshIndex = %u\n",
                    static_cast<void *>(this), textureSlotCount, header.textures, meshIndex);
    }
    for (int i = 0; i < textureSlotCount; ++i) {
        if ((textureFlags & (1u << i)) != 0) {
            writeTextureName(meshIndex, i, out, state);
        }
    }
    writeArrays(out);
}

void Mesh::writeTextureName(uint32_t meshIndex, int slot, Z3mFileWriter &out, MeshSaveState &state) {
    char field[z3mNameSize];
    // The field has a fixed size in the file and is written whole, so the part after the name must
    // be zero.
    std::memset(field, 0, sizeof(field));
    if (verbose()) {
        std::printf("Save, [%d] mesh texture ptr [%p]\n", slot, static_cast<void *>(textures[slot]));
    }
    if (textures[slot] != nullptr) {
        if (verbose()) {
            std::printf("Save, Found mesh texture [%s]\n", toLowerCase(textures[slot]->getPath()).c_str());
        }
        if (!state.textureFormat.empty()) {
            // Has to run before the path is read below: it may put another texture in the slot,
            // and that one's name belongs in the file.
            convertTexture(meshIndex, slot, state);
        }
        const std::string path = textures[slot]->getPath();
        const std::string file = extractFileNameFromPath(path);
        // Bounds the copy below. A name that fills the field exactly is accepted and then has no
        // closing zero. Being too long is an error here, since a shortened name would point to
        // another file.
        if (file.length() > z3mNameSize) {
            throwGraphicsError(true, "file.length() > mapPathSize, file.length() = %zu", file.length());
        }
        if (file.empty()) {
            throwGraphicsError(true, "file.length() == 0");
        }
        if (verbose()) {
            std::printf("Save, new texture file [%s]\n", file.c_str());
        }
        std::memcpy(field, file.data(), file.size());
        // The full path is recorded although the model stores just the bare file name.
        state.referencedFiles.insert(path);
    } else {
        // A texture that did not load (its file is absent here) keeps the
        // name the model stores for it.
        const std::string file = extractFileNameFromPath(texturePaths[slot]);
        // Cut to the field size rather than refused. An empty stored name leaves the field all
        // zero, which loadV4Textures reads back as an empty name.
        std::memcpy(field, file.data(), std::min(file.size(), sizeof(field)));
    }
    out.write(field, sizeof(field));
}

// Changes the slot only when everything succeeds. On each early return the texture stays as it
// was, and the caller writes its present name.
void Mesh::convertTexture(uint32_t meshIndex, int slot, MeshSaveState &state) {
    Texture2D *texture = textures[slot];
    const std::string path = texture->getPath();
    const std::string &format = state.textureFormat;
    // The path's extension is lowered but the format is not, so the state must give it in lower
    // case.
    if (toLowerCase(getFileExtension(path)) == format) {
        return;
    }
    // The converted file goes beside the original, the original is deleted
    // after the save and the model stores the bare file name, so only textures
    // in the saved model's own folder qualify; without a manager the converted
    // file could not be loaded back.
    if (state.textureManager == nullptr || !isInFolder(path, state.modelFolder)) {
        if (verbose()) {
            std::printf("Save, texture [%s] is not converted: it lies outside [%s]\n", path.c_str(),
                        state.modelFolder.c_str());
        }
        return;
    }
    // The same file may be used by several meshes. The first one converts it and the others take
    // the recorded result.
    const std::string *earlier = state.conversions->convertedFile(path);
    const std::string newFile = earlier != nullptr ? *earlier : convertedTextureFile(*texture, state);
    if (newFile == path) {
        return;
    }
    // The pixels are kept, and no entry is made in a loaded-file list. The call also sets the
    // slot's ownership flag for the new texture.
    Texture2D *converted = loadMeshTexture(meshIndex, slot, state.textureManager, newFile, slotChannelCounts[slot],
                                           false, nullptr, "", state.modelFile);
    if (converted == nullptr) {
        return;
    }
    // Counted only once the converted file has loaded; after a failure the model still names the
    // original, which must survive.
    state.filesToDelete[path] += 1;
    textures[slot] = converted;
}

void Mesh::writeArrays(Z3mFileWriter &out) const {
    const size_t frameVertices = static_cast<size_t>(static_cast<uint64_t>(frameCount) * vertexCount);
    out.writeFloats(asFloats(vertices.get()), frameVertices * 3);
    out.writeFloats(asFloats(normals.get()), frameVertices * 3);
    // The same test as in loadV4, which expects one set exactly when a flag is set. A mismatch
    // would make the reader take indices for coordinates. No colour frame is written, since the
    // header holds the material.
    if (textureFlags != 0) {
        out.writeFloats(asFloats(texCoords.get()), static_cast<size_t>(vertexCount) * 2);
    }
    out.writeU32s(indices.get(), indexCount);
}

}}  // namespace Shared::Graphics
