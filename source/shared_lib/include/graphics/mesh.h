#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_factory.h"
#include "graphics/interpolation_data.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

class Texture2D;
class TextureConversions;
class TextureManager;
class Z3mByteCursor;
class Z3mFileWriter;

// Full path of each file read → (loader that asked, path as the content wrote it).
using LoadedFileList = GraphicsFactory::LoadedFiles;

// What a mesh reader needs besides the bytes: where the model lies, where its
// textures are made, and whom to tell which files were read.
struct MeshLoadSettings {
    // The model file's folder, ending in a separator (empty for the current one).
    std::string folder;
    // Null: texture names are read but no texture is loaded.
    TextureManager *textureManager = nullptr;
    bool deletePixMapAfterLoad = false;
    LoadedFileList *loadedFileList = nullptr;
    std::string sourceLoader;
    // The model's path, for messages.
    std::string modelFile;
    // Further folders a texture name may be found under, after the model's own.
    std::vector<std::string> dataRoots;
};

// What one model save shares between its meshes.
struct MeshSaveState {
    // Empty: textures keep their files; else "tga", "bmp", "jpg" or "png".
    std::string textureFormat;
    bool keepSmallest = false;
    TextureManager *textureManager = nullptr;
    // The target file and its folder (absolute, normalised, ending in '/');
    // textures are converted only when they lie in that folder.
    std::string modelFile;
    std::string modelFolder;
    void setModelFile(const std::string &path);
    // Files to delete once the model file is complete, with the number of
    // requests for each.
    std::map<std::string, int> filesToDelete;
    // The conversions of the run this save belongs to (never null during a
    // save), so that a texture shared by several meshes or models is
    // converted once.
    TextureConversions *conversions = nullptr;
    // Texture files the saved model names; never deleted.
    std::set<std::string> referencedFiles;
};

// The raw storage of a mesh's vertex data, plain values only (made by
// meshArray in mesh.cpp): a load fills the arrays from the file at once, so
// they are not constructed first.
struct MeshArrayDeleter {
    void operator()(void *storage) const { ::operator delete[](storage); }
};
template <typename T>
using MeshArray = std::unique_ptr<T[], MeshArrayDeleter>;

// One part of a model: key-frame positions and normals, one set of texture
// coordinates, a triangle list, material values and up to five textures.
// Lives in its model's array. Owns its arrays, its interpolation data and the
// textures it made itself.
class Mesh {
public:
    static constexpr int textureSlotCount = 5;
    // Components each slot's image is loaded with (-1: the loader's default).
    static const int slotChannelCounts[textureSlotCount];
    // Tried in this order when a texture file is missing.
    static const std::vector<std::string> alternateTextureExtensions;

    Mesh();
    ~Mesh();
    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;

    // Allocates the arrays for the counts set (zero-filled).
    void initMemory();

    // Read one mesh at the cursor. Counts are checked against the bytes left
    // before anything is allocated; a damaged mesh raises talvor_runtime_error.
    void loadV2(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings);
    void loadV3(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings);
    void loadV4(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings);
    // Writes the mesh as version 4, converting its textures first when a
    // format is asked for. Raises talvor_runtime_error on any failure.
    void save(uint32_t meshIndex, Z3mFileWriter &out, MeshSaveState &state);

    // The texture for a file: one the manager already has under that path
    // (shared, not owned), else a new one loaded from the file or from the
    // first existing alternative extension (owned). Null, logged as an error,
    // when no file exists.
    Texture2D *loadMeshTexture(uint32_t meshIndex, int textureIndex, TextureManager *manager,
                               const std::string &textureFile, int channelCount, bool deletePixMapAfterLoad,
                               LoadedFileList *loadedFileList, const std::string &sourceLoader,
                               const std::string &modelFile);
    // The first existing variant of the file with another of the extensions
    // (only the last extension is replaced), else the name unchanged.
    static std::string findAlternateTextureFile(const std::vector<std::string> &extensions,
                                                const std::string &textureFile);

    void buildInterpolationData();
    // Per-vertex tangents from frame 0 for normal mapping. Degenerate triangles
    // add nothing, and a vertex left without a direction gets (1, 0, 0), so no
    // component is ever non-finite.
    void computeTangents();
    // Copies everything into destination (arrays duplicated). The interpolation
    // data is never shared: unless ignored, the destination gets its own.
    void copyInto(Mesh &destination, bool ignoreInterpolationData, bool destinationOwnsTextures);
    // Appends another mesh of the same frame count: its vertices and normals
    // after this mesh's, frame by frame, its texture coordinates, and its
    // indices shifted by this mesh's vertex count.
    void appendMesh(const Mesh &other);
    // The material text that decides which meshes of a model are joined.
    std::string joinKey() const;

    // Moves the arrays of a single-frame mesh into GL buffer objects (when the
    // driver has them) and frees the CPU copies.
    void buildVertexBuffers();
    // Releases buffers, arrays, interpolation data and the owned textures.
    void end();

    Texture2D *getTexture(int slot) const { return textures[slot]; }
    void setTexture(int slot, Texture2D *texture) { textures[slot] = texture; }
    bool isTextureOwned(int slot) const { return texturesOwned[slot]; }
    const std::string &getTexturePath(int slot) const { return texturePaths[slot]; }
    const std::string &getName() const { return name; }
    uint32_t getFrameCount() const { return frameCount; }
    uint32_t getVertexCount() const { return vertexCount; }
    uint32_t getIndexCount() const { return indexCount; }
    uint32_t getTexCoordFrameCount() const { return texCoordFrameCount; }
    const Vec3f *getVertices() const { return vertices.get(); }
    Vec3f *getVertices() { return vertices.get(); }
    const Vec3f *getNormals() const { return normals.get(); }
    Vec3f *getNormals() { return normals.get(); }
    const Vec2f *getTexCoords() const { return texCoords.get(); }
    Vec2f *getTexCoords() { return texCoords.get(); }
    const Vec3f *getTangents() const { return tangents.get(); }
    const uint32_t *getIndices() const { return indices.get(); }
    uint32_t *getIndices() { return indices.get(); }
    const Vec3f &getDiffuseColor() const { return diffuseColor; }
    const Vec3f &getSpecularColor() const { return specularColor; }
    float getSpecularPower() const { return specularPower; }
    float getOpacity() const { return opacity; }
    bool getTwoSided() const { return twoSided; }
    bool getCustomColor() const { return customColor; }
    bool getNoSelect() const { return noSelect; }
    bool getGlow() const { return glow; }
    uint32_t getTextureFlags() const { return textureFlags; }
    const InterpolationData *getInterpolationData() const { return interpolationData.get(); }
    InterpolationData *getInterpolationData() { return interpolationData.get(); }
    TextureManager *getTextureManager() const { return textureManager; }
    bool getHasBuiltVBOs() const { return hasBuiltVBOs; }
    uint32_t getVboVertices() const { return vboVertices; }
    uint32_t getVboTexCoords() const { return vboTexCoords; }
    uint32_t getVboNormals() const { return vboNormals; }
    uint32_t getVboIndexes() const { return vboIndexes; }

    // For code that builds meshes in memory (tests, tools): the counts take
    // effect with the next initMemory.
    void setName(const std::string &value) { name = value; }
    void setCounts(uint32_t frames, uint32_t vertices, uint32_t indices);
    void setMaterial(const Vec3f &diffuse, const Vec3f &specular, float power, float alpha);
    void setFlags(bool isTwoSided, bool isCustomColor, bool isNoSelect, bool isGlow);
    void setTextureFlags(uint32_t flags) { textureFlags = flags; }

private:
    // The manager's texture for the file, or a new one loaded from it (or from
    // an alternative extension); null when no file exists. The missing-file
    // message is the caller's.
    Texture2D *findOrLoadTexture(int textureIndex, TextureManager *manager, const std::string &textureFile,
                                 int channelCount, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                                 const std::string &sourceLoader, const std::string &modelFile);
    // Path of a texture a file names, below the model's folder or a data root;
    // empty when the name is empty or could leave them ("..", absolute).
    static std::string resolveTextureName(const MeshLoadSettings &settings, const std::string &name);
    void loadV4Textures(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings);
    // The diffuse texture (when the mesh has one) and the arrays of a version-2
    // or version-3 mesh.
    void readOldTexturedArrays(uint32_t meshIndex, Z3mByteCursor &in, const MeshLoadSettings &settings, int version,
                               uint32_t properties, const std::string &texName, uint32_t texCoordSets,
                               uint32_t colorFrameCount);
    // The diffuse texture of a version-2 or version-3 mesh.
    void loadOldDiffuseTexture(uint32_t meshIndex, int version, uint32_t properties,
                               const MeshLoadSettings &settings);
    // The arrays after the header: vertices, normals, texCoordSets sets of
    // texture coordinates, colorFrameCount colour frames (versions 2 and 3) and
    // the indices.
    // The arrays for the counts set, their values left unset.
    void allocateArrays();
    void readArrays(uint32_t meshIndex, Z3mByteCursor &in, uint32_t texCoordSets, uint32_t colorFrameCount);
    void checkIndices(uint32_t meshIndex) const;
    void convertTexture(uint32_t meshIndex, int slot, MeshSaveState &state);
    void writeTextureName(uint32_t meshIndex, int slot, Z3mFileWriter &out, MeshSaveState &state);
    void writeArrays(Z3mFileWriter &out) const;
    void releaseOwnedTextures();
    void logMissingTexture(uint32_t meshIndex, int textureIndex, const std::string &textureFile,
                           const std::string &modelFile) const;

    Texture2D *textures[textureSlotCount];
    bool texturesOwned[textureSlotCount];
    std::string texturePaths[textureSlotCount];
    std::string name;
    uint32_t frameCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t texCoordFrameCount;
    MeshArray<Vec3f> vertices;
    MeshArray<Vec3f> normals;
    MeshArray<Vec2f> texCoords;
    MeshArray<Vec3f> tangents;
    MeshArray<uint32_t> indices;
    Vec3f diffuseColor;
    Vec3f specularColor;
    float specularPower;
    float opacity;
    bool twoSided;
    bool customColor;
    bool noSelect;
    bool glow;
    uint32_t textureFlags;
    std::unique_ptr<InterpolationData> interpolationData;
    TextureManager *textureManager;
    bool hasBuiltVBOs;
    uint32_t vboVertices;
    uint32_t vboTexCoords;
    uint32_t vboNormals;
    uint32_t vboIndexes;
};

}}  // namespace Shared::Graphics
