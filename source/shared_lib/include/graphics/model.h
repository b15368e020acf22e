#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/mesh.h"

namespace Shared { namespace Graphics {

class TextureConversions;
class TextureManager;

// A 3D model in memory: an array of meshes, read from a Z3M file (versions 2
// to 4) and written as version 4. The graphics back end derives its kind,
// which the graphics factory makes. Not to be made in a headless server.
class Model {
public:
    Model();
    virtual ~Model();
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // Called by the model manager when it initialises, and before it deletes
    // the model.
    virtual void init() = 0;
    virtual void end() = 0;

    // Reads the file by its extension ("z3m", any case). Records the path and
    // the source loader first; does nothing more in a headless server. Any
    // failure raises talvor_runtime_error naming the file.
    void load(const std::string &path, bool deletePixMapAfterLoad = false, LoadedFileList *loadedFileList = nullptr,
              std::string *sourceLoader = nullptr);
    void loadZ3m(const std::string &path, bool deletePixMapAfterLoad = false,
                 LoadedFileList *loadedFileList = nullptr, std::string *sourceLoader = nullptr);
    // Writes version 4 by the path's extension ("z3m", any case). textureFormat:
    // empty, or "tga", "bmp", "jpg" or "png" to convert the textures in the
    // model's folder; keepSmallest keeps an original that is smaller than its
    // conversion. The file at path is replaced only by a complete file. With
    // conversions, the saves of one run share their converted textures and
    // the originals are left to its removeUnnamedOriginals; without, an
    // original goes after the save unless another model beside it names it.
    void save(const std::string &path, const std::string &textureFormat = "", bool keepSmallest = false,
              TextureConversions *conversions = nullptr);
    void saveZ3m(const std::string &path, const std::string &textureFormat = "", bool keepSmallest = false,
                 TextureConversions *conversions = nullptr);

    // Blends every mesh for the animation time t in [0, 1]; nothing when t and
    // cycle are those of the previous call.
    void updateInterpolationData(float t, bool cycle);
    void updateInterpolationVertices(float t, bool cycle);

    // Merges meshes of equal material into one (run after every load).
    void joinMatchingMeshes();
    // Drops the CPU pixels of every mesh texture.
    void deletePixels();

    // For one frame: the sum over the meshes.
    uint32_t getTriangleCount() const;
    uint32_t getVertexCount() const;

    uint32_t getMeshCount() const { return meshCount; }
    const Mesh *getMesh(uint32_t index) const { return &meshes[index]; }
    Mesh *getMeshPtr(uint32_t index) { return &meshes[index]; }
    uint8_t getFileVersion() const { return fileVersion; }
    const std::string &getFileName() const { return fileName; }
    const std::string &getSourceLoader() const { return sourceLoader; }
    TextureManager *getTextureManager() const { return textureManager; }
    void setTextureManager(TextureManager *manager) { textureManager = manager; }

    // Replaces the meshes by count empty ones, for code that builds a model in
    // memory (tools, tests).
    Mesh *resetMeshes(uint32_t count);

    // Folders that texture names of every model are also looked for under,
    // after the model's own folder (the game's data roots). Set at start-up.
    static void setTextureDataRoots(const std::vector<std::string> &roots);
    static const std::vector<std::string> &getTextureDataRoots();

private:
    void readZ3m(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList);
    void writeZ3m(const std::string &temporaryPath, MeshSaveState &state);
    // One blend of every mesh, skipped when t and cycle are those of the last.
    void blendMeshes(float t, bool cycle, float &lastT, bool &lastCycle,
                     void (InterpolationData::*blend)(float, bool));

    TextureManager *textureManager;
    uint8_t fileVersion;
    uint32_t meshCount;
    std::unique_ptr<Mesh[]> meshes;
    float lastTData;
    bool lastCycleData;
    float lastTVertex;
    bool lastCycleVertex;
    std::string fileName;
    std::string sourceLoader;
};

}}  // namespace Shared::Graphics
